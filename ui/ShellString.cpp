/*
 * Turns a name that IShellFolder::GetDisplayNameOf writes into a STRRET into a CString. GetPointer
 * drops the old name, keeps a copy of the item's list and hands out the structure to fill; the
 * CString conversion then picks the text by uType. A wide name is a block of the shell's allocator
 * owned by this object, so Destroy runs before a held name is overwritten.
 */
#include "ui/ShellString.h"
#include "ui/ShellMalloc.h"
#include "common/AnsiText.h"
#include <cstring>

CShellString::CShellString() { std::memset(&m_str, 0, sizeof(m_str)); }

CShellString::CShellString(const CShellString& other) : m_pidl(other.m_pidl) {
    std::memset(&m_str, 0, sizeof(m_str));
    CopyFrom(other);
}

CShellString& CShellString::operator=(const CShellString& other) {
    if (this != &other) {
        Destroy();
        m_pidl = other.m_pidl;
        CopyFrom(other);
    }
    return *this;
}

CShellString::~CShellString() { Destroy(); }

// A wide name is the allocator's block of the one string that frees it: a copy gets its own.
void CShellString::CopyFrom(const CShellString& other) {
    std::memcpy(&m_str, &other.m_str, sizeof(m_str));
    if (m_str.uType == STRRET_WSTR && other.m_str.pOleStr) {
        // After the memcpy both objects point to one block, which would be freed twice. If the
        // allocation fails the pointer becomes null and the copy reads as empty text.
        size_t bytes = (std::wcslen(other.m_str.pOleStr) + 1) * sizeof(wchar_t);
        m_str.pOleStr = static_cast<LPWSTR>(CShellMalloc::Alloc(bytes));
        if (m_str.pOleStr) std::memcpy(m_str.pOleStr, other.m_str.pOleStr, bytes);
    }
}

STRRET* CShellString::GetPointer(LPCITEMIDLIST pidl, UINT type) {
    Destroy();
    m_pidl = CItemIDList(pidl);
    m_str.uType = type;
    return &m_str;
}

CShellString::operator CString() const {
    switch (m_str.uType) {
    case STRRET_WSTR:
        return CString(m_str.pOleStr);
    case STRRET_OFFSET: {
        // The text lies inside the item's own bytes: read no further than they go.
        LPCITEMIDLIST pidl = m_pidl.Get();
        UINT size = CItemIDList::ILGetLength(pidl);
        if (!pidl || m_str.uOffset >= size) return CString();
        // With a 40-byte list and an offset of 30, at most 10 bytes are read.
        return qvansi::FromAnsi(reinterpret_cast<const char*>(pidl) + m_str.uOffset, size - m_str.uOffset);
    }
    case STRRET_CSTR:
        return qvansi::FromAnsi(m_str.cStr, sizeof(m_str.cStr));
    default:
        return CString();
    }
}

void CShellString::Destroy() {
    if (m_str.uType == STRRET_WSTR) CShellMalloc::Free(m_str.pOleStr);
    // All zero bits mean STRRET_WSTR with a null pointer, so an emptied object converts to an
    // empty string and can be destroyed again.
    std::memset(&m_str, 0, sizeof(m_str));
}
