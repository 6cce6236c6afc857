/*
 * Wraps GDI device contexts: CDC forwards to GDI through a pair of handles, and three derived
 * classes tie a DC's life to a window and a scope. The inline members add little beyond unwrapping
 * objects and rectangles, and results are GDI's own, so failure shows as FALSE, zero or the
 * function's error value. Setters and drawing go to m_hDC, while most getters and coordinate
 * conversions read m_hAttribDC. Objects selected into a DC stay owned by the caller and must
 * outlive their selection, which SelectGuard helps to ensure.
 */
#pragma once
// Device contexts. CPaintDC, CClientDC and CWindowDC release what they acquired; a CDC made with
// CreateCompatibleDC or CreateDC deletes its DC. SelectObject returns the object it displaced as a
// temporary wrapper (freed at idle time), or frame::SelectGuard puts it back at the end of a scope.
#include "frame/Wnd.h"
#include "frame/GdiObject.h"

// Owns the DC it holds: the destructor deletes it unless Detach was called first. Attach therefore
// hands ownership over, and a DC that must be released in another way has to be detached before
// the object ends.
class FRAME_API CDC : public CObject {
    DECLARE_DYNCREATE(CDC)
public:
    CDC();
    ~CDC() override;

    // Receives output and changes of state; null while nothing is attached.
    HDC m_hDC;
    // Answers queries. Attach sets it to the same handle as m_hDC; code that makes the two differ
    // will see setters and getters act on different DCs.
    HDC m_hAttribDC;
    // Starts FALSE and is only read by CDC's own members, so code that prints must set it.
    BOOL m_bPrinting;
    // Lets a CDC go straight to GDI functions. It gives no ownership away, so do not delete the
    // result.
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const;
    BOOL IsPrinting() const { return m_bPrinting; }
    // A memory DC belongs to no window, so the lookup starts from a null HWND.
    CWnd* GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

    static CDC* FromHandle(HDC hDC);  // a temporary wrapper, freed at idle time
    static void DeleteTempMap();
    // FALSE for a null handle or when a DC is already held; the caller then still owns the handle.
    BOOL Attach(HDC hDC);
    // Passes the handle back to the caller, who must release it from then on.
    HDC Detach();
    BOOL DeleteDC();
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const DEVMODEW* init);
    // An information context answers queries about a device but cannot be drawn on.
    BOOL CreateIC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const DEVMODEW* init);
    int SaveDC() { return ::SaveDC(m_hDC); }
    // A positive value is one returned by SaveDC; a negative one counts back, so -1 restores the
    // latest save. States saved after the restored one are dropped.
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hAttribDC, index); }

    // Selection.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    // Null after selecting a region, since no object is displaced; use the CRgn overload to get
    // the region type.
    CGdiObject* SelectObject(CGdiObject* object);
    int SelectObject(CRgn* region);  // the region type, as for a clip region
    // Returns the raw displaced handle and makes no wrapper. For a region the value is a region
    // type and not a handle.
    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    CGdiObject* SelectStockObject(int index);
    // Palettes need their own call because GDI's SelectObject does not accept them. Follow it with
    // RealizePalette for the colours to take effect.
    CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;
    CPalette* GetCurrentPalette() const;

    // Colours and modes.
    COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
    // Reads the attribute DC, so it reflects SetTextColor only while both handles name the same
    // DC.
    COLORREF GetTextColor() const { return ::GetTextColor(m_hAttribDC); }
    COLORREF SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hAttribDC); }
    int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
    int GetROP2() const { return ::GetROP2(m_hAttribDC); }
    int SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
    int GetPolyFillMode() const { return ::GetPolyFillMode(m_hAttribDC); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int GetStretchBltMode() const { return ::GetStretchBltMode(m_hAttribDC); }
    COLORREF GetNearestColor(COLORREF color) const { return ::GetNearestColor(m_hAttribDC, color); }

    // Coordinates.
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    int GetMapMode() const { return ::GetMapMode(m_hAttribDC); }
    CPoint SetViewportOrg(int x, int y);
    // The POINT and SIZE overloads of these setters just unpack their argument and return the
    // previous value in the same way.
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const;
    // Extents take effect only in MM_ISOTROPIC and MM_ANISOTROPIC; the other map modes fix the
    // scale. In MM_ISOTROPIC set the window extent before this one.
    CSize SetViewportExt(int cx, int cy);
    CSize SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
    CSize GetViewportExt() const;
    // The logical point that maps to the viewport origin. In MM_TEXT a window origin of (0, 100)
    // moves the drawing up by 100 pixels, the opposite sense to SetViewportOrg.
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint OffsetWindowOrg(int dx, int dy);
    CPoint GetWindowOrg() const;
    CSize SetWindowExt(int cx, int cy);
    CSize SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
    CSize GetWindowExt() const;
    void LPtoDP(LPPOINT points, int count = 1) const { ::LPtoDP(m_hAttribDC, points, count); }
    // A RECT is laid out as two POINTs, (left, top) and (right, bottom), so both corners convert
    // in one call.
    void LPtoDP(LPRECT rect) const { ::LPtoDP(m_hAttribDC, reinterpret_cast<LPPOINT>(rect), 2); }
    // Converts an extent and not a position, so the origins do not affect it.
    void LPtoDP(LPSIZE size) const;
    void DPtoLP(LPPOINT points, int count = 1) const { ::DPtoLP(m_hAttribDC, points, count); }
    void DPtoLP(LPRECT rect) const { ::DPtoLP(m_hAttribDC, reinterpret_cast<LPPOINT>(rect), 2); }
    void DPtoLP(LPSIZE size) const;

    // Clipping.
    int GetClipBox(LPRECT rect) const { return ::GetClipBox(m_hDC, rect); }
    // The region is copied, so it may be deleted afterwards. A null region removes the clipping.
    int SelectClipRgn(CRgn* region) { return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(region->m_hObject) : nullptr); }
    // Combines with the current clip region by mode; a null region is accepted only with RGN_COPY.
    int SelectClipRgn(CRgn* region, int mode) { return ::ExtSelectClipRgn(m_hDC, region ? static_cast<HRGN>(region->m_hObject) : nullptr, mode); }
    // Clip rectangles are in logical units, whereas the regions given to SelectClipRgn are in
    // device units.
    int ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
    int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
    int IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
    int IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
    int OffsetClipRgn(int x, int y) { return ::OffsetClipRgn(m_hDC, x, y); }
    BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
    BOOL PtVisible(POINT p) const { return PtVisible(p.x, p.y); }
    // True if any part of the rectangle lies inside the clip region, so it can be used to skip
    // needless drawing.
    BOOL RectVisible(LPCRECT rect) const { return ::RectVisible(m_hDC, rect); }

    // Lines and shapes (current pen and brush).
    CPoint MoveTo(int x, int y);
    // Returns the previous position, which allows it to be put back later.
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    // Draws up to but not including the end point, then makes that point the current position.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const;
    // Neither uses nor moves the current position, unlike LineTo.
    BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
    // The count must be three per curve plus one for the start: two joined curves take 7 points.
    BOOL PolyBezier(const POINT* points, int count) { return ::PolyBezier(m_hDC, points, static_cast<DWORD>(count)); }
    // The first four values bound the ellipse. The last two points need not lie on it: lines from
    // the centre through them fix where the arc starts and ends.
    BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) { return ::Arc(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4); }
    BOOL Arc(LPCRECT r, POINT start, POINT end) { return Arc(r->left, r->top, r->right, r->bottom, start.x, start.y, end.x, end.y); }
    // In the default graphics mode the right and bottom edges are left out: (0, 0, 10, 10) covers
    // pixels 0 to 9 each way.
    BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
    BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) { return ::RoundRect(m_hDC, x1, y1, x2, y2, cornerWidth, cornerHeight); }
    BOOL RoundRect(LPCRECT r, POINT corner) { return RoundRect(r->left, r->top, r->right, r->bottom, corner.x, corner.y); }
    BOOL Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
    BOOL Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
    BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) { return ::Pie(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4); }
    // Closes the figure from the last point back to the first, so the first need not be repeated.
    BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
    // The points of all polygons follow one another in one array, and counts says how many belong
    // to each. Counts of 3 and 4 use 7 points.
    BOOL PolyPolygon(const POINT* points, const INT* counts, int polygons) { return ::PolyPolygon(m_hDC, points, counts, polygons); }

    // Fills and frames.
    void FillRect(LPCRECT rect, CBrush* brush) { ::FillRect(m_hDC, rect, brush ? static_cast<HBRUSH>(brush->m_hObject) : nullptr); }
    // Draws the border with a brush, one logical unit wide, and leaves the inside alone.
    void FrameRect(LPCRECT rect, CBrush* brush) { ::FrameRect(m_hDC, rect, brush ? static_cast<HBRUSH>(brush->m_hObject) : nullptr); }
    // Doing it twice restores the original pixels.
    void InvertRect(LPCRECT rect) { ::InvertRect(m_hDC, rect); }
    // A rectangle of one colour; the DC's background colour is left as it was.
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    // A one-pixel frame: top and left in the first colour, bottom and right in the second.
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    // The rectangle is not const because BF_ADJUST shrinks it to the area inside the edge.
    BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rect, edge, flags); }
    BOOL DrawFrameControl(LPRECT rect, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, rect, type, state); }
    // Drawn by XOR, so a second call with the same rectangle erases it.
    void DrawFocusRect(LPCRECT rect) { ::DrawFocusRect(m_hDC, rect); }
    BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
    BOOL DrawIcon(POINT p, HICON icon) { return DrawIcon(p.x, p.y, icon); }
    BOOL FillRgn(CRgn* region, CBrush* brush);
    BOOL FrameRgn(CRgn* region, CBrush* brush, int width, int height);
    // A null region gives FALSE without calling GDI. The fill uses the DC's current brush.
    BOOL PaintRgn(CRgn* region) { return region && ::PaintRgn(m_hDC, static_cast<HRGN>(region->m_hObject)); }
    BOOL InvertRgn(CRgn* region) { return region && ::InvertRgn(m_hDC, static_cast<HRGN>(region->m_hObject)); }
    // Shaded rectangles and triangles (msimg32).
    BOOL GradientFill(TRIVERTEX* vertices, ULONG count, void* mesh, ULONG meshCount, DWORD mode) {
        // The mode decides how mesh is read: GRADIENT_RECT for the two rectangle modes,
        // GRADIENT_TRIANGLE for triangles. Its entries are indexes into vertices.
        return ::GradientFill(m_hDC, vertices, count, mesh, meshCount, mode);
    }

    // Pixels and bitmap copies.
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }
    // Returns the colour really set, which may differ from the one asked for if the device cannot
    // show it.
    COLORREF SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }
    COLORREF SetPixel(POINT p, COLORREF color) { return SetPixel(p.x, p.y, color); }
    // Returns only success or failure, which spares the work of reporting the colour set.
    BOOL SetPixelV(int x, int y, COLORREF color) { return ::SetPixelV(m_hDC, x, y, color); }
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop) { return ::PatBlt(m_hDC, x, y, width, height, rop); }
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop) {
        // A null source is meant for raster operations that use none, such as BLACKNESS or
        // PATCOPY.
        return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, xSrc, ySrc, rop);
    }
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth, int srcHeight, DWORD rop) {
        return ::StretchBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, xSrc, ySrc, srcWidth, srcHeight, rop);
    }
    BOOL TransparentBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth, int srcHeight, UINT transparent) {
        // Pixels of the colour transparent are skipped. There is no sourceless form, so a null
        // source returns FALSE.
        return source && ::TransparentBlt(m_hDC, x, y, width, height, source->m_hDC, xSrc, ySrc, srcWidth, srcHeight, transparent);
    }
    BOOL AlphaBlend(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth, int srcHeight, BLENDFUNCTION blend) {
        // With AC_SRC_ALPHA in the blend, the source's colour values must already be multiplied by
        // their alpha.
        return source && ::AlphaBlend(m_hDC, x, y, width, height, source->m_hDC, xSrc, ySrc, srcWidth, srcHeight, blend);
    }

    // Text (current font, colours and alignment).
    BOOL TextOut(int x, int y, LPCTSTR text, int count) { return ::TextOutW(m_hDC, x, y, text, count); }
    // Passes the stored length, so characters after an embedded null are drawn too.
    BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text.GetString(), text.GetLength()); }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCTSTR text, UINT count, const INT* dx = nullptr) {
        // When dx is given it holds the advance of each character, one entry per character unless
        // ETO_PDY is set.
        return ::ExtTextOutW(m_hDC, x, y, options, rect, text, count, dx);
    }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, const INT* dx = nullptr) {
        return ExtTextOut(x, y, options, rect, text.GetString(), static_cast<UINT>(text.GetLength()), dx);
    }
    // A count of -1 means null-terminated text. With DT_CALCRECT nothing is drawn and rect is
    // resized to fit.
    int DrawText(LPCTSTR text, int count, LPRECT rect, UINT format) { return ::DrawTextW(m_hDC, text, count, rect, format); }
    int DrawText(const CString& text, LPRECT rect, UINT format) { return DrawText(text.GetString(), text.GetLength(), rect, format); }
    // DT_MODIFYSTRING may write into the text: the buffer needs room for four more characters.
    int DrawTextEx(LPTSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params) {
        return ::DrawTextExW(m_hDC, text, count, rect, format, params);
    }
    // Works on a padded copy, so an ellipsis written by DT_MODIFYSTRING does not reach the
    // caller's string.
    int DrawTextEx(const CString& text, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params);
    CSize GetTextExtent(LPCTSTR text, int count) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text.GetString(), text.GetLength()); }
    // Differs from GetTextExtent only when the two handles differ, as it measures with the font
    // selected in m_hDC.
    CSize GetOutputTextExtent(LPCTSTR text, int count) const;
    CSize GetOutputTextExtent(const CString& text) const { return GetOutputTextExtent(text.GetString(), text.GetLength()); }
    BOOL GetTextMetrics(LPTEXTMETRICW metrics) const { return ::GetTextMetricsW(m_hAttribDC, metrics); }
    int GetTextFace(CString& face) const;
    // The range includes last, so widths needs last - first + 1 entries: 'a' to 'z' takes 26.
    BOOL GetCharWidth(UINT first, UINT last, LPINT widths) const { return ::GetCharWidth32W(m_hAttribDC, first, last, widths); }
    // With TA_UPDATECP, text output ignores its x and y and starts at the current position.
    UINT SetTextAlign(UINT flags) { return ::SetTextAlign(m_hDC, flags); }
    UINT GetTextAlign() const { return ::GetTextAlign(m_hAttribDC); }
    int SetTextCharacterExtra(int extra) { return ::SetTextCharacterExtra(m_hDC, extra); }
    int GetTextCharacterExtra() const { return ::GetTextCharacterExtra(m_hAttribDC); }
};

// For use while handling WM_PAINT: BeginPaint and EndPaint are paired by the object's life, so
// make just one per message.
class FRAME_API CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    // Filled by BeginPaint; rcPaint gives the area that needs drawing.
    PAINTSTRUCT m_ps;
protected:
    // Kept because EndPaint needs the same window that BeginPaint was given.
    HWND m_hWnd;
};

// Draws in the client area outside WM_PAINT. The DC is borrowed and goes back when the object
// ends, so keep it in a short scope.
class FRAME_API CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;
protected:
    HWND m_hWnd;
};

// Like CClientDC, but it also reaches the title bar and borders.
class FRAME_API CWindowDC : public CDC {
    DECLARE_DYNAMIC(CWindowDC)
public:
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;
protected:
    HWND m_hWnd;
};

namespace frame {

// Selects an object for the life of a scope and puts the displaced one back at its end.
// Not for regions: selecting a region sets the clip region and displaces nothing.
class FRAME_API SelectGuard {
public:
    // Declare the guard after both the DC and the object, so that it is destroyed first and the
    // object is no longer selected when it is deleted.
    SelectGuard(HDC dc, HGDIOBJ object);
    SelectGuard(CDC* dc, CGdiObject* object);
    ~SelectGuard() { Restore(); }
    // A copy would put the displaced object back a second time, perhaps after something else had
    // been selected.
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;

    // Null when nothing was selected, or after Restore.
    HGDIOBJ Old() const { return m_old; }
    // Puts the displaced object back now; the guard then does nothing more.
    void Restore();

private:
    // A borrowed handle; the guard does not keep the DC alive.
    HDC m_dc;
    HGDIOBJ m_old;
};

}
