/*
 * Wraps the system combo box by turning nearly every member into one message to the attached
 * window, with the LRESULT cast to the result type. The object declares no data of its own:
 * strings, selection, item data and sizes live in the control. A window must therefore exist,
 * through Create or another way of attaching one, before the members are of use. Failures come
 * back as the control's own codes, not as exceptions raised here.
 */
#pragma once
// Combo box; owner-drawn ones (CBS_OWNERDRAWFIXED/VARIABLE) get the parent's draw, measure,
// compare and delete messages reflected to the virtual members.
#include "frame/Wnd.h"

class FRAME_API CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    // Makes the object only; the window comes later, from Create.
    CComboBox() = default;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Items: indexes from 0; CB_ERR (-1) when there is no such item.
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    // CB_ERR when nothing is selected.
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    // Passing -1 clears the selection; the control then answers CB_ERR although the call did its
    // work.
    int SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
    // With CBS_SORT the string goes to its sorted place, so use the returned index and do not
    // assume the end of the list.
    int AddString(LPCTSTR text) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    // Index -1 appends. Unlike AddString this does not sort, even with CBS_SORT.
    int InsertString(int index, LPCTSTR text) { return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text))); }
    // Returns the number of items left; the items after the deleted one move down by one index.
    int DeleteString(UINT index) { return static_cast<int>(SendMessage(CB_DELETESTRING, index)); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    // Matches a prefix without regard to case. The search begins after startAfter and wraps round;
    // -1 searches from the top.
    int FindString(int startAfter, LPCTSTR text) const { return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text))); }
    // Wraps like FindString, but the whole string must match.
    int FindStringExact(int startAfter, LPCTSTR text) const { return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text))); }
    // Searches by prefix as FindString does, and also selects the item found.
    int SelectString(int startAfter, LPCTSTR text) { return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text))); }
    int Dir(UINT attributes, LPCTSTR wildcard) { return static_cast<int>(SendMessage(CB_DIR, attributes, reinterpret_cast<LPARAM>(wildcard))); }
    // Reserves memory ahead of a large fill; it adds no items.
    int InitStorage(int items, UINT bytes) { return static_cast<int>(SendMessage(CB_INITSTORAGE, static_cast<WPARAM>(items), bytes)); }
    // The buffer must hold GetLBTextLen + 1 characters.
    int GetLBText(int index, LPTSTR buffer) const { return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer))); }
    void GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index))); }
    // An item whose data is -1 cannot be told from CB_ERR here.
    DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index))); }
    int SetItemData(int index, DWORD_PTR data) { return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data))); }
    void* GetItemDataPtr(int index) const;
    // The control stores just the pointer's value, so whoever set it still owns what it points to.
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(CB_GETTOPINDEX)); }
    int SetTopIndex(int index) { return static_cast<int>(SendMessage(CB_SETTOPINDEX, static_cast<WPARAM>(index))); }

    // Edit part and drop-down list.
    DWORD GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
    // Both positions travel in 16-bit halves of one LPARAM. A start of -1 removes the selection,
    // and an end of -1 extends it to the end of the text.
    BOOL SetEditSel(int start, int end) { return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end))); }
    BOOL LimitText(int max) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(max))); }
    void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, show); }
    BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
    // The rectangle is in screen coordinates.
    void GetDroppedControlRect(LPRECT rect) const { SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(rect)); }
    int GetDroppedWidth() const { return static_cast<int>(SendMessage(CB_GETDROPPEDWIDTH)); }
    int SetDroppedWidth(UINT width) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, width)); }
    // Success is CB_OKAY, which is zero, so do not test the result as a BOOL.
    int SetExtendedUI(BOOL extended = TRUE) { return static_cast<int>(SendMessage(CB_SETEXTENDEDUI, extended)); }
    BOOL GetExtendedUI() const { return static_cast<BOOL>(SendMessage(CB_GETEXTENDEDUI)); }
    // index -1: the selection field; otherwise a list item.
    int SetItemHeight(int index, UINT height) { return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(index), height)); }
    int GetItemHeight(int index) const { return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(index))); }
    BOOL GetComboBoxInfo(PCOMBOBOXINFO info) const;
    void Clear() { SendMessage(WM_CLEAR); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }

    // Owner-drawn items.
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    // For a fixed-height style this arrives while the control is still being created, before any
    // item exists.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT cis);
    // The place to free memory hung on an item's data, since the control does not free it.
    virtual void DeleteItem(LPDELETEITEMSTRUCT dis);

    DECLARE_MESSAGE_MAP()
};
