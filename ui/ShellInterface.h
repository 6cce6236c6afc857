#pragma once
// A counted reference to one shell interface: copies add a reference, destruction releases it.
// CShellInterface<IShellFolder> binds sub-folders; CShellInterface<IEnumIDList> enumerates one.
#include "frame/UniqueHandle.h"
#include <shlobj.h>
#include <type_traits>

template <class I>
class CShellInterface {
public:
    CShellInterface() = default;
    // Shares a pointer the caller keeps (adds a reference).
    explicit CShellInterface(I* p) { Share(p); }
    // The sub-folder of a parent for a list relative to it; the parent itself for an empty list.
    CShellInterface(IShellFolder* parent, LPCITEMIDLIST pidl) {
        static_assert(std::is_same<I, IShellFolder>::value, "binds folders only");
        if (!parent || !pidl) {
            m_result = E_INVALIDARG;
        } else if (pidl->mkid.cb == 0) {
            Share(parent);
        } else {
            m_result = parent->BindToObject(pidl, nullptr, IID_IShellFolder, m_p.PutVoid());
        }
    }
    // The enumerator of a folder's items of the SHCONTF kinds, owned by a window for its questions.
    CShellInterface(IShellFolder* folder, SHCONTF flags, HWND owner) {
        static_assert(std::is_same<I, IEnumIDList>::value, "enumerates folders only");
        // S_FALSE without an enumerator means the folder has nothing to list (or the user cancelled).
        m_result = folder ? folder->EnumObjects(owner, flags, m_p.Put()) : E_INVALIDARG;
    }
    CShellInterface(const CShellInterface& other) : m_result(other.m_result) { Share(other.Get()); }
    CShellInterface& operator=(const CShellInterface& other) {
        if (this != &other) {
            m_p.Reset();
            Share(other.Get());
            m_result = other.m_result;
        }
        return *this;
    }
    ~CShellInterface() = default;

    I* Get() const { return m_p.Get(); }
    I* operator->() const { return m_p.Get(); }
    operator I*() const { return m_p.Get(); }
    BOOL IsValid() const { return m_p.Get() != nullptr; }
    // The result of the bind or enumeration call that made this reference.
    HRESULT GetResult() const { return m_result; }

private:
    void Share(I* p) {
        if (p) p->AddRef();
        m_p.Reset(p);
    }

    CComPtr<I> m_p;
    HRESULT m_result = S_OK;
};
