/*
 * Creates the header window, converts image lists between handles and wrappers, and receives the
 * parent's owner-draw message through the message map.
 */
#include "frame/HeaderCtrl.h"
#include "frame/CommonControl.h"
#include "frame/ImageList.h"

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

// The parent's owner-draw messages, reflected to the virtual members.
BEGIN_MESSAGE_MAP(CHeaderCtrl, CWnd)
    ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // The window class must be registered before CWnd::Create names it.
    frame_detail::InitControlClasses(ICC_LISTVIEW_CLASSES);
    return CWnd::Create(WC_HEADERW, nullptr, style, rect, parent, id);
}

CImageList* CHeaderCtrl::GetImageList() const {
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(HDM_GETIMAGELIST)));
}

// A null list removes the current one; the return value wraps the list that was set before.
CImageList* CHeaderCtrl::SetImageList(CImageList* list) {
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        SendMessage(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr))));
}

// Empty, so owner-drawn items stay blank unless a derived class overrides it.
void CHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
