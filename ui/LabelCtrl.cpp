/*
 * Keeps the settings of a static label and turns setter calls and window messages into repaints,
 * which DrawTo carries out from the stored members. Colour setters store a value and end in
 * Repainted; font setters edit m_logFont and end in FontChanged, which rebuilds m_font before the
 * repaint. PreSubclassWindow overwrites m_logFont with the window's own font, so font setters
 * belong after the subclassing. Blinking is one timer that flips m_blinkPhase, and a click either
 * notifies the parent or opens what GetOpenTarget lets through.
 */
#include "ui/LabelCtrl.h"
#include "common/Log.h"
#include "frame/WebAddress.h"
#include <wchar.h>

IMPLEMENT_DYNAMIC(CLabelCtrl, CStatic)

BEGIN_MESSAGE_MAP(CLabelCtrl, CStatic)
    ON_WM_PAINT()
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_WM_TIMER()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

const UINT kLogLevel = 0x4200;
const UINT_PTR kBlinkTimer = 1;

// The part before the @ may also hold '_' and '+', the part after it may not. Above ASCII,
// whatever iswalnum counts as a letter or digit passes.
bool IsMailChar(wchar_t c, bool local) {
    if (c >= 0x80) return iswalnum(c) != 0;
    if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')) return true;
    return c == L'.' || c == L'-' || (local && (c == L'_' || c == L'+'));
}

// "mailto:" and one plain address: no query, no second address, nothing a mail program could
// take for an option or a header.
bool IsPlainMailAddress(const CString& url) {
    if (_wcsnicmp(url.GetString(), L"mailto:", 7) != 0) return false;
    CString address = url.Mid(7);
    int at = address.Find(L'@');
    // Exactly one @ with text on both sides: at is -1 when there is none and 0 when nothing
    // precedes it.
    if (at <= 0 || at == address.GetLength() - 1 || address.Find(L'@', at + 1) >= 0) return false;
    for (int i = 0; i < address.GetLength(); ++i)
        if (i != at && !IsMailChar(address[i], i < at)) return false;
    return address[0] != L'.' && address[0] != L'-';
}

}

// m_bkBrush stays null until SetBkColor sets a plain colour; DrawTo fills with m_defaultBrush
// until then.
CLabelCtrl::CLabelCtrl()
    : m_textColor(::GetSysColor(COLOR_WINDOWTEXT)), m_hiliteColor(RGB(255, 255, 255)),
      m_defaultBrush(::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE))), m_bkBrush(nullptr), m_logFont(),
      m_blinkPhase(0), m_blinkTimer(FALSE), m_linkMode(LINK_NONE), m_transparent(FALSE), m_text3D(FALSE),
      m_notify(FALSE), m_rotated(FALSE), m_blinkMode(BLINK_NONE), m_linkCursor(nullptr), m_3DKind(0),
      m_gradientMode(GRADIENT_NONE), m_secondColor(0), m_color(0), m_bitmap(nullptr),
      m_bitmapTransparent(RGB(255, 255, 255)) {}

// Both brushes are raw handles owned by the label, so they are freed by hand. m_bitmap and
// m_linkCursor are not deleted here.
CLabelCtrl::~CLabelCtrl() {
    m_font.DeleteObject();
    if (m_defaultBrush) ::DeleteObject(m_defaultBrush);
    if (m_bkBrush) ::DeleteObject(m_bkBrush);
}

void CLabelCtrl::PreSubclassWindow() {
    CStatic::PreSubclassWindow();
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
    // WM_GETFONT answers null when the control uses the system font, so that font's description is
    // taken instead.
    if (!font) font = ::GetStockObject(SYSTEM_FONT);
    ::GetObjectW(font, sizeof(m_logFont), &m_logFont);
    RebuildFont();
}

void CLabelCtrl::RebuildFont() { m_font.CreateFontIndirect(&m_logFont); }

CLabelCtrl& CLabelCtrl::Repainted() {
    Repaint();
    return *this;
}

CLabelCtrl& CLabelCtrl::FontChanged() {
    RebuildFont();
    return Repainted();
}

// The label, then the spot of the parent under it: a see-through label shows what the parent
// draws there now.
void CLabelCtrl::Repaint() {
    // Setters may run before the window exists; their values are kept and used by the first paint.
    if (!::IsWindow(GetSafeHwnd())) return;
    CRect rect;
    GetWindowRect(&rect);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    CWnd* parent = GetParent();
    if (!parent) return;
    // The rectangle is in screen coordinates from GetWindowRect, so it converts directly to the
    // parent's client area.
    parent->ScreenToClient(&rect);
    parent->InvalidateRect(&rect, TRUE);
    parent->UpdateWindow();
}

// ---- setters ----

CLabelCtrl& CLabelCtrl::SetBkColor(COLORREF color, COLORREF second, int gradientMode) {
    m_color = color;
    m_secondColor = second;
    m_gradientMode = gradientMode;
    if (m_bkBrush) ::DeleteObject(m_bkBrush);
    // A gradient needs no brush: DrawTo then calls PaintGradient, which works from m_color and
    // m_secondColor.
    m_bkBrush = gradientMode == GRADIENT_NONE ? ::CreateSolidBrush(color) : nullptr;
    return Repainted();
}

CLabelCtrl& CLabelCtrl::SetTextColor(COLORREF color) {
    m_textColor = color;
    return Repainted();
}

CLabelCtrl& CLabelCtrl::SetText(const CString& text) {
    if (!::IsWindow(GetSafeHwnd())) return *this;
    SetWindowText(text);
    return Repainted();
}

CLabelCtrl& CLabelCtrl::SetFontBold(bool bold) {
    m_logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    return FontChanged();
}

CLabelCtrl& CLabelCtrl::SetFontName(const CString& face, BYTE charSet) {
    m_logFont.lfCharSet = charSet;
    // Copies at most LF_FACESIZE - 1 characters and terminates the name, so a longer one is cut.
    lstrcpynW(m_logFont.lfFaceName, face.GetString(), LF_FACESIZE);
    return FontChanged();
}

CLabelCtrl& CLabelCtrl::SetFontUnderline(bool on) {
    m_logFont.lfUnderline = on;
    return FontChanged();
}

CLabelCtrl& CLabelCtrl::SetFontItalic(bool on) {
    m_logFont.lfItalic = on;
    return FontChanged();
}

CLabelCtrl& CLabelCtrl::SetFontSize(int points) {
    CFont sized;
    // CreatePointFont takes tenths of a point, so 9 points are passed as 90. The temporary font
    // only converts points to logical units; taking just height and width from it keeps weight,
    // slant and rotation. If it can't be made, the old size stays.
    if (sized.CreatePointFont(points * 10, m_logFont.lfFaceName)) {
        LOGFONTW lf{};
        sized.GetLogFont(&lf);
        m_logFont.lfHeight = lf.lfHeight;
        m_logFont.lfWidth = lf.lfWidth;
    }
    return FontChanged();
}

CLabelCtrl& CLabelCtrl::SetSunken(bool on) {
    // The first argument holds the bits to remove, the second those to add. SWP_FRAMECHANGED makes
    // the system recompute the frame; without it a changed edge might not show.
    if (::IsWindow(GetSafeHwnd())) ModifyStyleEx(on ? 0 : WS_EX_STATICEDGE, on ? WS_EX_STATICEDGE : 0, SWP_FRAMECHANGED);
    return *this;
}

CLabelCtrl& CLabelCtrl::SetBorder(bool on) {
    if (::IsWindow(GetSafeHwnd())) ModifyStyle(on ? 0 : WS_BORDER, on ? WS_BORDER : 0, SWP_FRAMECHANGED);
    return *this;
}

CLabelCtrl& CLabelCtrl::SetTransparent(bool on) {
    m_transparent = on;
    if (::IsWindow(GetSafeHwnd())) ModifyStyleEx(0, WS_EX_TRANSPARENT);
    return Repainted();
}

void CLabelCtrl::StopBlink() {
    if (m_blinkTimer && ::IsWindow(GetSafeHwnd())) KillTimer(kBlinkTimer);
    m_blinkTimer = FALSE;
}

// Both callers run StopBlink first. Without a window only the mode is stored and no timer runs, so
// blinking has to be switched on after the subclassing.
void CLabelCtrl::StartBlink(int mode) {
    m_blinkPhase = 0;
    m_blinkMode = mode;
    // The phase flips every 500 ms, so a full blink takes one second.
    if (::IsWindow(GetSafeHwnd())) m_blinkTimer = SetTimer(kBlinkTimer, 500) != 0;
}

CLabelCtrl& CLabelCtrl::SetBlinkText(bool on) {
    StopBlink();
    if (on) StartBlink(BLINK_TEXT);
    else m_blinkMode = BLINK_NONE;
    return *this;
}

CLabelCtrl& CLabelCtrl::SetBlinkBackground(bool on) {
    StopBlink();
    if (on) StartBlink(BLINK_BACKGROUND);
    return *this;
}

CLabelCtrl& CLabelCtrl::SetLink(bool on, bool notify) {
    // SetMailLink writes the same two members, so the later of the two calls decides, and
    // switching either off ends both kinds of link.
    m_linkMode = on ? LINK_OPEN : LINK_NONE;
    m_notify = notify;
    // Without SS_NOTIFY a static lets the mouse through to its parent.
    if (::IsWindow(GetSafeHwnd())) ModifyStyle(on ? 0 : SS_NOTIFY, on ? SS_NOTIFY : 0);
    return *this;
}

CLabelCtrl& CLabelCtrl::SetMailLink(bool on, bool notify) {
    m_linkMode = on ? LINK_MAIL : LINK_NONE;
    m_notify = notify;
    if (::IsWindow(GetSafeHwnd())) ModifyStyle(on ? 0 : SS_NOTIFY, on ? SS_NOTIFY : 0);
    return *this;
}

CLabelCtrl& CLabelCtrl::SetLinkCursor(HCURSOR cursor) {
    m_linkCursor = cursor;
    return *this;
}

CLabelCtrl& CLabelCtrl::SetLinkTarget(const CString& target) {
    m_linkTarget = target;
    return *this;
}

CLabelCtrl& CLabelCtrl::SetText3D(bool on, int kind) {
    m_text3D = on;
    m_3DKind = kind;
    return Repainted();
}

CLabelCtrl& CLabelCtrl::SetRotation(int degrees, bool rotatedDrawing) {
    // GDI counts angles in tenths of a degree, so 90 becomes 900. Escapement and orientation are
    // kept equal, as GDI's default graphics mode requires.
    m_logFont.lfEscapement = m_logFont.lfOrientation = degrees * 10;
    // Makes DrawTo write the text with TextOut from the centre of the label, without DrawText's
    // wrapping and alignment.
    m_rotated = rotatedDrawing;
    return FontChanged();
}

CLabelCtrl& CLabelCtrl::SetHiliteColor(COLORREF color) {
    m_hiliteColor = color;
    return Repainted();
}

CLabelCtrl& CLabelCtrl::SetLogFont(LOGFONTW font) {
    m_logFont = font;
    return FontChanged();
}

void CLabelCtrl::SetBitmap(HBITMAP bitmap, COLORREF transparent) {
    // Only the handle is stored, so the bitmap must outlive every paint of the label.
    m_bitmap = bitmap;
    m_bitmapTransparent = transparent;
    if (::IsWindow(GetSafeHwnd())) Invalidate();
}

void CLabelCtrl::SetAlignment(int alignment) {
    if (!::IsWindow(GetSafeHwnd())) return;
    DWORD bits = alignment == ALIGN_CENTER ? SS_CENTER : alignment == ALIGN_RIGHT ? SS_RIGHT : SS_LEFT;
    // The mask 0x3 clears the two low bits that tell left (0), centre (1) and right (2) apart.
    // SS_CENTERIMAGE makes TextFormat centre the text vertically on one line, unless it contains a
    // line break.
    ModifyStyle(0x3, bits | SS_CENTERIMAGE);
    Invalidate();
}

// ---- messages ----

CString CLabelCtrl::GetOpenTarget() const {
    // A notifying label opens nothing itself; the parent decides what the click does.
    if (m_notify || m_linkMode == LINK_NONE) return CString();
    CString target = m_linkTarget;
    if (m_linkMode == LINK_MAIL) {
        if (target.IsEmpty()) return CString();
        // The prefix is compared without regard to case, so a target that already has it in
        // capitals does not get a second one.
        if (_wcsnicmp(target.GetString(), L"mailto:", 7) != 0) target = L"mailto:" + target;
        return IsPlainMailAddress(target) ? target : CString();
    }
    // An empty result means refused, and OnLButtonDown then logs the target instead of opening it.
    return frame::IsWebAddress(target) ? target : CString();
}

BOOL CLabelCtrl::ShellOpen(LPCTSTR verb, LPCTSTR target) {
    HINSTANCE result = ::ShellExecuteW(GetParent()->GetSafeHwnd(), verb, target, nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;  // values up to 32 are errors
}

void CLabelCtrl::OnLButtonDown(UINT, CPoint) {
    if (m_notify) {
        // SendMessage returns only after the parent has handled the message, so a structure on the
        // stack is enough.
        NMHDR nm{};
        nm.hwndFrom = m_hWnd;
        nm.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
        nm.code = LABEL_CLICKED;
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(nm.idFrom), reinterpret_cast<LPARAM>(&nm));
    } else if (m_linkMode != LINK_NONE) {
        CString target = GetOpenTarget();
        // A null verb asks the shell for the default action, here the mail program.
        if (!target.IsEmpty()) ShellOpen(m_linkMode == LINK_OPEN ? L"open" : nullptr, target);
        else WriteLog(kLogLevel, L"[E] A link label refused to open \"%s\".", m_linkTarget.GetString());
    }
    Default();
}

BOOL CLabelCtrl::OnSetCursor(CWnd*, UINT, UINT) {
    if (m_linkCursor) {
        ::SetCursor(m_linkCursor);
        return TRUE;
    }
    return static_cast<BOOL>(Default());
}

// In BLINK_TEXT mode DrawTo paints phase 0 in the background brush's colour and phase 1 in the
// text colour. StartBlink begins with phase 0.
void CLabelCtrl::OnTimer(UINT_PTR) {
    m_blinkPhase = m_blinkPhase ? 0 : 1;
    Repaint();
    Default();
}

// Reports the background as done because DrawTo fills it along with the text; a see-through label
// relies on what the parent drew.
BOOL CLabelCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

// The default brush holds a copy of the system's button colour, so it has to be made anew when the
// colours change.
void CLabelCtrl::OnSysColorChange() {
    if (m_defaultBrush) ::DeleteObject(m_defaultBrush);
    m_defaultBrush = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    Repaint();
}
