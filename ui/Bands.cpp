/*
 * Cuts a rectangle into 255 strips along one axis and fills the non-empty ones with the colour a
 * callback gives for their number.
 */
#include "ui/Bands.h"

CRect BandRect(const CRect& rect, bool vertical, int band) {
    const float step = static_cast<float>(vertical ? rect.Height() : rect.Width()) / 255.0f;
    // Each band ends where the next starts, so no gap shows; with 100 pixels, band 0 is 0..0 and
    // skipped, band 2 is 0..1.
    int from = static_cast<int>(static_cast<float>(band) * step);
    int to = static_cast<int>(static_cast<float>(band + 1) * step);
    if (vertical) return CRect(rect.left, rect.top + from, rect.right, rect.top + to);
    return CRect(rect.left + from, rect.top, rect.left + to, rect.bottom);
}

void FillBands(CDC* dc, const CRect& rect, bool vertical, const std::function<COLORREF(int)>& colorOf) {
    for (int i = 0; i < 255; ++i) {
        CRect band = BandRect(rect, vertical, i);
        if (!band.IsRectEmpty()) dc->FillSolidRect(&band, colorOf(i));
    }
}
