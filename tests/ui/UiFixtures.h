#pragma once
// Fixtures of the UI kit's tests: canvases to draw into and read back, picture files, test windows.
#include "tests/frame/ControlFixtures.h"
#include <functional>
#include <string>
#include <vector>

namespace uitest {

using frametest::CTestParent;
using frametest::Join;

// A 32-bit memory DC of a given size, filled with one colour: pixels read back exactly.
class CCanvas {
public:
    CCanvas(int width, int height, COLORREF fill = RGB(255, 255, 255));
    ~CCanvas();
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;

    CDC* dc() { return &m_dc; }
    HDC hdc() const { return m_dc.m_hDC; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    COLORREF At(int x, int y) const;
    void Fill(COLORREF color);
    // How many pixels of the rectangle have the colour.
    int Count(const CRect& area, COLORREF color) const;
    // The smallest rectangle that holds every pixel unlike the colour; empty when there is none.
    CRect Extent(COLORREF background) const;
    // The smallest rectangle within the area that holds every pixel of the colour.
    CRect ExtentOf(COLORREF color, const CRect& area) const;

private:
    CDC m_dc;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    DWORD* m_bits = nullptr;
    int m_width, m_height;
};

// A 24-bit bitmap of pixelOf(x, y), as a file or a handle the caller deletes.
typedef std::function<COLORREF(int x, int y)> PixelFunc;
std::string BmpBytes(int width, int height, const PixelFunc& pixelOf);
void WriteBmp(const std::wstring& path, int width, int height, const PixelFunc& pixelOf);
HBITMAP MakeBitmap(int width, int height, const PixelFunc& pixelOf);
void WriteText(const std::wstring& path, const std::string& bytes);

// One colour, or a square of one colour (from..to on both axes, to excluded) on a white ground.
PixelFunc Solid(COLORREF color);
PixelFunc Square(COLORREF color, int from, int to);

std::string Hex(COLORREF color);

// A DRAWITEMSTRUCT of a button for its client rectangle, drawn into the given DC.
DRAWITEMSTRUCT ItemOf(CWnd* control, HDC dc, UINT state);

}
