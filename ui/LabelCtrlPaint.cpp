// The double-buffered paint of CLabelCtrl and its gradient rule.
#include "ui/LabelCtrl.h"
#include "ui/Bands.h"
#include "ui/QuarvButton.h"

namespace {

int Blend(int a, int b, int step) { return static_cast<int>(a + (b - a) * step / 198.0f); }

COLORREF BrushColor(HBRUSH brush) {
    LOGBRUSH lb{};
    if (!brush || !::GetObjectW(brush, sizeof(lb), &lb)) return RGB(0, 0, 0);
    return lb.lbColor;
}

}

// 255 bands from the colour A to the second colour B. When B is the smaller value the first 64
// bands keep A, the blend starts after them and the first pixel row shows B; otherwise the bands
// past 198 are B and the last band shows A again: either way a contrast strip at one edge.
void CLabelCtrl::PaintGradient(CDC* dc, const CRect& rect) const {
    const COLORREF a = m_color, b = m_secondColor;
    const bool vertical = m_gradientMode != GRADIENT_ACROSS;
    const bool bBelow = static_cast<DWORD>(b) < static_cast<DWORD>(a);
    const int offset = bBelow ? 64 : 0;
    FillBands(dc, rect, vertical, [&](int i) -> COLORREF {
        if (bBelow && i < 64) return a;
        if (!bBelow && i > 198) return b;
        int j = i - offset;
        return RGB(Blend(GetRValue(a), GetRValue(b), j), Blend(GetGValue(a), GetGValue(b), j),
                   Blend(GetBValue(a), GetBValue(b), j));
    });
    if (bBelow) {
        dc->FillSolidRect(rect.left, rect.top, rect.Width(), 1, b);
    } else {
        CRect last = BandRect(rect, vertical, 254);
        if (!last.IsRectEmpty()) dc->FillSolidRect(&last, a);
    }
}

UINT CLabelCtrl::TextFormat(const CString& text, CRect& textRect, const CRect& client) const {
    DWORD style = GetStyle();
    UINT format;
    switch (style & 0x1F) {
    case SS_CENTER: format = DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format = DT_RIGHT | DT_WORDBREAK; break;
    case SS_LEFTNOWORDWRAP: format = 0; break;
    default: format = DT_WORDBREAK; break;
    }
    if (text.Find(L'\t') >= 0) format |= DT_EXPANDTABS;
    // Paths and names show their '&' as it is, as a plain static does with SS_NOPREFIX.
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    textRect = client;
    if (style & SS_CENTERIMAGE) {
        if (text.Find(L"\r\n") < 0) {
            format |= DT_SINGLELINE | DT_VCENTER;
        } else {
            textRect.left = 5;
            textRect.top = 7;
        }
    }
    return format;
}

void CLabelCtrl::OnPaint() {
    CPaintDC paint(this);
    DrawTo(&paint);
}

LRESULT CLabelCtrl::OnPrintClient(WPARAM wParam, LPARAM) {
    if (HDC target = reinterpret_cast<HDC>(wParam)) DrawTo(CDC::FromHandle(target));
    return 0;
}

void CLabelCtrl::DrawTo(CDC* target) {
    CDC& paint = *target;
    CRect client;
    GetClientRect(&client);
    CString text;
    GetWindowText(text);

    // Drawn off screen, then copied in one piece; a see-through label draws straight on the
    // parent's background.
    CDC memory;
    CBitmap buffer;
    CDC* dc = &paint;
    HGDIOBJ oldBuffer = nullptr;
    if (!m_transparent && memory.CreateCompatibleDC(&paint) &&
        buffer.CreateCompatibleBitmap(&paint, client.Width(), client.Height())) {
        oldBuffer = memory.SelectObject(buffer.m_hObject);
        dc = &memory;
    }

    int oldMode = dc->SetBkMode(TRANSPARENT);
    COLORREF oldColor = dc->SetTextColor(m_textColor);
    HGDIOBJ oldFont = dc->SelectObject(m_font.m_hObject ? m_font.m_hObject : ::GetStockObject(SYSTEM_FONT));

    if (!m_transparent) {
        if (m_gradientMode == GRADIENT_NONE) ::FillRect(dc->m_hDC, &client, m_bkBrush ? m_bkBrush : m_defaultBrush);
        else PaintGradient(dc, client);
    }
    if (m_blinkMode == BLINK_TEXT && m_blinkPhase == 0) dc->SetTextColor(BrushColor(m_bkBrush));

    CRect textRect;
    UINT format = TextFormat(text, textRect, client);

    if (m_bitmap) {
        BITMAP bm{};
        if (::GetObjectW(m_bitmap, sizeof(bm), &bm))
            CQuarvButton::TransparentBlt(dc->m_hDC, client.right - bm.bmWidth - 10, (client.bottom - bm.bmHeight) / 2,
                                         bm.bmWidth, bm.bmHeight, m_bitmap, 0, 0, m_bitmapTransparent);
    }

    if (m_rotated) {
        UINT oldAlign = dc->SetTextAlign(TA_BASELINE);
        CPoint oldOrigin = dc->SetViewportOrg(client.Width() / 2, client.Height() / 2);
        dc->TextOut(0, 0, text);
        dc->SetViewportOrg(oldOrigin);
        dc->SetTextAlign(oldAlign);
    } else {
        dc->DrawText(text, &textRect, format);
        if (m_text3D) {
            dc->SetTextColor(m_hiliteColor);
            CRect moved = textRect;
            moved.OffsetRect(m_3DKind ? 1 : -1, m_3DKind ? 1 : -1);
            dc->DrawText(text, &moved, format);
        }
    }

    dc->SetBkMode(oldMode);
    dc->SelectObject(oldFont);
    dc->SetTextColor(oldColor);
    if (dc == &memory) {
        paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
        memory.SelectObject(oldBuffer);
    }
}
