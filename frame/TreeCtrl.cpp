/*
 * Implements the tree-view calls that need more than one message: they fill an item structure,
 * send it and unpack the answer. The setters for text, image, state and data all meet in the long
 * SetItem, and the short InsertItem forms meet in the long one, each with a mask that names the
 * valid fields. Sorting with a callback swaps in a guarded comparison for the length of the call.
 */
#include "frame/TreeCtrl.h"
#include "frame/CommonControl.h"
#include "frame/Edit.h"
#include "frame/ImageList.h"
#include <string>

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

using frame_detail::GuardedCompare;
using frame_detail::SortContext;

namespace {
// The window class must be registered before a tree view can be created, so both creation paths
// start here.
void InitTreeView() { frame_detail::InitControlClasses(ICC_TREEVIEW_CLASSES); }
}

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    InitTreeView();
    return CWnd::Create(WC_TREEVIEWW, nullptr, style, rect, parent, id);
}

BOOL CTreeCtrl::CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    InitTreeView();
    // WS_CHILD is added here, while Create passes the caller's style on as it is.
    return CWnd::CreateEx(exStyle, WC_TREEVIEWW, nullptr, style | WS_CHILD, rect, parent, id);
}

CImageList* CTreeCtrl::GetImageList(UINT kind) const {
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, kind)));
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int kind) {
    // A null list sends a null handle, which takes the image list of that kind away from the
    // control.
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(
        TVM_SETIMAGELIST, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr))));
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
    // A node that cannot be read counts as having no children. The answer comes from the node's
    // children field, which the application can set, and not from a search for a child node.
    TVITEMW tv{};
    tv.mask = TVIF_CHILDREN | TVIF_HANDLE;
    tv.hItem = item;
    if (!GetItem(&tv)) return FALSE;
    // I_CHILDRENCALLBACK (-1) counts as "may have children".
    return tv.cChildren != 0;
}

HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCTSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                                LPARAM lParam, HTREEITEM parent, HTREEITEM after) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    // The control reads just the fields named in mask, so callers pass 0 or null for the rest.
    // With TVIF_STATE, stateMask further limits which state bits are taken.
    insert.item.mask = mask;
    insert.item.pszText = const_cast<LPWSTR>(text);
    insert.item.iImage = image;
    insert.item.iSelectedImage = selectedImage;
    insert.item.state = state;
    insert.item.stateMask = stateMask;
    insert.item.lParam = lParam;
    return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM after) {
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after) {
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent, after);
}

BOOL CTreeCtrl::SetItem(HTREEITEM item, UINT mask, LPCTSTR text, int image, int selectedImage, UINT state,
                        UINT stateMask, LPARAM lParam) {
    TVITEMW tv{};
    tv.hItem = item;
    tv.mask = mask;
    // The cast drops const because the structure serves reading and writing alike; setting an item
    // does not write to the text.
    tv.pszText = const_cast<LPWSTR>(text);
    tv.iImage = image;
    tv.iSelectedImage = selectedImage;
    tv.state = state;
    tv.stateMask = stateMask;
    tv.lParam = lParam;
    return SetItem(&tv);
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
    // The control does not tell the length: grow the buffer until the text fits.
    for (int size = 256;; size *= 2) {
        // A text of 300 characters fills the first buffer with 255 and a terminator, which looks
        // the same as a cut text, so the loop goes on to 512, where 300 is below 511 and the text
        // is known to be whole. A text of exactly 255 characters also takes the second round.
        std::wstring buffer(static_cast<size_t>(size), L'\0');
        TVITEMW tv{};
        tv.hItem = item;
        tv.mask = TVIF_TEXT | TVIF_HANDLE;
        tv.pszText = &buffer[0];
        tv.cchTextMax = size;
        if (!GetItem(&tv)) return CString();
        // The text is read through tv.pszText and not through buffer, since the control may point
        // that field at its own text instead of copying. The bounded count copes with a missing
        // terminator.
        int n = static_cast<int>(wcsnlen(tv.pszText, static_cast<size_t>(size)));
        // From a size of 1048576 characters on, whatever was read is returned, even if cut, so the
        // loop has an end.
        if (n < size - 1 || size >= (1 << 20)) return CString(tv.pszText, n);
    }
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCTSTR text) {
    return SetItem(item, TVIF_TEXT, text, 0, 0, 0, 0, 0);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
    TVITEMW tv{};
    tv.hItem = item;
    tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    // On failure image and selectedImage keep the values that the caller gave them.
    if (!GetItem(&tv)) return FALSE;
    image = tv.iImage;
    selectedImage = tv.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
    return SetItem(item, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, image, selectedImage, 0, 0, 0);
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
    // Bits outside mask keep their value in the node, so one state can be changed without reading
    // the others first.
    return SetItem(item, TVIF_STATE, nullptr, 0, 0, state, mask, 0);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
    TVITEMW tv{};
    tv.hItem = item;
    tv.mask = TVIF_PARAM | TVIF_HANDLE;
    // A failed read and a stored value of 0 give the same answer.
    return GetItem(&tv) ? static_cast<DWORD_PTR>(tv.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
    return SetItem(item, TVIF_PARAM, nullptr, 0, 0, 0, 0, static_cast<LPARAM>(data));
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const {
    if (!rect) return FALSE;
    *reinterpret_cast<HTREEITEM*>(rect) = item;  // the message reads the node from the rectangle
    // The handle has overwritten the start of rect, so its old content is lost even when this
    // returns FALSE, as it does for a node that is not visible. A nonzero textOnly asks for the
    // text's rectangle instead of the whole line.
    return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rect)));
}

HTREEITEM CTreeCtrl::HitTest(CPoint p, UINT* flags) const {
    TVHITTESTINFO info{};
    info.pt = p;
    // The control fills info.flags while it looks for the node, so the flags can be read only
    // after this call. They tell where the point lies, even when no node is hit and the result is
    // null.
    HTREEITEM item = HitTest(&info);
    if (flags) *flags = info.flags;
    return item;
}

CEdit* CTreeCtrl::EditLabel(HTREEITEM item) {
    return static_cast<CEdit*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(item)))));
}

CEdit* CTreeCtrl::GetEditControl() const {
    return static_cast<CEdit*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(TVM_GETEDITCONTROL))));
}

BOOL CTreeCtrl::SortChildrenCB(LPTVSORTCB sort) {
    if (!sort || !sort->lpfnCompare) return FALSE;
    // The caller's comparison and its parameter travel in context, and GuardedCompare receives the
    // address as its lParam. A local variable is enough, because SendMessage returns only when the
    // sort is over. The caller's structure stays unchanged, as the swap is made in a copy.
    SortContext context{sort->lpfnCompare, sort->lParam};
    TVSORTCB guarded = *sort;
    guarded.lpfnCompare = &GuardedCompare;
    guarded.lParam = reinterpret_cast<LPARAM>(&context);
    return static_cast<BOOL>(SendMessage(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&guarded)));
}

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM item) {
    auto h = reinterpret_cast<HIMAGELIST>(SendMessage(TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(item)));
    // Tested before the wrapper is allocated, so a failure leaves nothing to delete. After Attach
    // the wrapper holds the new list.
    if (!h) return nullptr;
    auto* list = new CImageList;
    list->Attach(h);
    return list;
}
