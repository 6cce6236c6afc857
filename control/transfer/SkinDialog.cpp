/*
 * Gives a dialog its skin in two stages: the derived class calls SetUpSkin and SetUpButton once
 * its controls exist, and the paint handlers then use the picture and brush made there. Until then
 * OnEraseBkgnd draws no picture and OnCtlColor falls back to the default brush.
 */
#include "control/transfer/SkinDialog.h"
#include "control/transfer/SkinLook.h"

BEGIN_MESSAGE_MAP(CSkinDialog, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CSkinDialog::CSkinDialog(UINT templateId, CWnd* parent, COLORREF face, bool eraseFirst)
    : CDialog(templateId, parent), m_face(face), m_bEraseFirst(eraseFirst) {}

CSkinDialog::~CSkinDialog() = default;

void CSkinDialog::SetUpSkin(LPCWSTR background) {
    m_pBackground.reset(new CPicture());
    m_pBackground->Load(GetSkinFile(background));
    m_brush.CreateSolidBrush(m_face);
}

void CSkinDialog::SetUpButton(CQuarvButton& button, LPCWSTR picture) {
    // The button gets the raw handle, so the bitmap is kept here; when the vector grows the
    // pointers move, not the bitmaps they own.
    m_pictures.push_back(LoadSkinBitmap(picture));
    button.setGradient(true);
    button.setType(CQuarvButton::TYPE_HOT);
    button.setTextStyle(CQuarvButton::TEXT_CENTER);
    button.setBitmapHandle(static_cast<HBITMAP>(m_pictures.back()->GetSafeHandle()), nullptr, RGB(255, 255, 255));
}

LRESULT CSkinDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    DragByClientArea(m_move, this, message, lParam);
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CSkinDialog::OnEraseBkgnd(CDC* dc) {
    BOOL result = m_bEraseFirst ? static_cast<BOOL>(Default()) : FALSE;
    if (m_pBackground) m_pBackground->Draw(dc);
    return result;
}

HBRUSH CSkinDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    if (wnd && m_brush.GetSafeHandle() && IsOnFace(wnd->GetDlgCtrlID())) {
        dc->SetBkMode(TRANSPARENT);
        return m_brush;
    }
    return CDialog::OnCtlColor(dc, wnd, ctlColor);
}
