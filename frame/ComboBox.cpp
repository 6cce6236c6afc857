/*
 * Implements the combo box members that need more than one SendMessage: creation, item text and
 * data, and the control's info. The four reflected owner-draw messages end in virtuals that do
 * nothing here, so a derived class overrides those its style needs.
 */
#include "frame/ComboBox.h"

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

// The parent's owner-draw messages, reflected to the virtual members.
BEGIN_MESSAGE_MAP(CComboBox, CWnd)
    ON_WM_DRAWITEM_REFLECT()
    ON_WM_MEASUREITEM_REFLECT()
    ON_WM_COMPAREITEM_REFLECT()
    ON_WM_DELETEITEM_REFLECT()
END_MESSAGE_MAP()

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(L"COMBOBOX", nullptr, style, rect, parent, id);
}

void CComboBox::GetLBText(int index, CString& text) const {
    frame::ReadText(text, GetLBTextLen(index), [&](wchar_t* p, int) { return GetLBText(index, p); });
}

void* CComboBox::GetItemDataPtr(int index) const {
    // CB_ERR is -1, which a plain cast would turn into a non-null pointer.
    LRESULT r = SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index));
    return r == CB_ERR ? nullptr : reinterpret_cast<void*>(r);
}

BOOL CComboBox::GetComboBoxInfo(PCOMBOBOXINFO info) const {
    if (!info) return FALSE;
    info->cbSize = sizeof(COMBOBOXINFO);
    return ::GetComboBoxInfo(m_hWnd, info);
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// Zero ranks any two items as equal.
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}
