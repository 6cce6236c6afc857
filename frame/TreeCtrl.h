/*
 * Wraps the tree-view messages as typed calls; nodes are HTREEITEM handles of the control, and the
 * class adds no data members. Walking goes through GetNextItem and selecting through Select, where
 * a code picks the relation or the kind of selection and the named calls just fill it in. Node
 * content goes through GetItem and SetItem, whose mask says which fields of the structure count. A
 * handle is of no more use once its node is deleted.
 */
#pragma once
// Tree-view control. Sort compares run inside a guard: an exception ends as "equal".
#include "frame/Wnd.h"

class CImageList;
class CEdit;

class FRAME_API CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    CTreeCtrl() = default;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    virtual BOOL CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    using CWnd::CreateEx;

    // Look.
    UINT GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
    UINT GetIndent() const { return static_cast<UINT>(SendMessage(TVM_GETINDENT)); }
    void SetIndent(UINT indent) { SendMessage(TVM_SETINDENT, indent); }
    // TVSIL_NORMAL or TVSIL_STATE; returns the previous list as a temporary wrapper.
    CImageList* GetImageList(UINT kind) const;
    CImageList* SetImageList(CImageList* list, int kind);
    // The color getters answer -1 as a COLORREF while the control uses the system color, so test
    // for that before taking the value apart into red, green and blue.
    COLORREF GetBkColor() const { return static_cast<COLORREF>(SendMessage(TVM_GETBKCOLOR)); }
    COLORREF SetBkColor(COLORREF color) { return static_cast<COLORREF>(SendMessage(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(color))); }
    COLORREF GetTextColor() const { return static_cast<COLORREF>(SendMessage(TVM_GETTEXTCOLOR)); }
    COLORREF SetTextColor(COLORREF color) { return static_cast<COLORREF>(SendMessage(TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(color))); }
    SHORT GetItemHeight() const { return static_cast<SHORT>(SendMessage(TVM_GETITEMHEIGHT)); }
    // The height is signed so that -1 arrives as -1, which brings back the default height. The
    // previous height is returned.
    SHORT SetItemHeight(SHORT height) { return static_cast<SHORT>(SendMessage(TVM_SETITEMHEIGHT, static_cast<WPARAM>(height))); }
    UINT GetVisibleCount() const { return static_cast<UINT>(SendMessage(TVM_GETVISIBLECOUNT)); }

    // Walking the tree.
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const { return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item))); }
    // The root has no starting node, so null is passed. This is the first of the top-level nodes;
    // GetNextSiblingItem leads to the others, and null ends the walk.
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    // Follows the order on screen, across levels of the tree, and skips what lies under collapsed
    // nodes. The starting node has to be visible itself.
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
    HTREEITEM GetPrevVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUSVISIBLE); }
    // The caret node is the selected one; null means that nothing is selected.
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
    BOOL ItemHasChildren(HTREEITEM item) const;

    // Nodes.
    HTREEITEM InsertItem(LPTVINSERTSTRUCTW insert) { return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(insert))); }
    HTREEITEM InsertItem(UINT mask, LPCTSTR text, int image, int selectedImage, UINT state, UINT stateMask, LPARAM lParam,
                         HTREEITEM parent, HTREEITEM after);
    // By default the node is added at the top level, behind its last sibling.
    HTREEITEM InsertItem(LPCTSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    BOOL DeleteItem(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item))); }
    // TVI_ROOT stands for the whole tree here, so a single message removes every node.
    BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
    // Set mask and hItem before the call, and for text also a buffer and its size; fields that the
    // mask does not name are not to be read afterwards.
    BOOL GetItem(TVITEMW* item) const { return static_cast<BOOL>(SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(TVITEMW* item) { return static_cast<BOOL>(SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(HTREEITEM item, UINT mask, LPCTSTR text, int image, int selectedImage, UINT state, UINT stateMask, LPARAM lParam);
    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, LPCTSTR text);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    // Pass the bits of interest in mask. This message returns the state directly, without an item
    // structure.
    UINT GetItemState(HTREEITEM item, UINT mask) const { return static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask)); }
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    // The index of the state image lies in bits 12 to 15: 0x1000 gives 1, unchecked, and 0x2000
    // gives 2, checked. Higher indexes count as checked too, and a node without a state image,
    // index 0, as unchecked.
    BOOL GetCheck(HTREEITEM item) const { return (GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) >= 2; }
    // Writes image 2 or 1 into the same bits that GetCheck reads, and the mask leaves the node's
    // other states, such as bold or expanded, alone.
    BOOL SetCheck(HTREEITEM item, BOOL check = TRUE) { return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), TVIS_STATEIMAGEMASK); }
    BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const;

    // Expanding, selecting, finding.
    BOOL Expand(HTREEITEM item, UINT code) { return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item))); }
    BOOL Select(HTREEITEM item, UINT code) { return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, code, reinterpret_cast<LPARAM>(item))); }
    // A null node clears the selection. The parent is notified of the change and can refuse it, so
    // a FALSE result may be its decision.
    BOOL SelectItem(HTREEITEM item) { return Select(item, TVGN_CARET); }
    // Marks the node as the target of a drop without moving the selection; pass null to take the
    // mark away when the drag ends.
    BOOL SelectDropTarget(HTREEITEM item) { return Select(item, TVGN_DROPHILITE); }
    BOOL SelectSetFirstVisible(HTREEITEM item) { return Select(item, TVGN_FIRSTVISIBLE); }
    // FALSE is not a failure: the result is nonzero only when the control scrolled and did not
    // have to expand a parent.
    BOOL EnsureVisible(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item))); }
    HTREEITEM HitTest(CPoint p, UINT* flags = nullptr) const;
    // The caller puts a point in client coordinates into info; the control fills in the flags and
    // the node.
    HTREEITEM HitTest(TVHITTESTINFO* info) const { return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }

    // Editing, sorting, dragging.
    CEdit* EditLabel(HTREEITEM item);
    CEdit* GetEditControl() const;
    // A nonzero cancel drops the edited text, and FALSE ends the editing with the new text offered
    // to the parent.
    BOOL EndEditLabelNow(BOOL cancel) { return static_cast<BOOL>(SendMessage(TVM_ENDEDITLABELNOW, cancel)); }
    // Sorts by text, and just the direct children of item; deeper levels need calls of their own.
    BOOL SortChildren(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(item))); }
    // The structure must name the parent node and a comparison function; a null structure or
    // function gives FALSE without a sort.
    BOOL SortChildrenCB(LPTVSORTCB sort);
    // A new image list of the node for dragging, owned by the caller (delete it), or null.
    CImageList* CreateDragImage(HTREEITEM item);
};
