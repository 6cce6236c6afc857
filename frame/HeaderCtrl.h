/*
 * Wraps the header control's HDM_ messages in typed members. The class adds no fields: items,
 * order and image list live in the control, so the window must exist before these members are
 * called.
 */
#pragma once
// Header control (the column header of a report list, or a standalone one).
#include "frame/Wnd.h"

class CImageList;

class FRAME_API CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    CHeaderCtrl() = default;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
    // Set item->mask first: it selects the fields to fill. For text, pszText and cchTextMax must
    // describe a buffer of the caller's.
    BOOL GetItem(int index, HDITEMW* item) const { return static_cast<BOOL>(SendMessage(HDM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(int index, HDITEMW* item) { return static_cast<BOOL>(SendMessage(HDM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
    // An index at or past the item count appends. Returns the new item's index, or -1 on failure.
    int InsertItem(int index, HDITEMW* item) { return static_cast<int>(SendMessage(HDM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
    BOOL DeleteItem(int index) { return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, static_cast<WPARAM>(index))); }
    BOOL GetItemRect(int index, LPRECT rect) const { return static_cast<BOOL>(SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect))); }
    BOOL Layout(HDLAYOUT* layout) { return static_cast<BOOL>(SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(layout))); }
    int HitTest(HDHITTESTINFO* info) { return static_cast<int>(SendMessage(HDM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    // The order is the position from the left, the index the item's own number. With the order
    // array {2, 0, 1}, order 0 gives index 2.
    int OrderToIndex(int order) const { return static_cast<int>(SendMessage(HDM_ORDERTOINDEX, static_cast<WPARAM>(order))); }
    BOOL GetOrderArray(LPINT array, int count) const { return static_cast<BOOL>(SendMessage(HDM_GETORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(array))); }
    // The count comes first here but last in GetOrderArray; both expect it to equal GetItemCount.
    BOOL SetOrderArray(int count, LPINT array) { return static_cast<BOOL>(SendMessage(HDM_SETORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(array))); }
    CImageList* GetImageList() const;
    CImageList* SetImageList(CImageList* list);

    // Items with HDF_OWNERDRAW: the header's WM_DRAWITEM, reflected here.
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);

    DECLARE_MESSAGE_MAP()
};
