/*
 * Keeps one GDI handle per wrapper and moves it between the system, the wrapper and the caller. A
 * creating member calls the Win32 function first and passes the result to Replace, which swaps it
 * in only if it is not null, so a failed creation leaves the old object usable. The destructor
 * goes through DeleteObject, and that through Detach, so an emptied wrapper deletes nothing.
 * Members that need a device context borrow the screen's when the caller gives none, and release
 * it before they return.
 */
#include "frame/GdiObject.h"
#include "frame/DC.h"
#include "frame/Exception.h"
#include "frame/ModuleState.h"
#include "frame/ThreadState.h"
#include <cwchar>

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNCREATE(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

CGdiObject::CGdiObject() : m_hObject(nullptr) {}

CGdiObject::~CGdiObject() { DeleteObject(); }

HGDIOBJ CGdiObject::GetSafeHandle() const {
    return frame::IsNullThis(this) ? nullptr : m_hObject;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) { return frame::FromHandleTemp<CGdiObject>(h); }

void CGdiObject::DeleteTempMap() { frame::DeleteTempObjects(); }

// Refuses a null handle, and refuses a new one while another is held, so the held handle cannot be
// overwritten and lost. After FALSE the caller still owns h.
BOOL CGdiObject::Attach(HGDIOBJ h) {
    if (!h || m_hObject) return FALSE;
    m_hObject = h;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

// Detach empties the wrapper before the system call, so m_hObject is null afterwards whatever the
// result, and a second call returns FALSE without reaching the system.
BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    return ::DeleteObject(Detach());
}

BOOL CGdiObject::Replace(HGDIOBJ created) {
    if (!created) return FALSE;
    // The new handle already exists at this point. When old and new are the same stock object, as
    // after two equal CreateStockObject calls, the delete does no harm: the system keeps its stock
    // objects.
    DeleteObject();
    m_hObject = created;
    return TRUE;
}

BOOL CGdiObject::CreateStockObject(int index) { return Replace(::GetStockObject(index)); }

// ---- pens and brushes ----

CPen::CPen(int style, int width, COLORREF color) {
    if (!CreatePen(style, width, color)) AfxThrowResourceException();
}

CPen::CPen(int style, int width, const LOGBRUSH* brush, int styleCount, const DWORD* styles) {
    if (!CreatePen(style, width, brush, styleCount, styles)) AfxThrowResourceException();
}

CPen* CPen::FromHandle(HPEN h) { return frame::FromHandleTemp<CPen>(h); }

CBrush::CBrush(COLORREF color) {
    if (!CreateSolidBrush(color)) AfxThrowResourceException();
}

CBrush::CBrush(int hatch, COLORREF color) {
    if (!CreateHatchBrush(hatch, color)) AfxThrowResourceException();
}

CBrush::CBrush(CBitmap* bitmap) {
    // A null or empty bitmap throws too, because CreatePatternBrush answers FALSE for it.
    if (!CreatePatternBrush(bitmap)) AfxThrowResourceException();
}

CBrush* CBrush::FromHandle(HBRUSH h) { return frame::FromHandleTemp<CBrush>(h); }

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
    HBITMAP h = bitmap ? static_cast<HBITMAP>(bitmap->GetSafeHandle()) : nullptr;
    return h ? Replace(::CreatePatternBrush(h)) : FALSE;
}

// ---- fonts ----

CFont* CFont::FromHandle(HFONT h) { return frame::FromHandleTemp<CFont>(h); }

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCTSTR faceName) {
    return Replace(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                                 outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}

BOOL CFont::CreatePointFont(int pointSize, LPCTSTR faceName, CDC* dc) {
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = pointSize;
    // At most 31 of the 32 characters are copied; the zeroed structure supplies the terminator. A
    // null face leaves the name empty, and the system chooses by the other fields.
    if (faceName) wcsncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTW* lf, CDC* dc) {
    if (!lf) return FALSE;
    HDC hdc = dc ? dc->m_hAttribDC : nullptr;
    HDC screen = nullptr;
    if (!hdc) hdc = screen = ::GetDC(nullptr);
    // Tenths of a point to device pixels, then to the DC's logical units.
    POINT size = {0, ::MulDiv(::GetDeviceCaps(hdc, LOGPIXELSY), lf->lfHeight, 720)};
    // A DC may have a shifted origin, so the height is the distance between two converted points.
    // At 96 dpi in MM_TEXT, lfHeight 120 (12 points) gives 96 * 120 / 720 = 16 pixels; with the
    // window origin at y = 100 the points become 116 and 100, still 16 apart.
    POINT origin = {0, 0};
    ::DPtoLP(hdc, &size, 1);
    ::DPtoLP(hdc, &origin, 1);
    if (screen) ::ReleaseDC(nullptr, screen);
    // The caller's structure keeps its tenths of a point; only the copy gets logical units.
    LOGFONTW copy = *lf;
    int height = size.y - origin.y;
    // Mapping modes whose y axis points up give a negative distance, so the sign is dropped first.
    // The minus then asks for a character height instead of a cell height: 16 becomes -16.
    copy.lfHeight = -(height < 0 ? -height : height);
    return CreateFontIndirect(&copy);
}

// ---- bitmaps ----

CBitmap* CBitmap::FromHandle(HBITMAP h) { return frame::FromHandleTemp<CBitmap>(h); }

BOOL CBitmap::LoadBitmap(LPCTSTR name) {
    HINSTANCE module = AfxFindResourceHandle(name, RT_BITMAP);
    return Replace(::LoadBitmapW(module, name));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    HDC hdc = dc ? dc->m_hDC : nullptr;
    HDC screen = nullptr;
    if (!hdc) hdc = screen = ::GetDC(nullptr);
    // A memory DC that still has its initial monochrome bitmap yields a monochrome bitmap here;
    // the DC of a window gives the colour format of the display.
    HBITMAP h = ::CreateCompatibleBitmap(hdc, width, height);
    if (screen) ::ReleaseDC(nullptr, screen);
    return Replace(h);
}

CSize CBitmap::GetBitmapDimension() const {
    SIZE s{0, 0};
    ::GetBitmapDimensionEx(static_cast<HBITMAP>(m_hObject), &s);
    return CSize(s);
}

CSize CBitmap::SetBitmapDimension(int width, int height) {
    SIZE s{0, 0};
    ::SetBitmapDimensionEx(static_cast<HBITMAP>(m_hObject), width, height, &s);
    return CSize(s);
}

// ---- regions and palettes ----

CRgn* CRgn::FromHandle(HRGN h) { return frame::FromHandleTemp<CRgn>(h); }

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    // The system writes the result into an existing region, so this one must have been created
    // first, for example as an empty rectangle.
    if (!m_hObject || !a) return ERROR;
    HRGN hb = b ? static_cast<HRGN>(b->m_hObject) : nullptr;
    if (!hb && mode != RGN_COPY) return ERROR;
    return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(a->m_hObject), hb, mode);
}

CPalette* CPalette::FromHandle(HPALETTE h) { return frame::FromHandleTemp<CPalette>(h); }

BOOL CPalette::CreateHalftonePalette(CDC* dc) {
    HDC hdc = dc ? dc->m_hDC : nullptr;
    HDC screen = nullptr;
    if (!hdc) hdc = screen = ::GetDC(nullptr);
    HPALETTE h = ::CreateHalftonePalette(hdc);
    if (screen) ::ReleaseDC(nullptr, screen);
    return Replace(h);
}

int CPalette::GetEntryCount() const {
    // For a palette, GetObject writes just a WORD with the number of entries.
    WORD count = 0;
    if (!m_hObject || !::GetObjectW(m_hObject, sizeof(count), &count)) return 0;
    return count;
}
