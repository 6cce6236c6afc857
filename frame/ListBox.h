/*
 * Gives the list-box messages typed arguments and results. The inline members each send one
 * message and cast the answer, so the control holds all the items and this class keeps no copy
 * that could go stale. The calls need an existing window, and the control's error codes come back
 * unchanged. Indexes are positions, not identities: inserting or deleting an item shifts those
 * after it.
 */
#pragma once
// List box; owner-drawn ones (LBS_OWNERDRAWFIXED/VARIABLE) get the parent's draw, measure,
// compare and delete messages reflected to the virtual members.
#include "frame/Wnd.h"

class FRAME_API CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    CListBox() = default;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Items: indexes from 0; LB_ERR (-1) when there is no such item.
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    // With LBS_SORT the item lands at its sorted place, so use the returned index, not the last
    // one, to attach data to it.
    int AddString(LPCTSTR text) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    // An index of -1 appends. The list is not sorted here, even with LBS_SORT.
    int InsertString(int index, LPCTSTR text) { return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text))); }
    // Returns the number of items left. Later items move up one place, so delete several from the
    // highest index down: 5 before 2.
    int DeleteString(UINT index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    // Matches the start of an item, ignoring case. The search begins after startAfter and wraps
    // round: 3 starts at item 4 and ends with item 3, and -1 searches from the top.
    int FindString(int startAfter, LPCTSTR text) const { return static_cast<int>(SendMessage(LB_FINDSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text))); }
    // Same search order as FindString, but the whole text must match, still ignoring case.
    int FindStringExact(int startAfter, LPCTSTR text) const { return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text))); }
    // Finds by prefix as FindString does and selects the match; when nothing matches the selection
    // stays as it was.
    int SelectString(int startAfter, LPCTSTR text) { return static_cast<int>(SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text))); }
    int Dir(UINT attributes, LPCTSTR wildcard) { return static_cast<int>(SendMessage(LB_DIR, attributes, reinterpret_cast<LPARAM>(wildcard))); }
    // Reserves memory ahead of a large fill; it adds no items. The byte count covers the strings
    // of all the items together.
    int InitStorage(int items, UINT bytes) { return static_cast<int>(SendMessage(LB_INITSTORAGE, static_cast<WPARAM>(items), bytes)); }
    // The buffer must hold GetTextLen + 1 characters.
    int GetText(int index, LPTSTR buffer) const { return static_cast<int>(SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer))); }
    void GetText(int index, CString& text) const;
    int GetTextLen(int index) const { return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index))); }
    // A bad index gives LB_ERR, which cannot be told from stored data of -1.
    DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index))); }
    int SetItemData(int index, DWORD_PTR data) { return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data))); }
    void* GetItemDataPtr(int index) const;
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }
    int GetItemRect(int index, LPRECT rect) const { return static_cast<int>(SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect))); }
    // The item nearest the client point; `outside` tells whether the point lies outside every item.
    UINT ItemFromPoint(CPoint p, BOOL& outside) const;
    // The index matters only with LBS_OWNERDRAWVARIABLE; otherwise pass 0, and the height applies
    // to all items.
    int SetItemHeight(int index, UINT height) { return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(index), MAKELPARAM(height, 0))); }
    int GetItemHeight(int index) const { return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(index))); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
    int SetTopIndex(int index) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(index))); }
    int GetHorizontalExtent() const { return static_cast<int>(SendMessage(LB_GETHORIZONTALEXTENT)); }
    // The width in pixels that can be scrolled to. The control does not work it out from the
    // texts, so it must be set for long items to be reachable.
    void SetHorizontalExtent(int extent) { SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent)); }
    void SetColumnWidth(int width) { SendMessage(LB_SETCOLUMNWIDTH, static_cast<WPARAM>(width)); }
    // Needs LBS_USETABSTOPS. The stops are in dialog template units, not pixels, and must ascend.
    BOOL SetTabStops(int count, const int* tabStops) { return static_cast<BOOL>(SendMessage(LB_SETTABSTOPS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(tabStops))); }

    // Selection: single-selection boxes use GetCurSel/SetCurSel, multiple-selection ones the rest.
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    // An index of -1 clears the selection and returns LB_ERR although nothing failed.
    int SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }
    int GetSel(int index) const { return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(index))); }
    // Here the index travels in lParam; -1 selects or clears every item.
    int SetSel(int index, BOOL select = TRUE) { return static_cast<int>(SendMessage(LB_SETSEL, select, index)); }
    int GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
    int GetSelItems(int max, LPINT items) const { return static_cast<int>(SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(items))); }
    // Both ends are packed into 16-bit words, so this message reaches indexes up to 65535.
    int SelItemRange(BOOL select, int first, int last) { return static_cast<int>(SendMessage(LB_SELITEMRANGE, select, MAKELPARAM(first, last))); }
    int GetAnchorIndex() const { return static_cast<int>(SendMessage(LB_GETANCHORINDEX)); }
    void SetAnchorIndex(int index) { SendMessage(LB_SETANCHORINDEX, static_cast<WPARAM>(index)); }
    int GetCaretIndex() const { return static_cast<int>(SendMessage(LB_GETCARETINDEX)); }
    // With partialScroll TRUE, scrolling stops once the item is partly visible; with FALSE, it
    // must be fully visible.
    int SetCaretIndex(int index, BOOL partialScroll = TRUE) { return static_cast<int>(SendMessage(LB_SETCARETINDEX, static_cast<WPARAM>(index), partialScroll)); }

    // Owner-drawn items.
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);
    // Gives the sort order as a negative, zero or positive result.
    virtual int CompareItem(LPCOMPAREITEMSTRUCT cis);
    virtual void DeleteItem(LPDELETEITEMSTRUCT dis);

    DECLARE_MESSAGE_MAP()
};
