/*
 * Gives the list-view messages typed arguments and results; the inline members mostly send one
 * message each. Rows, columns and states live in the control, so every read asks it afresh. A row
 * is inserted first, with its text in column 0, and its other columns are then set as sub-items
 * from 1 up. Rows are addressed by position, which changes with insertion, deletion and sorting,
 * so item data is the way to tie a row to a record.
 */
#pragma once
// List-view control. Report lists with LVS_OWNERDRAWFIXED get the parent's WM_DRAWITEM
// reflected to DrawItem. Sort compares run inside a guard: an exception ends as "equal".
#include "frame/Wnd.h"
#include "frame/Position.h"

// These types appear below only as pointers, so their headers are not needed here.
class CImageList;
class CEdit;
class CHeaderCtrl;

class FRAME_API CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    // Makes no window; Create or CreateEx must follow before the messages have a receiver.
    CListCtrl() = default;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    virtual BOOL CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    using CWnd::CreateEx;

    // Look.
    COLORREF GetBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR)); }
    BOOL SetBkColor(COLORREF color) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color))); }
    COLORREF GetTextColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTCOLOR)); }
    BOOL SetTextColor(COLORREF color) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(color))); }
    COLORREF GetTextBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTBKCOLOR)); }
    // The colour behind the text is separate from that of the control; set both alike for an even
    // surface.
    BOOL SetTextBkColor(COLORREF color) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(color))); }
    // LVSIL_NORMAL, LVSIL_SMALL or LVSIL_STATE; returns the previous list as a temporary wrapper.
    CImageList* GetImageList(int kind) const;
    CImageList* SetImageList(CImageList* list, int kind);
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    // Takes LVS_EX_ styles and returns the old ones. The zero mask replaces the whole set: to add
    // full-row selection and keep grid lines, pass GetExtendedStyle() | LVS_EX_FULLROWSELECT.
    DWORD SetExtendedStyle(DWORD exStyle) { return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(exStyle))); }
    CHeaderCtrl* GetHeaderCtrl() const;

    // Columns.
    int InsertColumn(int column, const LVCOLUMNW* info) { return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(info))); }
    int InsertColumn(int column, LPCTSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int column) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(column))); }
    // The caller sets info->mask to choose the fields, and for the text also supplies pszText and
    // cchTextMax.
    BOOL GetColumn(int column, LVCOLUMNW* info) const { return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(info))); }
    BOOL SetColumn(int column, const LVCOLUMNW* info) { return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(info))); }
    int GetColumnWidth(int column) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column))); }
    // Besides pixels, width may be LVSCW_AUTOSIZE to fit the texts or LVSCW_AUTOSIZE_USEHEADER to
    // fit the heading as well.
    BOOL SetColumnWidth(int column, int width) { return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(width, 0))); }
    BOOL GetColumnOrderArray(LPINT array, int count = -1) const;
    // Lists column indexes from left to right as shown: {2, 0, 1} puts column 2 first. The columns
    // keep their indexes.
    BOOL SetColumnOrderArray(int count, LPINT array) { return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(array))); }

    // Rows.
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    // With LVS_OWNERDATA this sets the number of rows. In an ordinary list it only reserves memory
    // and adds none.
    void SetItemCount(int count) { SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(count)); }
    // Returns the row's actual index, which in a sorted list can differ from iItem, or -1. Use
    // that index for the calls that follow.
    int InsertItem(const LVITEMW* item) { return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(item))); }
    int InsertItem(int index, LPCTSTR text);
    int InsertItem(int index, LPCTSTR text, int image);
    int InsertItem(UINT mask, int index, LPCTSTR text, UINT state, UINT stateMask, int image, LPARAM lParam);
    // The rows below move up by one, so delete several from the highest index down.
    BOOL DeleteItem(int index) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
    // The caller fills mask, iItem and iSubItem first; for text it also gives a buffer and its
    // size.
    BOOL GetItem(LVITEMW* item) const { return static_cast<BOOL>(SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(const LVITEMW* item) { return static_cast<BOOL>(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(int index, int subItem, UINT mask, LPCTSTR text, int image, UINT state, UINT stateMask, LPARAM lParam);
    CString GetItemText(int index, int subItem) const;
    int GetItemText(int index, int subItem, LPTSTR buffer, int max) const;
    BOOL SetItemText(int index, int subItem, LPCTSTR text);
    DWORD_PTR GetItemData(int index) const;
    BOOL SetItemData(int index, DWORD_PTR data);
    // Bits outside mask are not reported, so ask for each state that is needed.
    UINT GetItemState(int index, UINT mask) const { return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask)); }
    BOOL SetItemState(int index, UINT state, UINT mask);
    BOOL SetItemState(int index, LVITEMW* item) { return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
    // Bits 12 to 15 hold the state image index, where 1 is an empty box and 2 a ticked one: 0x2000
    // >> 12 is 2, so checked. A row with no state image gives 0, so unchecked.
    BOOL GetCheck(int index) const { return (GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) >= 2; }
    // Writes 0x2000 for checked or 0x1000 for unchecked. The mask limits the change to the state
    // image, so selection and focus stay.
    BOOL SetCheck(int index, BOOL check = TRUE) { return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK); }
    UINT GetCallbackMask() const { return static_cast<UINT>(SendMessage(LVM_GETCALLBACKMASK)); }
    // Names the state bits that the application keeps itself; the control asks for those instead
    // of storing them.
    BOOL SetCallbackMask(UINT mask) { return static_cast<BOOL>(SendMessage(LVM_SETCALLBACKMASK, mask)); }

    // Finding rows.
    int GetNextItem(int start, int flags) const { return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(flags, 0))); }
    UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
    // Walks the selected rows: null when there is none; GetNextSelectedItem returns a row and advances.
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    int GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK)); }
    // The mark is the row from which a range selection extends. -1 removes it, and the previous
    // mark is returned.
    int SetSelectionMark(int index) { return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, index)); }
    int GetHotItem() const { return static_cast<int>(SendMessage(LVM_GETHOTITEM)); }
    int SetHotItem(int index) { return static_cast<int>(SendMessage(LVM_SETHOTITEM, static_cast<WPARAM>(index))); }
    // The search begins after start, so -1 includes row 0 and passing the last match finds the
    // next. info->flags chooses between text, prefix and item data.
    int FindItem(LVFINDINFOW* info, int start = -1) const { return static_cast<int>(SendMessage(LVM_FINDITEMW, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(info))); }
    int HitTest(LVHITTESTINFO* info) const { return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    int HitTest(CPoint p, UINT* flags = nullptr) const;
    // Also fills info->iSubItem with the column hit, which HitTest does not report.
    int SubItemHitTest(LVHITTESTINFO* info) { return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info))); }

    // Geometry and scrolling.
    BOOL GetItemRect(int index, LPRECT rect, UINT code) const;
    BOOL GetSubItemRect(int index, int subItem, int area, CRect& rect) const;
    BOOL GetItemPosition(int index, LPPOINT p) const { return static_cast<BOOL>(SendMessage(LVM_GETITEMPOSITION, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(p))); }
    // This message takes a pointer to full 32-bit coordinates instead of packing them into 16-bit
    // words. The address of the parameter stays valid because the send is synchronous.
    BOOL SetItemPosition(int index, POINT p) { return static_cast<BOOL>(SendMessage(LVM_SETITEMPOSITION32, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&p))); }
    BOOL GetViewRect(LPRECT rect) const { return static_cast<BOOL>(SendMessage(LVM_GETVIEWRECT, 0, reinterpret_cast<LPARAM>(rect))); }
    BOOL GetOrigin(LPPOINT p) const { return static_cast<BOOL>(SendMessage(LVM_GETORIGIN, 0, reinterpret_cast<LPARAM>(p))); }
    // The bare width of the text; a column needs some padding on top or it cuts the string.
    int GetStringWidth(LPCTSTR text) const { return static_cast<int>(SendMessage(LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text))); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
    // Counts only rows that fit completely in list or report view.
    int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
    // With partialOK TRUE, a row that is already partly visible causes no scrolling.
    BOOL EnsureVisible(int index, BOOL partialOK) { return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), MAKELPARAM(partialOK, 0))); }
    // The size is a distance from the current position, not a target.
    BOOL Scroll(CSize size) { return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy)); }
    // Only marks the rows; they are painted with the next WM_PAINT, or at once through
    // UpdateWindow.
    BOOL RedrawItems(int first, int last) { return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), last)); }
    BOOL Update(int index) { return static_cast<BOOL>(SendMessage(LVM_UPDATE, static_cast<WPARAM>(index))); }
    BOOL Arrange(UINT code) { return static_cast<BOOL>(SendMessage(LVM_ARRANGE, code)); }

    // Editing, sorting, dragging.
    CEdit* EditLabel(int index);
    CEdit* GetEditControl() const;
    // The compare gets the rows' item data; SortItemsEx gets their indexes.
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data);
    // Since the compare gets indexes, it can fetch texts with GetItemText and needs no item data.
    BOOL SortItemsEx(PFNLVCOMPARE compare, DWORD_PTR data);
    // A new image list of the row for dragging, owned by the caller (delete it), or null.
    CImageList* CreateDragImage(int index, LPPOINT upperLeft);

    // Called for a whole row, given by itemID in the structure, so an override must draw every
    // column itself.
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);

    DECLARE_MESSAGE_MAP()
};
