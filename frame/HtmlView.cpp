/*
 * Draws a web address with a short hint below it and opens the address on request. Navigate stores
 * the text in m_url, which painting, cursor choice and opening all read, so a new address takes
 * effect in each of them at once. A left click and the Enter key both end in OpenLocation, where
 * IsWebAddress decides whether ShellOpen is reached.
 */
#include "frame/HtmlView.h"
#include "frame/DC.h"
#include "frame/WebAddress.h"

using frame::IsWebAddress;

IMPLEMENT_DYNCREATE(CHtmlView, CWnd)

BEGIN_MESSAGE_MAP(CHtmlView, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_SETCURSOR()
    ON_MESSAGE(WM_GETDLGCODE, OnDlgCode)
END_MESSAGE_MAP()

BOOL CHtmlView::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                       UINT id, CCreateContext* context) {
    return CWnd::Create(className, windowName, style, rect, parent, id, context);
}

BOOL CHtmlView::PreCreateWindow(CREATESTRUCT& cs) {
    // Redrawn whole on every resize: the address wraps to the new width.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return cs.lpszClass != nullptr;
}

void CHtmlView::PostNcDestroy() { delete this; }

void CHtmlView::Navigate(LPCTSTR url, DWORD, LPCTSTR, LPCTSTR, LPVOID, DWORD) {
    m_url = url ? url : L"";
    // Before Create there is no window to update; the stored address then appears with the first
    // paint.
    if (m_hWnd) {
        SetWindowText(m_url);  // what a screen reader announces
        Invalidate();
    }
}

void CHtmlView::Navigate2(LPCTSTR url, DWORD flags, LPCTSTR targetFrame, LPCTSTR headers, LPVOID postData,
                          DWORD postLength) {
    Navigate(url, flags, targetFrame, headers, postData, postLength);
}

BOOL CHtmlView::ShellOpen(LPCTSTR url) {
    HINSTANCE result = ::ShellExecuteW(m_hWnd, L"open", url, nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;  // values up to 32 are errors
}

void CHtmlView::OpenLocation() {
    if (IsWebAddress(m_url)) ShellOpen(m_url);
}

void CHtmlView::OnPaint() {
    CPaintDC dc(this);
    CRect area;
    GetClientRect(&area);
    area.DeflateRect(8, 8);
    HGDIOBJ oldFont = dc.SelectObject(::GetStockObject(DEFAULT_GUI_FONT));
    dc.SetBkMode(TRANSPARENT);
    bool web = IsWebAddress(m_url);
    // DT_NOPREFIX keeps an & in a query string from being drawn as an underline. DT_EDITCONTROL
    // together with DT_WORDBREAK also breaks a long address that has no spaces.
    const UINT format = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;
    dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    CRect line = area;
    int height = dc.DrawText(m_url, &line, format);
    // DrawText returns the height of the text, so the hint follows however many lines the address
    // takes: with 32 pixels of text, area.top goes from 8 to 48.
    area.top += height + 8;
    dc.SetTextColor(::GetSysColor(COLOR_GRAYTEXT));
    dc.DrawText(web ? L"This page opens in the web browser: click here or press Enter."
                    : L"This address is not opened from here.",
                -1, &area, format);
    dc.SelectObject(oldFont);
}

void CHtmlView::OnLButtonDown(UINT, CPoint) {
    m_pressed = true;
    SetFocus();
    SetCapture();  // the release comes here even outside the view
}

void CHtmlView::OnLButtonUp(UINT, CPoint point) {
    // The flag is copied and cleared before anything else runs. A release whose press began in
    // another window finds it false and opens nothing.
    bool pressed = m_pressed;
    m_pressed = false;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    CRect client;
    GetClientRect(&client);
    // Dragging out of the client area before the release cancels the click, as with a push button.
    if (pressed && client.PtInRect(point)) OpenLocation();
}

void CHtmlView::OnKeyDown(UINT ch, UINT repeat, UINT flags) {
    if (ch == VK_RETURN) OpenLocation();
    else CWnd::OnKeyDown(ch, repeat, flags);
}

BOOL CHtmlView::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    // The hand appears only where a click would open something; TRUE ends the cursor handling so
    // that the arrow is not set again.
    if (hitTest == HTCLIENT && IsWebAddress(m_url)) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

// Inside a dialog, Enter would otherwise press the default button; Esc and Tab stay the dialog's.
LRESULT CHtmlView::OnDlgCode(WPARAM, LPARAM lParam) {
    LRESULT code = Default();
    // lParam is null when the dialog asks in general and not about one message; the default answer
    // then stands.
    auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
    return code;
}
