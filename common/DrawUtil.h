#pragma once
// Window geometry and the banded gradient shared by the labels, the list header and the panes.
#include "frame/Wnd.h"

class CDC;

// The child's client rectangle in the parent's client coordinates.
void GetChildRect(CWnd* parent, CWnd* child, LPRECT rect);
void GetChildRect(HWND parent, HWND child, LPRECT rect);

struct GRADIENTINFO {
    CRect rect;
    COLORREF color1;
    COLORREF color2;
    BOOL vertical;
};

// Fills the rectangle with 255 bands blended from the first colour to the second; when the
// second colour is the smaller value, the first 64 bands keep the first colour, else the last
// bands reach the second and the bottom line gets the first as a contrast strip.
void DrawGradient(CDC* dc, const GRADIENTINFO& gradient);
void DrawGradient(CDC* dc, const CRect& rect, COLORREF color1, COLORREF color2, BOOL vertical);
