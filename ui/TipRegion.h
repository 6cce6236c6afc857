#pragma once
// A rectangle of a parent window and the text its hover tip shows.
#include "frame/Frame.h"

class CTipRegion {
public:
    CTipRegion() : m_rect(0, 0, 1, 1) {}
    CTipRegion(const CRect& rect, const CString& text) : m_rect(rect), m_text(text) {}

    // Strictly inside: a point on the border is outside.
    bool Holds(CPoint point) const {
        return m_rect.left < point.x && point.x < m_rect.right && m_rect.top < point.y && point.y < m_rect.bottom;
    }

    CRect m_rect;
    CString m_text;
};
