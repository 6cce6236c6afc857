/*
 * Gives the UI tests surfaces to draw on and pictures to load. Drawing through a canvas's device
 * context lands in memory that At reads directly, and the counting and extent searches are built
 * on At. Bitmap files and screen bitmaps are both made from a function that gives a colour for x
 * and y, which Solid and Square supply for simple cases.
 */
#include "tests/ui/UiFixtures.h"
#include <cstdio>

namespace uitest {

CCanvas::CCanvas(int width, int height, COLORREF fill) : m_width(width), m_height(height) {
    m_dc.CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    // The section exposes its pixels through bits. With 32 bits a pixel the rows need no padding,
    // and the negative height puts row 0 first, so pixel (x, y) is simply at y * width + x.
    m_bitmap = ::CreateDIBSection(m_dc.m_hDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_bits = static_cast<DWORD*>(bits);
    m_old = ::SelectObject(m_dc.m_hDC, m_bitmap);
    Fill(fill);
}

// A bitmap cannot be deleted while it is selected into a device context, so the old one goes back
// first.
CCanvas::~CCanvas() {
    ::SelectObject(m_dc.m_hDC, m_old);
    ::DeleteObject(m_bitmap);
}

// GDI may batch drawing calls, so they are flushed before the memory is read. The caller keeps x
// and y inside the canvas.
COLORREF CCanvas::At(int x, int y) const {
    ::GdiFlush();
    DWORD p = m_bits[y * m_width + x];
    // The section stores 0x00RRGGBB but a COLORREF is 0x00BBGGRR, so red and blue change places:
    // 0x00FF8000 becomes RGB(255, 128, 0).
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

void CCanvas::Fill(COLORREF color) { m_dc.FillSolidRect(0, 0, m_width, m_height, color); }

int CCanvas::Count(const CRect& area, COLORREF color) const {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (At(x, y) == color) ++n;
    return n;
}

CRect CCanvas::Extent(COLORREF background) const {
    // Starts inside out, so the first differing pixel sets all four sides. Right and bottom are
    // exclusive: a lone pixel at (3, 4) gives (3, 4, 4, 5). With no such pixel left stays at or
    // beyond right, and the result is emptied.
    CRect r(m_width, m_height, 0, 0);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (At(x, y) != background) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    if (r.left >= r.right) r.SetRectEmpty();
    return r;
}

CRect CCanvas::ExtentOf(COLORREF color, const CRect& area) const {
    CRect r;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (At(x, y) == color) {
                CRect pixel(x, y, x + 1, y + 1);
                if (r.IsRectEmpty()) r = pixel;
                else r.UnionRect(&r, &pixel);
            }
    return r;
}

std::string BmpBytes(int width, int height, const PixelFunc& pixelOf) {
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 and takes 16.
    int stride = (width * 3 + 3) & ~3;
    std::string data(static_cast<size_t>(stride * height), '\0');
    for (int y = 0; y < height; ++y) {
        // A positive height means the bottom row is stored first, so with a height of 3, y = 0
        // goes to the third row of the data.
        char* row = &data[static_cast<size_t>((height - 1 - y) * stride)];
        for (int x = 0; x < width; ++x) {
            COLORREF c = pixelOf(x, y);
            row[x * 3] = static_cast<char>(GetBValue(c));
            row[x * 3 + 1] = static_cast<char>(GetGValue(c));
            row[x * 3 + 2] = static_cast<char>(GetRValue(c));
        }
    }
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = static_cast<DWORD>(file.bfOffBits + data.size());
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = static_cast<DWORD>(data.size());
    info.biXPelsPerMeter = info.biYPelsPerMeter = 3780;  // 96 dpi
    std::string out(reinterpret_cast<const char*>(&file), sizeof(file));
    out.append(reinterpret_cast<const char*>(&info), sizeof(info));
    return out + data;
}

void WriteText(const std::wstring& path, const std::string& bytes) {
    // Binary mode, since text mode would turn each byte 0x0A into two and spoil a bitmap.
    FILE* f = _wfopen(path.c_str(), L"wb");
    REQUIRE(f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

void WriteBmp(const std::wstring& path, int width, int height, const PixelFunc& pixelOf) {
    WriteText(path, BmpBytes(width, height, pixelOf));
}

HBITMAP MakeBitmap(int width, int height, const PixelFunc& pixelOf) {
    HDC screen = ::GetDC(nullptr);
    // Made from the screen's context, because a new memory context would give a monochrome bitmap.
    // The caller owns the returned handle.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HDC dc = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) ::SetPixelV(dc, x, y, pixelOf(x, y));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return bitmap;
}

PixelFunc Solid(COLORREF color) {
    return [color](int, int) { return color; };
}

PixelFunc Square(COLORREF color, int from, int to) {
    return [color, from, to](int x, int y) {
        // The far edge is exclusive: from 4 to 12 colours pixels 4 to 11 both ways, on white.
        return (x >= from && y >= from && x < to && y < to) ? color : RGB(255, 255, 255);
    };
}

std::string Hex(COLORREF color) {
    char text[16];
    snprintf(text, sizeof(text), "%02x%02x%02x", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

DRAWITEMSTRUCT ItemOf(CWnd* control, HDC dc, UINT state) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(control->GetDlgCtrlID());
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state;
    dis.hwndItem = control->m_hWnd;
    dis.hDC = dc;
    control->GetClientRect(&dis.rcItem);
    return dis;
}

}
