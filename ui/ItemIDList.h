#pragma once
// One owned item-ID list (PIDL) and the list arithmetic of the explorer. An empty holder means
// "no item"; the desktop's list is the empty list (a lone zero length), which IsRoot tells apart.
#include "ui/PidlHolder.h"
#include "frame/Frame.h"

class CItemIDList {
public:
    CItemIDList() = default;
    // A copy of a list.
    explicit CItemIDList(LPCITEMIDLIST pidl);
    // The parent's items followed by the child's.
    CItemIDList(LPCITEMIDLIST parent, LPCITEMIDLIST child);
    // A special folder (CSIDL); empty when the shell has none.
    CItemIDList(int csidl, HWND owner);
    // Not resolved from a path: the list stays empty.
    CItemIDList(LPCWSTR path, HWND owner);
    CItemIDList(const CItemIDList& other) = default;
    CItemIDList& operator=(const CItemIDList& other) = default;
    CItemIDList(CItemIDList&& other) noexcept = default;
    CItemIDList& operator=(CItemIDList&& other) noexcept = default;
    virtual ~CItemIDList() = default;

    LPITEMIDLIST Get() const { return m_pidl.Get(); }
    operator LPCITEMIDLIST() const { return m_pidl.Get(); }
    BOOL IsEmpty() const { return m_pidl.Get() == nullptr; }
    // Nonzero for the desktop: a list is held and its first length is 0.
    BOOL IsRoot() const;
    // The file-system path; empty when the item has none.
    CString GetPath() const;
    // The item's index in the system image list, with extra SHGFI flags (SHGFI_SMALLICON,
    // SHGFI_OPENICON); 0, the first image, when the shell has none.
    int GetIconIndex(UINT flags) const;

    void Combine(LPCITEMIDLIST parent, LPCITEMIDLIST child);
    void CloneFirstParent(LPCITEMIDLIST pidl);  // the first item alone
    void CloneFirstChild(LPCITEMIDLIST pidl);   // everything after the first item
    void CloneLastParent(LPCITEMIDLIST pidl);   // all but the last item
    void CloneLastChild(LPCITEMIDLIST pidl);    // the last item alone
    // Pointers into the list held (no copies): its second item and its last item, or null.
    LPITEMIDLIST GetFirstChild() const;
    LPITEMIDLIST GetLastChild() const;

    // Lists made here come from the shell allocator; null when it is out of memory.
    static UINT ILGetLength(LPCITEMIDLIST pidl);  // bytes of the items, terminator not counted
    static LPITEMIDLIST ILGetNext(LPCITEMIDLIST pidl);
    static LPITEMIDLIST ILGetLast(LPCITEMIDLIST pidl);
    static LPITEMIDLIST ILCombine(LPCITEMIDLIST a, LPCITEMIDLIST b);
    static LPITEMIDLIST ILClone(LPCITEMIDLIST pidl);
    static LPITEMIDLIST ILCloneFirst(LPCITEMIDLIST pidl);
    static LPITEMIDLIST ILCloneParent(LPCITEMIDLIST pidl);
    static LPITEMIDLIST ILFromPath(LPCWSTR path);  // always null

private:
    CPidlHolder m_pidl;
};
