/*
 * Creates the list box window and implements the calls that need more than a plain cast of the
 * result. The owner-draw members are empty defaults for a derived class to override.
 */
#include "frame/ListBox.h"

IMPLEMENT_DYNAMIC(CListBox, CWnd)

// The parent's owner-draw messages, reflected to the virtual members.
BEGIN_MESSAGE_MAP(CListBox, CWnd)
    ON_WM_DRAWITEM_REFLECT()
    ON_WM_MEASUREITEM_REFLECT()
    ON_WM_COMPAREITEM_REFLECT()
    ON_WM_DELETEITEM_REFLECT()
END_MESSAGE_MAP()

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(L"LISTBOX", nullptr, style, rect, parent, id);
}

void CListBox::GetText(int index, CString& text) const {
    frame::ReadText(text, GetTextLen(index), [&](wchar_t* p, int) { return GetText(index, p); });
}

void* CListBox::GetItemDataPtr(int index) const {
    LRESULT r = SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index));
    return r == LB_ERR ? nullptr : reinterpret_cast<void*>(r);
}

UINT CListBox::ItemFromPoint(CPoint p, BOOL& outside) const {
    // The low word is the index and the high word the outside flag: 0x00010004 means item 4 is
    // nearest but the point misses it.
    DWORD r = static_cast<DWORD>(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y)));
    outside = HIWORD(r) != 0;
    return LOWORD(r);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// Zero reports the two items as equal.
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}
