// The drawing steps of CQuarvButton and its two bitmap copies.
#include "ui/QuarvButton.h"
#include "frame/UniqueHandle.h"
#include "ui/Bands.h"

namespace {

// A memory DC and the bitmap selected into it, both released at the end of the scope.
class CMemoryDC {
public:
    // A failed CreateCompatibleDC leaves m_dc null; TransparentBlt and DisabledBlt test Get() for
    // this before they draw.
    explicit CMemoryDC(HDC compatible) : m_dc(::CreateCompatibleDC(compatible)) {}
    ~CMemoryDC() {
        // The DC's first bitmap goes back in before the DC is deleted, which takes the caller's
        // bitmap out of it; that bitmap belongs to the caller and is not deleted here.
        if (m_old) ::SelectObject(m_dc, m_old);
        if (m_dc) ::DeleteDC(m_dc);
    }
    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;
    HDC Get() const { return m_dc; }
    // Keeps just the first object displaced, so after several calls the destructor still puts back
    // the one the DC was created with.
    void Select(HGDIOBJ object) {
        HGDIOBJ old = ::SelectObject(m_dc, object);
        if (!m_old) m_old = old;
    }

private:
    HDC m_dc;
    HGDIOBJ m_old = nullptr;
};

struct GdiObject {
    using Type = HGDIOBJ;
    static Type Empty() noexcept { return nullptr; }
    static bool IsFailure(Type h) noexcept { return h == nullptr; }
    static void Close(Type h) noexcept { ::DeleteObject(h); }
};
using CGdiHandle = CUniqueHandle<GdiObject>;

// A null handle or a failed query gives 0 x 0, which the two blit routines turn down, so such a
// picture is simply not drawn.
CSize BitmapSize(HBITMAP bitmap) {
    BITMAP bm{};
    if (!bitmap || !::GetObjectW(bitmap, sizeof(bm), &bm)) return CSize(0, 0);
    return CSize(bm.bmWidth, bm.bmHeight);
}

// drawCaption measures and draws with the same flags. DT_VCENTER works with DT_SINGLELINE alone;
// wrapped captions are centred vertically by the box that drawCaption computes.
UINT CaptionFormat(CQuarvButton::Text style) {
    switch (style) {
    case CQuarvButton::TEXT_LEFT: return DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    case CQuarvButton::TEXT_CENTER: return DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_CENTER;
    case CQuarvButton::TEXT_WRAP: return DT_WORDBREAK | DT_VCENTER | DT_WORD_ELLIPSIS;
    case CQuarvButton::TEXT_UNDER: return DT_WORDBREAK | DT_VCENTER | DT_WORD_ELLIPSIS | DT_CENTER;
    default: return 0;
    }
}

// A line with a one-pixel pen of the colour; LineTo stops one pixel short of the end point.
void Line(HDC dc, COLORREF color, POINT from, POINT to1, POINT to2) {
    CGdiHandle pen(::CreatePen(PS_SOLID, 1, color));
    frame::SelectGuard keep(dc, pen.Get());
    ::MoveToEx(dc, from.x, from.y, nullptr);
    ::LineTo(dc, to1.x, to1.y);
    ::LineTo(dc, to2.x, to2.y);
}

}

// Asked by both drawBitmap and drawCaption, so the picture and the text shift together by one
// pixel on a press.
bool CQuarvButton::hasPressedOffset(UINT state) const {
    return (state & ODS_SELECTED) && !isGlyphType() && !m_frameless && !m_link && !m_multiPressed;
}

// Draws from back to front. x carries the right edge of what is drawn so far: a 16-pixel picture
// at 5 gives 21, a check glyph after it spans 26 to 40, and a caption that is not centred starts
// at 45. limit is the caption's right bound, or 0 when no caption was drawn, and drawFocus relies
// on both.
void CQuarvButton::DrawItem(LPDRAWITEMSTRUCT dis) {
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect item(dis->rcItem);
    UINT state = dis->itemState;
    // The steps below change the font, text colour and background mode; RestoreDC undoes them for
    // the owner of the DC.
    int saved = dc->SaveDC();
    if (HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))) dc->SelectObject(font);
    // The control redraws a press without erasing first: a see-through face starts from its
    // background every time.
    if (m_bgTransparent) drawTransparent(dc);
    if (!isGlyphType()) drawFrame(dc, item, state);
    int x = drawBitmap(dc, item, state);
    if (isGlyphType()) x = drawRadioCheckFrame(dc, item, state, x);
    if (!m_bgTransparent) drawDropDown(dc, item, state);
    int limit = drawCaption(dc, item, state, x);
    if (!m_bgTransparent) {
        drawFocus(dc, item, state, x, limit);
        drawDefaultBorder(dc, item, state);
    }
    dc->RestoreDC(saved);
}

void CQuarvButton::drawFrame(CDC* dc, const CRect& item, UINT state) {
    if (m_frameless || m_link) return;
    if (m_hot && !m_checked) {
        drawHotButtonFrame(dc, item, state);
        return;
    }
    UINT frame = DFCS_BUTTONPUSH;
    if (m_checked) frame |= DFCS_CHECKED;
    if (state & ODS_DISABLED) frame |= DFCS_INACTIVE;
    // Tested after the hot branch, so a see-through hot button can still show its edge, while
    // other see-through buttons get no frame.
    if (m_bgTransparent) return;
    CRect r = item;
    dc->DrawFrameControl(&r, DFC_BUTTON, frame);
    if (m_gradient) {
        // Stops one pixel short at the right and bottom so the frame's edge there stays visible:
        // for an item of 100 x 25 the fill covers columns 0 to 98 and rows 0 to 23.
        CRect fill(item.left, item.top, item.right - 1, item.bottom - 1);
        if (m_mouseInside) drawGradientRect(dc, fill, m_hoverGradientStart, m_hoverGradientEnd, true);
        else drawGradientRect(dc, fill, m_gradientStart, m_gradientEnd, true);
    }
    if (m_split && m_multiPressed) drawMultiDropDownRegion(dc, item);
}

void CQuarvButton::drawHotButtonFrame(CDC* dc, const CRect& item, UINT state) {
    if (m_gradient) {
        // drawFrame sends hot buttons here, so m_hot is cleared for the nested call; otherwise the
        // two would call each other without end. It was true on entry, so setting it again
        // restores it.
        m_hot = false;
        drawFrame(dc, item, state);
        m_hot = true;
        return;
    }
    if (!m_mouseInside) return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) client = item;
    if (!m_bgTransparent) dc->FillSolidRect(&client, ::GetSysColor(m_checked ? COLOR_3DLIGHT : COLOR_BTNFACE));
    COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);
    if (state & ODS_SELECTED) dc->Draw3dRect(&client, shadow, light);
    else dc->Draw3dRect(&client, light, shadow);
    if (m_split && m_multiPressed) drawMultiDropDownRegion(dc, item);
}

void CQuarvButton::drawMultiDropDownRegion(CDC* dc, const CRect& item) {
    if (!m_split || !m_multiPressed) return;
    CRect part(item.right - 14, item.top, item.right, item.bottom - 1);
    dc->DrawFrameControl(&part, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_CHECKED);
}

// Returns the x where the next step may start: the picture's right edge, or 0 when there is no
// picture or the caption goes under it.
int CQuarvButton::drawBitmap(CDC* dc, const CRect& item, UINT state) {
    if (!m_bitmapId && !m_hBitmap) return 0;
    HBITMAP face = m_hBitmap;
    CBitmap loaded;  // a picture that did not load before is tried again for this paint only
    // loaded owns this bitmap and deletes it on return, so face must not be stored beyond this
    // call.
    if (!face && loaded.LoadBitmap(static_cast<UINT>(m_bitmapId))) face = static_cast<HBITMAP>(loaded.m_hObject);
    if (!face) return 0;
    CSize size = BitmapSize(face);
    // Centred when the picture stands alone or has its caption below, e.g. 16 pixels in an item
    // from 0 to 100 start at 42; otherwise 5 pixels from the left edge.
    int left = (!m_caption && !isGlyphType()) || m_captionUnder ? (item.right - size.cx) / 2 : item.left + 5;
    int top = m_captionUnder ? 5 : (item.bottom - size.cy) / 2;
    int drawX = left, drawY = top;
    // The shift goes into drawX and drawY, not left: the returned edge stays unshifted because
    // drawCaption adds its own pixel, and text beside the picture would otherwise move by two.
    if (hasPressedOffset(state)) {
        ++drawX;
        ++drawY;
    }
    if (!(state & ODS_DISABLED))
        TransparentBlt(dc->m_hDC, drawX, drawY, size.cx, size.cy, face, 0, 0, m_transparentColor);
    else if (m_hDisabledBitmap)
        TransparentBlt(dc->m_hDC, drawX, drawY, size.cx, size.cy, m_hDisabledBitmap, 0, 0, m_transparentColor);
    else
        DisabledBlt(dc->m_hDC, drawX, drawY, size.cx, size.cy, face, 0, 0);
    return m_captionUnder ? 0 : left + size.cx;
}

int CQuarvButton::drawRadioCheckFrame(CDC* dc, const CRect& item, UINT state, int x) {
    int left = x > 0 ? x + 5 : x;
    // A third of the spare height goes above the 14-pixel glyph: 3 pixels in a 23-pixel item.
    int top = item.top + (item.Height() - 14) / 3;
    CRect glyph(left, top, left + 14, top + 14);
    UINT frame = m_type == TYPE_CHECK ? DFCS_BUTTONCHECK : DFCS_BUTTONRADIO;
    if (m_checked) frame |= DFCS_CHECKED;
    if (state & ODS_SELECTED) frame |= DFCS_PUSHED;
    if (state & ODS_DISABLED) frame |= DFCS_INACTIVE;
    dc->DrawFrameControl(&glyph, DFC_BUTTON, frame);
    return glyph.right;
}

void CQuarvButton::drawDropDown(CDC* dc, const CRect& item, UINT state) {
    if (!m_dropDown && !m_split) return;
    int color = m_link ? COLOR_HOTLIGHT : (state & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT;
    CGdiHandle pen(::CreatePen(PS_INSIDEFRAME, 1, ::GetSysColor(color)));
    {
        frame::SelectGuard keep(dc->m_hDC, pen.Get());
        int d = ((state & ODS_SELECTED) || m_multiPressed) ? 1 : 0;
        drawDropDownIndicator(dc, item.right + d - 10, item.bottom + d - 8, 5, 3);
    }
    if (m_split && !m_multiPressed) {
        CRect separator(item.right - 15, item.top + 3, item.right - 13, item.bottom - 3);
        dc->DrawEdge(&separator, BDR_SUNKENOUTER, BF_RECT);
    }
}

void CQuarvButton::drawDropDownIndicator(CDC* dc, int x, int y, int width, int rows) {
    // LineTo leaves out its end point and row i starts i pixels in, so width 5 and 3 rows give
    // lines of 5, 3 and 1 pixels: a triangle pointing down.
    for (int i = 0; i < rows; ++i) {
        if (width - i < 0) break;
        dc->MoveTo(x + i, y + i);
        dc->LineTo(x + width - i, y + i);
    }
}

int CQuarvButton::drawCaption(CDC* dc, const CRect& item, UINT state, int x) {
    if (!m_caption) return 0;
    if (!m_captionCentred) x += 5;
    int limit = item.right;
    if (m_dropDown) limit -= 6;
    if (m_split) limit -= 12;
    int room = limit - x;
    // Returning 0 here also suppresses the focus rectangle, since drawFocus takes it as no caption
    // drawn.
    if (room < 1) return 0;
    CString text;
    GetWindowText(text);
    UINT format = CaptionFormat(m_textStyle);
    CRect measure = item;
    dc->DrawText(text, &measure, format | DT_CALCRECT);
    int h = measure.Height(), w = measure.Width();
    CRect caption;
    if (m_captionUnder) {
        caption = item;
        caption.top = item.bottom - h - 5;
        caption.bottom = caption.top + h;
    } else {
        caption.SetRect(x, 0, limit, 0);
        // Text of 40 in a room of 100 loses 30 on each side; text wider than the room keeps the
        // whole room.
        if (m_captionCentred && w < room) caption.DeflateRect((room - w) / 2, 0);
        caption.top = (item.Height() - h) / 2;
        caption.bottom = caption.top + h;
    }
    if (hasPressedOffset(state)) caption.OffsetRect(1, 1);
    dc->SetBkMode(TRANSPARENT);
    COLORREF color = m_link ? RGB(0, 0, 224) : m_textColor;
    if (state & ODS_DISABLED) color = ::GetSysColor(COLOR_GRAYTEXT);
    dc->SetTextColor(color);
    CFont underlined;
    HGDIOBJ oldFont = nullptr;
    if (m_link) {
        // Copies the font selected in the DC and changes the underline alone, so face and size
        // stay the same. If the new font cannot be made, the link is drawn in the plain one.
        LOGFONTW lf{};
        ::GetObjectW(::GetCurrentObject(dc->m_hDC, OBJ_FONT), sizeof(lf), &lf);
        lf.lfUnderline = TRUE;
        if (underlined.CreateFontIndirect(&lf)) oldFont = dc->SelectObject(underlined.m_hObject);
    }
    dc->DrawTextEx(text, &caption, format, nullptr);
    // The font must leave the DC before underlined goes out of scope and deletes it.
    if (oldFont) dc->SelectObject(oldFont);
    return limit;
}

void CQuarvButton::drawFocus(CDC* dc, const CRect& item, UINT state, int x, int limit) {
    if (m_frameless || m_hot || m_focusStyle == FOCUS_NONE || !(state & ODS_FOCUS)) return;
    // The cue marks the caption: a button that draws none shows no rectangle of its own.
    if (limit <= 0) return;
    CRect focus(x + 4, item.top + 4, limit - 4, item.bottom - 4);
    if (focus.IsRectEmpty()) return;
    dc->DrawFocusRect(&focus);
}

void CQuarvButton::drawDefaultBorder(CDC* dc, const CRect& item, UINT state) {
    if (m_type != TYPE_PUSH && m_type != TYPE_DROPDOWN && m_type != TYPE_SPLIT) return;
    if (m_focusStyle != FOCUS_DEFAULT || !(state & ODS_FOCUS) || !m_defaultButton) return;
    COLORREF dark = ::GetSysColor(COLOR_3DDKSHADOW);
    CBrush darkBrush(dark);
    const CRect& r = item;
    if (state & ODS_SELECTED) {
        // Moved up and left by one, the frame's right and bottom sides fall just inside the item's
        // own frame and double it there; the top and left sides lie outside the item.
        CRect moved(r.left - 1, r.top - 1, r.right - 1, r.bottom - 1);
        dc->FrameRect(&moved, &darkBrush);
    } else {
        // For an item of 100 x 25 this runs down column 98 and back along row 23, next to the
        // outer frame. The highlight then follows the top and left inner edges, and the shadow
        // lies one pixel further in, at column 97 and row 22.
        Line(dc->m_hDC, dark, {r.right - 2, r.top + 1}, {r.right - 2, r.bottom - 2}, {r.left, r.bottom - 2});
        Line(dc->m_hDC, ::GetSysColor(COLOR_BTNHIGHLIGHT), {r.right - 3, r.top + 1}, {r.left + 1, r.top + 1},
             {r.left + 1, r.bottom - 2});
        Line(dc->m_hDC, ::GetSysColor(COLOR_BTNSHADOW), {r.right - 3, r.top + 2}, {r.right - 3, r.bottom - 3},
             {r.left + 1, r.bottom - 3});
    }
    dc->FrameRect(&r, &darkBrush);
}

void CQuarvButton::drawTransparent(CDC* dc) {
    if (!m_bgTransparent) return;
    CRect client;
    GetClientRect(&client);
    CWnd* parent = GetParent();
    // The parent's picture is taken on the first paint and reused while m_background holds it;
    // later changes in the parent do not show until it is dropped.
    if (!m_background.m_hObject && parent) {
        // The parent paints the spot once with the button out of the way.
        CRect spot;
        GetWindowRect(&spot);
        parent->ScreenToClient(&spot);
        // Hidden, the button does not cover the spot, and RDW_UPDATENOW finishes the parent's
        // painting before the pixels are copied below.
        ShowWindow(SW_HIDE);
        parent->RedrawWindow(&spot, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        CClientDC parentDC(parent);
        if (m_background.CreateCompatibleBitmap(&parentDC, spot.Width(), spot.Height())) {
            CMemoryDC copy(parentDC.m_hDC);
            copy.Select(m_background.m_hObject);
            ::BitBlt(copy.Get(), 0, 0, spot.Width(), spot.Height(), parentDC.m_hDC, spot.left, spot.top, SRCCOPY);
        }
        ShowWindow(SW_SHOW);
    }
    if (!m_background.m_hObject) return;
    CMemoryDC source(dc->m_hDC);
    source.Select(m_background.m_hObject);
    ::BitBlt(dc->m_hDC, 0, 0, client.Width(), client.Height(), source.Get(), 0, 0, SRCCOPY);
}

// ---- fills and copies ----

void CQuarvButton::drawGradientRect(CDC* dc, CRect rect, COLORREF start, COLORREF end, bool vertical) {
    if (!dc || rect.IsRectEmpty()) return;
    if (m_dllGradientFillFunc) {
        TRIVERTEX v[2] = {};
        v[0].x = rect.left;
        v[0].y = rect.top;
        // COLOR16 channels hold the 8-bit value in the high byte: 0x80 becomes 0x8000.
        v[0].Red = static_cast<COLOR16>(GetRValue(start) << 8);
        v[0].Green = static_cast<COLOR16>(GetGValue(start) << 8);
        v[0].Blue = static_cast<COLOR16>(GetBValue(start) << 8);
        v[1].x = rect.right;
        v[1].y = rect.bottom;
        v[1].Red = static_cast<COLOR16>(GetRValue(end) << 8);
        v[1].Green = static_cast<COLOR16>(GetGValue(end) << 8);
        v[1].Blue = static_cast<COLOR16>(GetBValue(end) << 8);
        GRADIENT_RECT mesh = {0, 1};
        m_dllGradientFillFunc(dc->m_hDC, v, 2, &mesh, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
        return;
    }
    // Gives from at i = 0 and to at i = 255; 100 to 200 at i = 51 is 120.
    auto blend = [](int from, int to, int i) { return static_cast<int>(from + (to - from) * i / 255.0f); };
    FillBands(dc, rect, vertical, [&](int i) {
        return RGB(blend(GetRValue(start), GetRValue(end), i), blend(GetGValue(start), GetGValue(end), i),
                   blend(GetBValue(start), GetBValue(end), i));
    });
}

void CQuarvButton::TransparentBlt(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, int srcX, int srcY,
                                  COLORREF transparent, HPALETTE palette) {
    if (!dc || !bitmap || width <= 0 || height <= 0) return;
    CMemoryDC picture(dc), mask(dc), image(dc);
    CGdiHandle imageBitmap(::CreateCompatibleBitmap(dc, width, height));
    CGdiHandle maskBitmap(::CreateBitmap(width, height, 1, 1, nullptr));
    if (!picture.Get() || !mask.Get() || !image.Get() || !imageBitmap || !maskBitmap) return;
    // GDI allows a bitmap in one DC at a time, so it must not be selected elsewhere at this point.
    picture.Select(bitmap);
    image.Select(imageBitmap.Get());
    HPALETTE oldPalette = nullptr;
    if (palette && (::GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE)) {
        oldPalette = ::SelectPalette(dc, palette, FALSE);
        ::RealizePalette(dc);
        ::SelectPalette(image.Get(), palette, FALSE);
    }
    ::BitBlt(image.Get(), 0, 0, width, height, picture.Get(), srcX, srcY, SRCCOPY);
    // White in the mask where the picture has the transparent colour.
    mask.Select(maskBitmap.Get());
    ::SetBkColor(image.Get(), transparent);
    ::BitBlt(mask.Get(), 0, 0, width, height, image.Get(), 0, 0, SRCCOPY);
    // The transparent pixels of the image become black.
    ::SetBkColor(image.Get(), RGB(0, 0, 0));
    ::SetTextColor(image.Get(), RGB(255, 255, 255));
    ::BitBlt(image.Get(), 0, 0, width, height, mask.Get(), 0, 0, SRCAND);
    // Black holes in the target where the picture goes, then the picture into them.
    COLORREF oldBk = ::SetBkColor(dc, RGB(255, 255, 255));
    // In a copy from a monochrome bitmap, 1 bits take the background colour and 0 bits the text
    // colour. Under AND, white leaves the target's pixel as it is and black clears it for the
    // picture to be ORed in.
    COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
    ::BitBlt(dc, x, y, width, height, mask.Get(), 0, 0, SRCAND);
    ::BitBlt(dc, x, y, width, height, image.Get(), 0, 0, SRCPAINT);
    ::SetBkColor(dc, oldBk);
    ::SetTextColor(dc, oldText);
    if (oldPalette) ::SelectPalette(dc, oldPalette, FALSE);
}

void CQuarvButton::DisabledBlt(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, int srcX, int srcY) {
    if (!dc || !bitmap || width <= 0 || height <= 0) return;
    CMemoryDC picture(dc), shape(dc);
    CGdiHandle shapeBitmap(::CreateBitmap(width, height, 1, 1, nullptr));
    if (!picture.Get() || !shape.Get() || !shapeBitmap) return;
    picture.Select(bitmap);
    shape.Select(shapeBitmap.Get());
    // White where the picture is white (the source's background colour), black elsewhere ...
    ::SetBkColor(picture.Get(), RGB(255, 255, 255));
    ::BitBlt(shape.Get(), 0, 0, width, height, picture.Get(), srcX, srcY, SRCCOPY);
    // ... ANDed on as white and RGB(208,208,208).
    COLORREF oldBk = ::SetBkColor(dc, RGB(255, 255, 255));
    // The picture's shape darkens the target rather than replacing it: a channel of 240 ANDed with
    // 208 gives 208, while the white parts leave it at 240.
    COLORREF oldText = ::SetTextColor(dc, RGB(208, 208, 208));
    ::BitBlt(dc, x, y, width, height, shape.Get(), 0, 0, SRCAND);
    ::SetBkColor(dc, oldBk);
    ::SetTextColor(dc, oldText);
}
