/*
 * Gives POINT constructors and by-value arithmetic. It adds no data or virtual functions, so the
 * layout stays that of POINT, which CRect relies on when it views its corners as CPoint.
 */
#pragma once
#include "frame/FrameApi.h"

class CSize;

class CPoint : public tagPOINT {
public:
    CPoint() { x = 0; y = 0; }
    CPoint(int ix, int iy) { x = ix; y = iy; }
    CPoint(POINT p) { x = p.x; y = p.y; }
    /* The casts to short keep the sign: a low word of 0xFFFF becomes -1, not 65535, as happens on
       monitors left of the primary. */
    explicit CPoint(LPARAM l) { x = static_cast<short>(LOWORD(l)); y = static_cast<short>(HIWORD(l)); }
    void Offset(int dx, int dy) { x += dx; y += dy; }
    void SetPoint(int ix, int iy) { x = ix; y = iy; }
    bool operator==(POINT p) const { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const { return !(*this == p); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    CPoint operator-(POINT p) const { return CPoint(x - p.x, y - p.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
    CPoint& operator+=(POINT p) { x += p.x; y += p.y; return *this; }
    CPoint& operator-=(POINT p) { x -= p.x; y -= p.y; return *this; }
};
