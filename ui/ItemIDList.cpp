/*
 * Cuts and joins item-ID lists as runs of bytes: each item begins with its own length in cb, and a
 * length of zero ends the list. The Combine and Clone members give m_pidl a newly built list, and
 * the static functions do the walking and copying, with MakeList as the one place that allocates.
 * ILGetNext and ILGetLast return pointers into the list they were given, so those are valid only
 * as long as that list is.
 */
#include "ui/ItemIDList.h"
#include "ui/ShellMalloc.h"
#include <cstring>

namespace {

const BYTE* Bytes(LPCITEMIDLIST pidl) { return reinterpret_cast<const BYTE*>(pidl); }

// A new list of the given item bytes and a terminating zero length.
LPITEMIDLIST MakeList(const BYTE* first, UINT firstSize, const BYTE* second, UINT secondSize) {
    // The sizes count item bytes only, so the terminator is added here: items of 20 and 12 bytes
    // need 34.
    auto* block = static_cast<BYTE*>(CShellMalloc::Alloc(firstSize + secondSize + sizeof(USHORT)));
    if (!block) return nullptr;
    // A part of size 0 is not copied, so its pointer may be null.
    if (firstSize) std::memcpy(block, first, firstSize);
    if (secondSize) std::memcpy(block + firstSize, second, secondSize);
    std::memset(block + firstSize + secondSize, 0, sizeof(USHORT));
    return reinterpret_cast<LPITEMIDLIST>(block);
}

}

CItemIDList::CItemIDList(LPCITEMIDLIST pidl) : m_pidl(ILClone(pidl)) {}

CItemIDList::CItemIDList(LPCITEMIDLIST parent, LPCITEMIDLIST child) : m_pidl(ILCombine(parent, child)) {}

CItemIDList::CItemIDList(int csidl, HWND owner) {
    // A failed call leaves the holder empty, which IsEmpty reports.
    if (FAILED(::SHGetSpecialFolderLocation(owner, csidl, &m_pidl))) m_pidl.Reset();
}

CItemIDList::CItemIDList(LPCWSTR path, HWND) : m_pidl(ILFromPath(path)) {}

BOOL CItemIDList::IsRoot() const { return m_pidl.Get() && m_pidl.Get()->mkid.cb == 0; }

CString CItemIDList::GetPath() const {
    wchar_t path[MAX_PATH] = {};
    if (!m_pidl.Get() || !::SHGetPathFromIDListW(m_pidl.Get(), path)) return CString();
    return CString(path);
}

int CItemIDList::GetIconIndex(UINT flags) const {
    if (!m_pidl.Get()) return 0;
    SHFILEINFOW info{};
    // SHGFI_PIDL makes the shell read the first argument as an item list instead of a path, hence
    // the cast.
    if (!::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(m_pidl.Get()), 0, &info, sizeof(info),
                          SHGFI_SYSICONINDEX | SHGFI_PIDL | flags))
        return 0;
    return info.iIcon;
}

// In this and the Clone members the new list is built before Reset runs, so an argument may point
// into the list now held.
void CItemIDList::Combine(LPCITEMIDLIST parent, LPCITEMIDLIST child) { m_pidl.Reset(ILCombine(parent, child)); }
void CItemIDList::CloneFirstParent(LPCITEMIDLIST pidl) { m_pidl.Reset(ILCloneFirst(pidl)); }
void CItemIDList::CloneFirstChild(LPCITEMIDLIST pidl) { m_pidl.Reset(ILClone(ILGetNext(pidl))); }
void CItemIDList::CloneLastParent(LPCITEMIDLIST pidl) { m_pidl.Reset(ILCloneParent(pidl)); }
void CItemIDList::CloneLastChild(LPCITEMIDLIST pidl) { m_pidl.Reset(ILCloneFirst(ILGetLast(pidl))); }
LPITEMIDLIST CItemIDList::GetFirstChild() const { return ILGetNext(m_pidl.Get()); }
LPITEMIDLIST CItemIDList::GetLastChild() const { return ILGetLast(m_pidl.Get()); }

UINT CItemIDList::ILGetLength(LPCITEMIDLIST pidl) {
    UINT length = 0;
    // A null list fails the loop condition at once and gives 0; items of 20 and 12 bytes give 32.
    for (const BYTE* p = Bytes(pidl); p; ) {
        USHORT cb = reinterpret_cast<LPCITEMIDLIST>(p)->mkid.cb;
        if (cb == 0) break;
        length += cb;
        p += cb;
    }
    return length;
}

LPITEMIDLIST CItemIDList::ILGetNext(LPCITEMIDLIST pidl) {
    if (!pidl || pidl->mkid.cb == 0) return nullptr;
    auto next = reinterpret_cast<LPITEMIDLIST>(const_cast<BYTE*>(Bytes(pidl)) + pidl->mkid.cb);
    // The terminator is not an item, so the last item has no next one and walks over the list stop
    // there.
    return next->mkid.cb == 0 ? nullptr : next;
}

// A list of one item, an empty list and null each come back unchanged.
LPITEMIDLIST CItemIDList::ILGetLast(LPCITEMIDLIST pidl) {
    auto last = const_cast<LPITEMIDLIST>(pidl);
    for (LPITEMIDLIST next = ILGetNext(last); next; next = ILGetNext(next)) last = next;
    return last;
}

LPITEMIDLIST CItemIDList::ILCombine(LPCITEMIDLIST a, LPCITEMIDLIST b) {
    // Only two nulls give null. An empty but non-null list still yields a lone terminator, so a
    // copy of the desktop's list stays a root.
    if (!a && !b) return nullptr;
    return MakeList(Bytes(a), ILGetLength(a), Bytes(b), ILGetLength(b));
}

LPITEMIDLIST CItemIDList::ILClone(LPCITEMIDLIST pidl) { return ILCombine(nullptr, pidl); }

LPITEMIDLIST CItemIDList::ILCloneFirst(LPCITEMIDLIST pidl) {
    if (!pidl) return nullptr;
    return MakeList(Bytes(pidl), pidl->mkid.cb, nullptr, 0);
}

LPITEMIDLIST CItemIDList::ILCloneParent(LPCITEMIDLIST pidl) {
    if (!pidl) return nullptr;
    // The offset of the last item is the size of all items before it: with 20 and 12 bytes, 20 are
    // copied. A single item gives 0, and the result is the desktop's empty list.
    auto size = static_cast<UINT>(Bytes(ILGetLast(pidl)) - Bytes(pidl));
    return MakeList(Bytes(pidl), size, nullptr, 0);
}

LPITEMIDLIST CItemIDList::ILFromPath(LPCWSTR) { return nullptr; }
