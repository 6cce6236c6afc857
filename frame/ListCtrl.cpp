/*
 * Implements the list-view calls that need a filled structure, a wrapper object or a fallback
 * value. Loose arguments are gathered into an LVITEMW or LVCOLUMNW whose mask tells the control
 * which fields count, and the shorter overloads forward to the fuller ones. Handles that come back
 * are wrapped for the caller. Sorting puts the caller's compare and data into a context that
 * GuardedCompare receives during the sort.
 */
#include "frame/ListCtrl.h"
#include "frame/CommonControl.h"
#include "frame/Edit.h"
#include "frame/HeaderCtrl.h"
#include "frame/ImageList.h"

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

// The parent's owner-draw messages, reflected to the virtual members.
BEGIN_MESSAGE_MAP(CListCtrl, CWnd)
    ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

using frame_detail::GuardedCompare;
using frame_detail::SortContext;

namespace {
// Must run before either creation call: a list-view window can be made only once its class is
// registered.
void InitListView() { frame_detail::InitControlClasses(ICC_LISTVIEW_CLASSES); }
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    InitListView();
    return CWnd::Create(WC_LISTVIEWW, nullptr, style, rect, parent, id);
}

BOOL CListCtrl::CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    InitListView();
    // WS_CHILD is added here, whereas Create passes the style on as given.
    return CWnd::CreateEx(exStyle, WC_LISTVIEWW, nullptr, style | WS_CHILD, rect, parent, id);
}

CImageList* CListCtrl::GetImageList(int kind) const {
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(kind))));
}

// A null list removes the current one. Unless the control has LVS_SHAREIMAGELISTS, it destroys its
// icon lists along with itself, so a CImageList that also owns the handle must not free it a
// second time.
CImageList* CListCtrl::SetImageList(CImageList* list, int kind) {
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(
        LVM_SETIMAGELIST, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr))));
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
    HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    return header ? static_cast<CHeaderCtrl*>(CWnd::FromHandle(header)) : nullptr;
}

int CListCtrl::InsertColumn(int column, LPCTSTR heading, int format, int width, int subItem) {
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT | LVCF_FMT;
    c.fmt = format;
    c.pszText = const_cast<LPWSTR>(heading ? heading : L"");
    // -1 leaves the field out of the mask, so the control uses its default. InsertColumn(0,
    // L"Name") sends just text and format, while a width of 0 is a real width and is sent.
    if (width != -1) {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    if (subItem != -1) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = subItem;
    }
    return InsertColumn(column, &c);
}

BOOL CListCtrl::GetColumnOrderArray(LPINT array, int count) const {
    // -1 stands for all columns, counted through the header; the array must then have room for
    // each of them.
    if (count == -1) {
        CHeaderCtrl* header = GetHeaderCtrl();
        count = header ? header->GetItemCount() : 0;
    }
    if (count <= 0 || !array) return FALSE;
    return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(array)));
}

int CListCtrl::InsertItem(int index, LPCTSTR text) {
    return InsertItem(LVIF_TEXT, index, text, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int index, LPCTSTR text, int image) {
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, index, text, 0, 0, image, 0);
}

// iSubItem stays 0 because insertion makes the row itself; the other columns are filled afterwards
// with SetItemText.
int CListCtrl::InsertItem(UINT mask, int index, LPCTSTR text, UINT state, UINT stateMask, int image, LPARAM lParam) {
    LVITEMW item{};
    item.mask = mask;
    item.iItem = index;
    item.pszText = const_cast<LPWSTR>(text);
    item.state = state;
    item.stateMask = stateMask;
    item.iImage = image;
    item.lParam = lParam;
    return InsertItem(&item);
}

// Arguments whose flag is missing from mask are ignored, so callers may pass null or 0 for them,
// as SetItemData does.
BOOL CListCtrl::SetItem(int index, int subItem, UINT mask, LPCTSTR text, int image, UINT state, UINT stateMask, LPARAM lParam) {
    LVITEMW item{};
    item.mask = mask;
    item.iItem = index;
    item.iSubItem = subItem;
    item.pszText = const_cast<LPWSTR>(text);
    item.iImage = image;
    item.state = state;
    item.stateMask = stateMask;
    item.lParam = lParam;
    return SetItem(&item);
}

CString CListCtrl::GetItemText(int index, int subItem) const {
    // The control does not tell the length: grow the buffer until the text fits.
    for (int size = 256;; size *= 2) {
        std::wstring buffer(static_cast<size_t>(size), L'\0');
        LVITEMW item{};
        item.iSubItem = subItem;
        item.pszText = &buffer[0];
        item.cchTextMax = size;
        int n = static_cast<int>(SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
        // A result of size - 1 characters may have been cut. With 256, a length of 254 is
        // accepted, but 255 leads to another try with 512. At 1 << 20 the text is taken even if
        // cut, which bounds the loop. The text is read through item.pszText because the control
        // may point that at its own storage.
        if (n < size - 1 || size >= (1 << 20)) return CString(item.pszText, n);
    }
}

int CListCtrl::GetItemText(int index, int subItem, LPTSTR buffer, int max) const {
    if (!buffer || max <= 0) return 0;
    LVITEMW item{};
    item.iSubItem = subItem;
    item.pszText = buffer;
    item.cchTextMax = max;
    // Leaves an empty string for the caller if the control writes nothing.
    buffer[0] = L'\0';
    return static_cast<int>(SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItemText(int index, int subItem, LPCTSTR text) {
    LVITEMW item{};
    item.iSubItem = subItem;
    item.pszText = const_cast<LPWSTR>(text);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

DWORD_PTR CListCtrl::GetItemData(int index) const {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    // A result of 0 means either stored data of 0 or no such row.
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
    return SetItem(index, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(data));
}

// Only the bits in mask change: state 0 with mask LVIS_SELECTED deselects the row and leaves its
// focus alone. An index of -1 applies to every row.
BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
    LVITEMW item{};
    item.state = state;
    item.stateMask = mask;
    return SetItemState(index, &item);
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const {
    int first = GetNextItem(-1, LVNI_SELECTED);
    // A position is the row plus one, so that row 0 differs from null and "not found" (-1) becomes
    // null.
    return reinterpret_cast<POSITION>(static_cast<INT_PTR>(first + 1));
}

// Returns the row held in pos and looks up the following one before the caller acts. With rows 0
// and 4 selected, pos goes 1, 5, null while 0 and 4 are returned. Deleting a returned row shifts
// the rows that pos counts on, so collect the rows first. A null pos gives -1 and stays null.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
    int row = static_cast<int>(reinterpret_cast<INT_PTR>(pos)) - 1;
    int next = row < 0 ? -1 : GetNextItem(row, LVNI_SELECTED);
    pos = reinterpret_cast<POSITION>(static_cast<INT_PTR>(next + 1));
    return row;
}

int CListCtrl::HitTest(CPoint p, UINT* flags) const {
    LVHITTESTINFO info{};
    info.pt = p;
    int row = HitTest(&info);
    // The flags are filled on a miss too, and tell where the point lies.
    if (flags) *flags = info.flags;
    return row;
}

BOOL CListCtrl::GetItemRect(int index, LPRECT rect, UINT code) const {
    if (!rect) return FALSE;
    // The message reads its request from the rectangle: left carries the LVIR_ code in and the
    // coordinate out.
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

BOOL CListCtrl::GetSubItemRect(int index, int subItem, int area, CRect& rect) const {
    // Here top carries the sub-item and left the LVIR_ code; the answer overwrites both in the
    // caller's rectangle.
    rect.top = subItem;
    rect.left = area;
    return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(static_cast<LPRECT>(rect))));
}

// The control must have the focus first. The edit box belongs to the control and goes away when
// editing ends, so do not keep the pointer.
CEdit* CListCtrl::EditLabel(int index) {
    return static_cast<CEdit*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_EDITLABELW, static_cast<WPARAM>(index)))));
}

CEdit* CListCtrl::GetEditControl() const {
    return static_cast<CEdit*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_GETEDITCONTROL))));
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
    if (!compare) return FALSE;
    // The context can live on the stack because SendMessage returns only after the sort is
    // finished.
    SortContext context{compare, static_cast<LPARAM>(data)};
    return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, reinterpret_cast<WPARAM>(&context), reinterpret_cast<LPARAM>(&GuardedCompare)));
}

BOOL CListCtrl::SortItemsEx(PFNLVCOMPARE compare, DWORD_PTR data) {
    if (!compare) return FALSE;
    SortContext context{compare, static_cast<LPARAM>(data)};
    return static_cast<BOOL>(SendMessage(LVM_SORTITEMSEX, reinterpret_cast<WPARAM>(&context), reinterpret_cast<LPARAM>(&GuardedCompare)));
}

CImageList* CListCtrl::CreateDragImage(int index, LPPOINT upperLeft) {
    POINT origin{0, 0};
    // The message needs a place to write the corner, so a local point serves when the caller wants
    // none.
    auto h = reinterpret_cast<HIMAGELIST>(SendMessage(LVM_CREATEDRAGIMAGE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(upperLeft ? upperLeft : &origin)));
    if (!h) return nullptr;
    auto* list = new CImageList;
    // Attaching hands the handle to the new object, whose deletion then frees the images.
    list->Attach(h);
    return list;
}

void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
