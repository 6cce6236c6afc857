#pragma once
// The banded fill under the skinned gradients: 255 bands across a rectangle, band i from
// trunc(i * step) to trunc((i + 1) * step) with step = extent / 255 in single precision.
#include "frame/Frame.h"
#include <functional>

// Vertical: bands from top to bottom (each the full width); else from left to right.
// colorOf(i) gives the colour of band i; empty bands are skipped.
void FillBands(CDC* dc, const CRect& rect, bool vertical, const std::function<COLORREF(int)>& colorOf);
// The rectangle of band i (for a band painted again over the others).
CRect BandRect(const CRect& rect, bool vertical, int band);
