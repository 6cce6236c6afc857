#pragma once
// A process-wide shell object kept alive while holders of it exist: the first holder obtains it,
// later ones add a reference, each holder releases its own, and the last one clears the global so
// the next holder obtains it again. User-interface threads only: nothing here is locked.
#include <windows.h>
#include <objbase.h>

// Source::Obtain(I**) gets the object with a reference, as the shell's getters do.
template <class I, class Source>
class CProcessShellRef {
public:
    CProcessShellRef() { Take(); }
    CProcessShellRef(const CProcessShellRef&) { Take(); }
    CProcessShellRef& operator=(const CProcessShellRef&) { return *this; }  // both hold the same object
    ~CProcessShellRef() {
        if (!m_held) return;
        s_object->Release();
        if (--s_holders == 0) s_object = nullptr;
    }

    I* Get() const { return s_object; }
    I* operator->() const { return s_object; }
    operator I*() const { return s_object; }
    // The number of live holders that took a reference (for tests).
    static int GetHolderCount() { return s_holders; }

private:
    void Take() {
        if (s_object) {
            s_object->AddRef();
        } else if (FAILED(Source::Obtain(&s_object)) || !s_object) {
            s_object = nullptr;
            return;
        }
        ++s_holders;
        m_held = true;
    }

    bool m_held = false;
    static inline I* s_object = nullptr;
    static inline int s_holders = 0;
};
