/*
 * Implements the parts of the device context classes that need checks, ownership or a converted
 * result. Attach and Detach are the centre: every way of acquiring a DC here goes through Attach,
 * and every release first empties the object through Detach. Drawing and setters use m_hDC, while
 * most queries use m_hAttribDC; the two are equal after Attach. The window DC classes hand their
 * DC back in their own destructors, before the CDC destructor could delete it. SelectGuard works
 * on raw handles and makes no wrappers.
 */
#include "frame/DC.h"
#include "frame/ThreadState.h"
#include <vector>

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CDC::CDC() : m_hDC(nullptr), m_hAttribDC(nullptr), m_bPrinting(FALSE) {}

CDC::~CDC() {
    // Reached with a handle only when the object still owns one; the paint, client and window DC
    // destructors have already detached theirs.
    if (m_hDC) ::DeleteDC(Detach());
}

HDC CDC::GetSafeHdc() const {
    return frame::IsNullThis(this) ? nullptr : m_hDC;
}

CDC* CDC::FromHandle(HDC hDC) { return frame::FromHandleTemp<CDC>(hDC); }

void CDC::DeleteTempMap() { frame::DeleteTempObjects(); }

BOOL CDC::Attach(HDC hDC) {
    // One object holds one DC. Attaching over a held handle is refused, since the old one would be
    // lost.
    if (!hDC || m_hDC) return FALSE;
    m_hDC = m_hAttribDC = hDC;
    return TRUE;
}

HDC CDC::Detach() {
    HDC h = m_hDC;
    // Both handles go together, so no query can run on a DC that has been given away.
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::DeleteDC() {
    // FALSE when there is nothing to delete, so a second call does no harm.
    if (!m_hDC) return FALSE;
    return ::DeleteDC(Detach());
}

namespace {
// A DC that could not be attached is not left behind.
BOOL AttachOrDelete(CDC* dc, HDC created) {
    if (!created) return FALSE;
    if (dc->Attach(created)) return TRUE;
    ::DeleteDC(created);
    return FALSE;
}
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
    // Checked before creating, so that no DC is made only to be thrown away.
    if (m_hDC) return FALSE;
    // A null source gives a memory DC compatible with the screen.
    return AttachOrDelete(this, ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr));
}

BOOL CDC::CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const DEVMODEW* init) {
    if (m_hDC) return FALSE;
    return AttachOrDelete(this, ::CreateDCW(driver, device, output, init));
}

BOOL CDC::CreateIC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const DEVMODEW* init) {
    if (m_hDC) return FALSE;
    return AttachOrDelete(this, ::CreateICW(driver, device, output, init));
}

// ---- selection ----

CPen* CDC::SelectObject(CPen* pen) {
    if (!pen) return nullptr;
    return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen->m_hObject)));
}

CBrush* CDC::SelectObject(CBrush* brush) {
    if (!brush) return nullptr;
    return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush->m_hObject)));
}

CFont* CDC::SelectObject(CFont* font) {
    if (!font) return nullptr;
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font->m_hObject)));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    if (!bitmap) return nullptr;
    return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap->m_hObject)));
}

CGdiObject* CDC::SelectObject(CGdiObject* object) {
    if (!object) return nullptr;
    // For a region, SelectObject returns a code and not a handle. SIMPLEREGION, for instance, is
    // 2, and wrapping that as an object would give a wrapper around a false handle.
    if (::GetObjectType(object->m_hObject) == OBJ_REGION) {
        ::SelectObject(m_hDC, object->m_hObject);
        return nullptr;
    }
    return CGdiObject::FromHandle(::SelectObject(m_hDC, object->m_hObject));
}

int CDC::SelectObject(CRgn* region) {
    // ERROR is 0, the same value GDI uses for a failed region selection.
    if (!region) return ERROR;
    // The returned "handle" is really a small number: NULLREGION 1, SIMPLEREGION 2 or
    // COMPLEXREGION 3.
    return static_cast<int>(reinterpret_cast<INT_PTR>(::SelectObject(m_hDC, region->m_hObject)));
}

CGdiObject* CDC::SelectStockObject(int index) {
    HGDIOBJ stock = ::GetStockObject(index);
    return stock ? CGdiObject::FromHandle(::SelectObject(m_hDC, stock)) : nullptr;
}

CPalette* CDC::SelectPalette(CPalette* palette, BOOL forceBackground) {
    if (!palette) return nullptr;
    return CPalette::FromHandle(::SelectPalette(m_hDC, static_cast<HPALETTE>(palette->m_hObject), forceBackground));
}

CPen* CDC::GetCurrentPen() const { return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN))); }
CBrush* CDC::GetCurrentBrush() const { return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH))); }
CFont* CDC::GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }
CBitmap* CDC::GetCurrentBitmap() const { return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP))); }
CPalette* CDC::GetCurrentPalette() const { return CPalette::FromHandle(static_cast<HPALETTE>(::GetCurrentObject(m_hDC, OBJ_PAL))); }

// ---- coordinates ----

CPoint CDC::SetViewportOrg(int x, int y) {
    // Preset so that a failed call returns (0, 0) and not stack contents; a caller cannot tell
    // that from a true origin of (0, 0). The other coordinate members do the same.
    POINT old{0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::OffsetViewportOrg(int dx, int dy) {
    POINT old{0, 0};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
    return CPoint(old);
}

CPoint CDC::GetViewportOrg() const {
    POINT p{0, 0};
    ::GetViewportOrgEx(m_hAttribDC, &p);
    return CPoint(p);
}

CSize CDC::SetViewportExt(int cx, int cy) {
    SIZE old{0, 0};
    ::SetViewportExtEx(m_hDC, cx, cy, &old);
    return CSize(old);
}

CSize CDC::GetViewportExt() const {
    SIZE s{0, 0};
    ::GetViewportExtEx(m_hAttribDC, &s);
    return CSize(s);
}

CPoint CDC::SetWindowOrg(int x, int y) {
    POINT old{0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::OffsetWindowOrg(int dx, int dy) {
    POINT old{0, 0};
    ::OffsetWindowOrgEx(m_hDC, dx, dy, &old);
    return CPoint(old);
}

CPoint CDC::GetWindowOrg() const {
    POINT p{0, 0};
    ::GetWindowOrgEx(m_hAttribDC, &p);
    return CPoint(p);
}

CSize CDC::SetWindowExt(int cx, int cy) {
    SIZE old{0, 0};
    ::SetWindowExtEx(m_hDC, cx, cy, &old);
    return CSize(old);
}

CSize CDC::GetWindowExt() const {
    SIZE s{0, 0};
    ::GetWindowExtEx(m_hAttribDC, &s);
    return CSize(s);
}

// A size is the distance between two converted points.
void CDC::LPtoDP(LPSIZE size) const {
    // Converting two points cancels the origin. In MM_TEXT with the viewport origin at (10, 10), a
    // size of 30 by 20 gives (10, 10) and (40, 30), whose difference is again 30 by 20.
    POINT p[2] = {{0, 0}, {size->cx, size->cy}};
    ::LPtoDP(m_hAttribDC, p, 2);
    size->cx = p[1].x - p[0].x;
    size->cy = p[1].y - p[0].y;
}

void CDC::DPtoLP(LPSIZE size) const {
    // The same two-point method in the other direction.
    POINT p[2] = {{0, 0}, {size->cx, size->cy}};
    ::DPtoLP(m_hAttribDC, p, 2);
    size->cx = p[1].x - p[0].x;
    size->cy = p[1].y - p[0].y;
}

// ---- drawing ----

CPoint CDC::MoveTo(int x, int y) {
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::GetCurrentPosition() const {
    POINT p{0, 0};
    ::GetCurrentPositionEx(m_hAttribDC, &p);
    return CPoint(p);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    // ETO_OPAQUE with no text paints the rectangle in the background colour, so no brush has to be
    // made. The colour is put back afterwards.
    COLORREF old = ::SetBkColor(m_hDC, color);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    RECT r = {x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
    // The strips do not overlap at the two shared corners. For 10 by 5 at (0, 0), the top covers x
    // 0 to 8 and the left y 0 to 3; the right column then takes (9, 0) and the bottom row takes
    // (0, 4), both in the second colour.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush) {
    if (!region || !brush) return FALSE;
    return ::FillRgn(m_hDC, static_cast<HRGN>(region->m_hObject), static_cast<HBRUSH>(brush->m_hObject));
}

BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int width, int height) {
    if (!region || !brush) return FALSE;
    return ::FrameRgn(m_hDC, static_cast<HRGN>(region->m_hObject), static_cast<HBRUSH>(brush->m_hObject), width, height);
}

// ---- text ----

int CDC::DrawTextEx(const CString& text, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params) {
    // A copy with room for the ellipsis that DT_MODIFYSTRING may write.
    std::vector<wchar_t> buffer(text.GetString(), text.GetString() + text.GetLength());
    // Four characters for the ellipsis and one for the terminator: a text of 3 becomes a buffer of
    // 8. It also keeps the buffer from being empty for an empty text.
    buffer.resize(buffer.size() + 5, L'\0');
    // The count is the text's own length, so the padding is not drawn. Changes go to the copy and
    // the caller's text stays as it was.
    return ::DrawTextExW(m_hDC, buffer.data(), text.GetLength(), rect, format, params);
}

CSize CDC::GetTextExtent(LPCTSTR text, int count) const {
    SIZE s{0, 0};
    // Null text or a count of zero or less measures as 0 by 0 without calling GDI.
    if (text && count > 0) ::GetTextExtentPoint32W(m_hAttribDC, text, count, &s);
    return CSize(s);
}

CSize CDC::GetOutputTextExtent(LPCTSTR text, int count) const {
    SIZE s{0, 0};
    // Measures on the output DC, where GetTextExtent uses the attribute DC.
    if (text && count > 0) ::GetTextExtentPoint32W(m_hDC, text, count, &s);
    return CSize(s);
}

int CDC::GetTextFace(CString& face) const {
    wchar_t name[LF_FACESIZE] = L"";
    int n = ::GetTextFaceW(m_hAttribDC, LF_FACESIZE, name);
    face = name;
    return n;
}

// ---- DCs of a window ----

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->GetSafeHwnd()) {
    // BeginPaint also validates the update region and fills m_ps, which EndPaint needs again in
    // the destructor.
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC() {
    ::EndPaint(m_hWnd, &m_ps);
    // EndPaint has already released the DC; without this the CDC destructor would call DeleteDC on
    // it.
    Detach();
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd->GetSafeHwnd()) {
    // For a null handle GetDC returns the DC of the whole screen.
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC() {
    ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd->GetSafeHwnd()) {
    // Covers the whole window, title bar and borders included, with the origin at the window's top
    // left corner.
    Attach(::GetWindowDC(m_hWnd));
}

CWindowDC::~CWindowDC() {
    ::ReleaseDC(m_hWnd, Detach());
}

// ---- select guard ----

namespace frame {

SelectGuard::SelectGuard(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(nullptr) {
    // m_old stays null when nothing was selected, and that is what tells Restore to do nothing.
    if (dc && object && ::GetObjectType(object) != OBJ_REGION) m_old = ::SelectObject(dc, object);
}

SelectGuard::SelectGuard(CDC* dc, CGdiObject* object)
    : SelectGuard(dc ? dc->m_hDC : nullptr, object ? object->m_hObject : nullptr) {}

void SelectGuard::Restore() {
    // Clearing m_old makes a second call, such as the destructor's after an early Restore,
    // harmless.
    if (m_old) ::SelectObject(m_dc, m_old);
    m_old = nullptr;
}

}
