/*
 * Gives the Win32 drawing objects typed wrappers over a shared base that holds the handle. The
 * derived classes add no fields: they supply creating members that hand a fresh handle to Replace,
 * casts to their own handle type, and thin calls into the system. A wrapper can start empty and be
 * filled by a member that reports failure with FALSE, or take a foreign handle by Attach and give
 * it up by Detach. Members that query or change an object need a handle to be held already.
 */
#pragma once
// GDI objects: each wrapper owns its handle and deletes it, unless it is a temporary one.
// A Create or Load on a wrapper that already holds a handle replaces (and deletes) the old one.
// The constructors that create throw CResourceException when the system refuses.
#include "frame/Object.h"
#include "frame/Size.h"

class CDC;

class FRAME_API CGdiObject : public CObject {
    DECLARE_DYNCREATE(CGdiObject)
public:
    CGdiObject();
    ~CGdiObject() override;

    // Null means empty. Assigning it directly skips the delete in Replace and the check in Attach,
    // so the old handle would be lost.
    HGDIOBJ m_hObject;
    // Lets a wrapper be passed straight to a GDI function. Ownership stays here, so the result is
    // valid only while the wrapper keeps the handle.
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const;

    static CGdiObject* FromHandle(HGDIOBJ h);  // a temporary wrapper, freed at idle time
    static void DeleteTempMap();
    BOOL Attach(HGDIOBJ h);
    // The caller must delete the returned handle, or attach it elsewhere; this wrapper no longer
    // will.
    HGDIOBJ Detach();
    BOOL DeleteObject();
    // Returns the bytes written, or 0 on failure. A null buffer makes the system return the size
    // needed, which helps with structures of variable length.
    int GetObject(int size, LPVOID buffer) const { return ::GetObjectW(m_hObject, size, buffer); }
    UINT GetObjectType() const { return m_hObject ? ::GetObjectType(m_hObject) : 0; }
    BOOL CreateStockObject(int index);
    // Makes the system map a logical palette afresh when it is next realized; it does nothing to a
    // brush.
    BOOL UnrealizeObject() { return ::UnrealizeObject(m_hObject); }
    // Compares handles, not what they describe: two pens created with equal arguments differ,
    // while two empty wrappers are equal.
    bool operator==(const CGdiObject& other) const { return m_hObject == other.m_hObject; }
    bool operator!=(const CGdiObject& other) const { return m_hObject != other.m_hObject; }

protected:
    // Takes a newly created handle in place of the one held; FALSE when creation failed.
    BOOL Replace(HGDIOBJ created);
};

class FRAME_API CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color);
    CPen(int style, int width, const LOGBRUSH* brush, int styleCount = 0, const DWORD* styles = nullptr);
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN h);

    BOOL CreatePen(int style, int width, COLORREF color) { return Replace(::CreatePen(style, width, color)); }
    // The style combines PS_ flags. A geometric pen takes its width in logical units; a cosmetic
    // one must have width 1 and a solid brush. The style array is for PS_USERSTYLE, and the count
    // must be 0 otherwise.
    BOOL CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount = 0, const DWORD* styles = nullptr) {
        return Replace(::ExtCreatePen(static_cast<DWORD>(style), static_cast<DWORD>(width), brush,
                                      static_cast<DWORD>(styleCount), styles));
    }
    BOOL CreatePenIndirect(LPLOGPEN logPen) { return Replace(::CreatePenIndirect(logPen)); }
    int GetLogPen(LOGPEN* logPen) const { return GetObject(sizeof(LOGPEN), logPen); }
    // The size passed covers the one style entry that EXTLOGPEN declares. For a pen with a longer
    // user style, ask GetObject with a null buffer for the size.
    int GetExtLogPen(EXTLOGPEN* logPen) const { return GetObject(sizeof(EXTLOGPEN), logPen); }
};

class CBitmap;

class FRAME_API CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    // Explicit, so that a colour given where a brush is expected does not silently create a GDI
    // object.
    explicit CBrush(COLORREF color);
    CBrush(int hatch, COLORREF color);
    explicit CBrush(CBitmap* bitmap);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH h);

    BOOL CreateSolidBrush(COLORREF color) { return Replace(::CreateSolidBrush(color)); }
    BOOL CreateHatchBrush(int hatch, COLORREF color) { return Replace(::CreateHatchBrush(hatch, color)); }
    BOOL CreateBrushIndirect(const LOGBRUSH* logBrush) { return Replace(::CreateBrushIndirect(logBrush)); }
    BOOL CreatePatternBrush(CBitmap* bitmap);
    // The DIB is packed: its header, colour table and bits follow each other in one block. The
    // usage, DIB_RGB_COLORS or DIB_PAL_COLORS, tells how to read the colour table.
    BOOL CreateDIBPatternBrush(const void* packedDib, UINT usage) { return Replace(::CreateDIBPatternBrushPt(packedDib, usage)); }
    // The system's brush of a colour index: shared by the system, deleting it does nothing.
    BOOL CreateSysColorBrush(int index) { return Replace(::GetSysColorBrush(index)); }
    int GetLogBrush(LOGBRUSH* logBrush) const { return GetObject(sizeof(LOGBRUSH), logBrush); }
};

class FRAME_API CFont : public CGdiObject {
    DECLARE_DYNCREATE(CFont)
public:
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT h);

    // Here lfHeight goes to the system unchanged, in logical units, unlike in
    // CreatePointFontIndirect.
    BOOL CreateFontIndirect(const LOGFONTW* lf) { return Replace(::CreateFontIndirectW(lf)); }
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, LPCTSTR faceName);
    // Size in tenths of a point, converted with the DC's vertical resolution (the screen's when null).
    BOOL CreatePointFont(int pointSize, LPCTSTR faceName, CDC* dc = nullptr);
    // As CreateFontIndirect, with lfHeight in tenths of a point.
    BOOL CreatePointFontIndirect(const LOGFONTW* lf, CDC* dc = nullptr);
    // The height comes back in logical units, not tenths of a point: a 12 point font made for 96
    // dpi in MM_TEXT reads -16. Passing that to CreatePointFontIndirect would make a font 2 pixels
    // high.
    int GetLogFont(LOGFONTW* lf) const { return GetObject(sizeof(LOGFONTW), lf); }
};

class FRAME_API CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP h);

    // From the first module of the module chain that holds the bitmap.
    BOOL LoadBitmap(LPCTSTR name);
    BOOL LoadBitmap(UINT id) { return LoadBitmap(MAKEINTRESOURCEW(id)); }
    // A null module selects the bitmaps predefined by the system, the OBM_ identifiers.
    BOOL LoadOEMBitmap(UINT id) { return Replace(::LoadBitmapW(nullptr, MAKEINTRESOURCEW(id))); }
    // Each row of bits must be padded to a multiple of two bytes: 20 pixels at 1 bit need 3 bytes
    // and take 4. With null bits the contents are undefined.
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
        return Replace(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
    }
    BOOL CreateBitmapIndirect(LPBITMAP bitmap) { return Replace(::CreateBitmapIndirect(bitmap)); }
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    // Makes an ordinary compatible bitmap, so the system does not discard its contents.
    BOOL CreateDiscardableBitmap(CDC* dc, int width, int height) { return CreateCompatibleBitmap(dc, width, height); }
    int GetBitmap(BITMAP* bitmap) const { return GetObject(sizeof(BITMAP), bitmap); }
    DWORD GetBitmapBits(DWORD count, LPVOID bits) const { return static_cast<DWORD>(::GetBitmapBits(static_cast<HBITMAP>(m_hObject), static_cast<LONG>(count), bits)); }
    DWORD SetBitmapBits(DWORD count, const void* bits) { return static_cast<DWORD>(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), count, bits)); }
    // The size stored by SetBitmapDimension, in tenths of a millimetre and not in pixels; zero by
    // zero when none was stored or the call fails.
    CSize GetBitmapDimension() const;
    // Returns the dimensions stored before. They are a note kept with the bitmap; its pixels do
    // not change.
    CSize SetBitmapDimension(int width, int height);
};

class FRAME_API CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    static CRgn* FromHandle(HRGN h);

    // The right and bottom edges lie outside: a region of 0, 0, 10, 10 contains point (9, 9) but
    // not (10, 10).
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2) { return Replace(::CreateRectRgn(x1, y1, x2, y2)); }
    BOOL CreateRectRgnIndirect(LPCRECT rect) { return Replace(::CreateRectRgnIndirect(rect)); }
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Replace(::CreateEllipticRgn(x1, y1, x2, y2)); }
    BOOL CreateEllipticRgnIndirect(LPCRECT rect) { return Replace(::CreateEllipticRgnIndirect(rect)); }
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode) { return Replace(::CreatePolygonRgn(points, count, fillMode)); }
    // The points of all polygons follow each other in one array; counts has one entry per polygon,
    // telling how many points belong to it.
    BOOL CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int fillMode) {
        return Replace(::CreatePolyPolygonRgn(points, counts, polygons, fillMode));
    }
    BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) {
        return Replace(::CreateRoundRectRgn(x1, y1, x2, y2, cornerWidth, cornerHeight));
    }
    // The count is the size of data in bytes, as GetRegionData reports it. A null xform leaves the
    // coordinates as they are.
    BOOL CreateFromData(const XFORM* xform, int count, const RGNDATA* data) {
        return Replace(::ExtCreateRegion(xform, static_cast<DWORD>(count), data));
    }
    // Reshapes the region already held and keeps its handle, whereas CreateRectRgn would replace
    // it.
    void SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn(static_cast<HRGN>(m_hObject), x1, y1, x2, y2); }
    void SetRectRgn(LPCRECT r) { SetRectRgn(r->left, r->top, r->right, r->bottom); }
    // This region becomes a combined with b (b unused for RGN_COPY); returns the region type.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    int CopyRgn(const CRgn* source) { return CombineRgn(source, nullptr, RGN_COPY); }
    BOOL EqualRgn(const CRgn* other) const { return other && ::EqualRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(other->m_hObject)); }
    int OffsetRgn(int x, int y) { return ::OffsetRgn(static_cast<HRGN>(m_hObject), x, y); }
    int OffsetRgn(POINT p) { return OffsetRgn(p.x, p.y); }
    int GetRgnBox(LPRECT rect) const { return ::GetRgnBox(static_cast<HRGN>(m_hObject), rect); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y); }
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    BOOL RectInRegion(LPCRECT rect) const { return ::RectInRegion(static_cast<HRGN>(m_hObject), rect); }
    // Call it first with null data to get the size in bytes, then with a buffer of that size; the
    // result can be fed to CreateFromData.
    int GetRegionData(LPRGNDATA data, int count) const {
        return static_cast<int>(::GetRegionData(static_cast<HRGN>(m_hObject), static_cast<DWORD>(count), data));
    }
};

class FRAME_API CPalette : public CGdiObject {
    DECLARE_DYNAMIC(CPalette)
public:
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
    static CPalette* FromHandle(HPALETTE h);

    BOOL CreatePalette(const LOGPALETTE* logPalette) { return Replace(::CreatePalette(logPalette)); }
    BOOL CreateHalftonePalette(CDC* dc);
    int GetEntryCount() const;
    UINT GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) const {
        return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), start, count, entries);
    }
    // Returns how many entries were set. If the palette is already realized, the change shows only
    // after it is realized again.
    UINT SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries) {
        return ::SetPaletteEntries(static_cast<HPALETTE>(m_hObject), start, count, entries);
    }
    // Only entries flagged PC_RESERVED change; the others are left alone.
    void AnimatePalette(UINT start, UINT count, const PALETTEENTRY* entries) {
        ::AnimatePalette(static_cast<HPALETTE>(m_hObject), start, count, entries);
    }
    UINT GetNearestPaletteIndex(COLORREF color) const { return ::GetNearestPaletteIndex(static_cast<HPALETTE>(m_hObject), color); }
    // Shrinking keeps the remaining entries as they are; growing adds black ones.
    BOOL ResizePalette(UINT entries) { return ::ResizePalette(static_cast<HPALETTE>(m_hObject), entries); }
};
