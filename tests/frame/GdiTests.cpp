/*
 * Tests the GDI wrapper classes against the real state of GDI: results are read back as pixels
 * from a small memory bitmap, or a wrapper's handle is compared with what the raw API reports. Two
 * questions run through the tests, namely what a drawing call covers and who owns a handle. Owning
 * wrappers delete their object when they are destroyed or refilled, while temporary wrappers made
 * for a foreign handle vanish without touching it. An object has to leave the device context
 * before it is deleted, so the tests put displaced objects back.
 */
#include "tests/frame/ControlFixtures.h"
#include "tests/frame/FrameTestRes.h"

namespace {

// A 24-bit memory surface of the screen's kind, filled white.
struct Surface {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    Surface(int width, int height) {
        dc.CreateCompatibleDC(nullptr);
        // The bitmap is matched to the screen and not to the new memory DC, because a fresh memory
        // DC holds a monochrome bitmap and a match for that could show no colours.
        bitmap.CreateCompatibleBitmap(nullptr, width, height);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    }
    // This body runs before the members are destroyed, and bitmap is destroyed before dc. Without
    // the swap the bitmap would still be selected when its wrapper tries to delete it.
    ~Surface() { dc.SelectObject(old); }
};

}

TEST_CASE("SelectObject hands back the displaced object and the select guard puts it back") {
    Surface s(20, 20);
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* old = s.dc.SelectObject(&blue);
    REQUIRE(old);
    // A new DC starts with the stock black pen and white brush, so the displaced objects are known
    // handles.
    CHECK(old->m_hObject == ::GetStockObject(BLACK_PEN));
    CHECK(s.dc.GetCurrentPen()->m_hObject == blue.m_hObject);
    CHECK(s.dc.GetCurrentPen() == s.dc.GetCurrentPen());  // one wrapper per handle

    CBrush red(RGB(255, 0, 0));
    {
        frame::SelectGuard guard(&s.dc, &red);
        CHECK(guard.Old() == ::GetStockObject(WHITE_BRUSH));
        CHECK(::GetCurrentObject(s.dc, OBJ_BRUSH) == red.m_hObject);
        // The right and bottom edges are excluded, so the outline runs from 2 to 9: (2, 2) lies on
        // the pen's line and (5, 5) on the brush's fill.
        s.dc.Rectangle(2, 2, 10, 10);
    }
    // The guard's scope has ended, and its destructor has selected the old brush again.
    CHECK(::GetCurrentObject(s.dc, OBJ_BRUSH) == ::GetStockObject(WHITE_BRUSH));
    CHECK(s.dc.GetPixel(2, 2) == RGB(0, 0, 255));  // the blue pen's outline
    CHECK(s.dc.GetPixel(5, 5) == RGB(255, 0, 0));  // the red brush's inside

    // Putting the old pen back also frees the blue one, which is destroyed before the surface and
    // must not be selected by then.
    CHECK(s.dc.SelectObject(old)->m_hObject == blue.m_hObject);
    CHECK(s.dc.SelectObject(static_cast<CPen*>(nullptr)) == nullptr);

    // Freeing the temporary wrappers leaves the objects themselves alone.
    CGdiObject::DeleteTempMap();
    CHECK(::GetObjectType(blue.m_hObject) == OBJ_PEN);
    CHECK(::GetObjectType(::GetStockObject(BLACK_PEN)) == OBJ_PEN);
}

TEST_CASE("A handle wrapped as one GDI class is never handed out as another") {
    CFont font;
    REQUIRE(font.CreatePointFont(90, L"Tahoma"));
    HFONT h = font;
    // The DC hands back displaced objects by their own class, the window by CFont, a caller may ask
    // for the plain base: each gets a wrapper of the class it asked for.
    CGdiObject* plain = CGdiObject::FromHandle(h);
    CFont* typed = CFont::FromHandle(h);
    REQUIRE(plain);
    REQUIRE(typed);
    CHECK(typed->IsKindOf(RUNTIME_CLASS(CFont)));
    CHECK(plain->GetRuntimeClass() == RUNTIME_CLASS(CGdiObject));
    // Both sides are compared as base pointers, so the check is about two separate wrapper objects
    // around one handle.
    CHECK(static_cast<CGdiObject*>(typed) != plain);
    CHECK(CFont::FromHandle(h) == typed);
    CHECK(typed->m_hObject == h);
    // After this call plain and typed may no longer be used, which is why only the raw handle is
    // examined below. The font itself lives on because the variable font owns it.
    CGdiObject::DeleteTempMap();
    CHECK(::GetObjectType(h) == OBJ_FONT);
}

TEST_CASE("Filled and 3D rectangles cover exactly their pixels and keep the background colour") {
    Surface s(20, 20);
    // A colour that no drawing call here uses, so a fill that left its own colour behind as the
    // background would be noticed.
    s.dc.SetBkColor(RGB(1, 2, 3));
    s.dc.FillSolidRect(CRect(2, 2, 6, 6), RGB(255, 0, 0));
    CHECK(s.dc.GetBkColor() == RGB(1, 2, 3));
    // The first colour is for the top and left edges, the second for the bottom and right. The
    // frame spans 8 to 13 across and 8 to 11 down, and both corners shared by the two colours,
    // (13, 8) and (8, 11), get the second.
    s.dc.Draw3dRect(CRect(8, 8, 14, 12), RGB(0, 255, 0), RGB(0, 0, 255));
    struct Row {
        int x, y;
        COLORREF expected;
    };
    const COLORREF white = RGB(255, 255, 255), red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255);
    const Row rows[] = {
        {2, 2, red},   {5, 5, red},    {6, 6, white},  {1, 2, white},           // fill: right and bottom edges excluded
        {8, 8, green}, {12, 8, green}, {8, 10, green}, {13, 8, blue},           // top and left, then the top-right corner
        {8, 11, blue}, {13, 11, blue}, {10, 10, white}, {14, 12, white},         // bottom and right; inside untouched
    };
    for (const Row& r : rows) {
        CAPTURE(r.x);
        CAPTURE(r.y);
        CHECK(s.dc.GetPixel(r.x, r.y) == r.expected);
    }
}

TEST_CASE("GradientFill shades a rectangle from one colour to the other") {
    Surface s(100, 10);
    // Vertex colours have 16 bits per channel, so 0xFF00 is full intensity: red at the left edge,
    // blue at the right.
    TRIVERTEX v[2] = {{0, 0, 0xFF00, 0, 0, 0}, {100, 10, 0, 0, 0xFF00, 0}};
    // The two numbers are indexes into v, naming the opposite corners of the rectangle.
    GRADIENT_RECT r{0, 1};
    CHECK(s.dc.GradientFill(v, 2, &r, 1, GRADIENT_FILL_RECT_H));
    COLORREF left = s.dc.GetPixel(0, 5), right = s.dc.GetPixel(99, 5);
    // The limits leave room for rounding. Pixel 99 is one step short of the end vertex at 100, so
    // a trace of red, about 255 / 100, may remain there.
    CHECK(GetRValue(left) > 240);
    CHECK(GetBValue(left) < 15);
    CHECK(GetBValue(right) > 240);
    CHECK(GetRValue(right) < 15);
}

TEST_CASE("Regions combine, test points and guard against a missing operand") {
    CRgn a, b, both;
    REQUIRE(a.CreateRectRgn(0, 0, 10, 10));
    REQUIRE(b.CreateRectRgn(5, 5, 15, 15));
    // CombineRgn writes into an existing region, so the target has to be created first, even if
    // empty.
    REQUIRE(both.CreateRectRgn(0, 0, 0, 0));
    CHECK(both.CombineRgn(&a, &b, RGN_OR) == COMPLEXREGION);
    CHECK(both.PtInRegion(12, 12));
    // The point (12, 2) is inside the bounding box of the union, 0 to 15, but in neither square;
    // this tells the true shape from its box.
    CHECK_FALSE(both.PtInRegion(12, 2));
    CHECK(both.CombineRgn(&a, &b, RGN_AND) == SIMPLEREGION);
    CRect box;
    both.GetRgnBox(&box);
    // The squares 0 to 10 and 5 to 15 share only 5 to 10 in both directions.
    CHECK(box == CRect(5, 5, 10, 10));
    CHECK(both.CombineRgn(&a, nullptr, RGN_AND) == ERROR);
    CHECK(both.CopyRgn(&b) == SIMPLEREGION);
    CHECK(both.EqualRgn(&b));

    // The window shape of the skinned windows: rounded corners of radius 10.
    CRgn round;
    // The last two arguments are the width and height of the corner ellipse, so 20 gives a radius
    // of 10. The curve meets the top edge at about x = 10, which is why (10, 0) is inside and (0,
    // 0) is not.
    REQUIRE(round.CreateRoundRectRgn(0, 0, 101, 61, 20, 20));
    CHECK(round.PtInRegion(50, 30));
    CHECK_FALSE(round.PtInRegion(0, 0));
    CHECK(round.PtInRegion(10, 0));
    CRgn ellipse, triangle;
    REQUIRE(ellipse.CreateEllipticRgn(0, 0, 20, 20));
    // The centre is (10, 10), and (1, 1) is more than 12 away from it, beyond the radius of 10.
    CHECK_FALSE(ellipse.PtInRegion(1, 1));
    const POINT corners[3] = {{0, 0}, {20, 0}, {0, 20}};
    REQUIRE(triangle.CreatePolygonRgn(corners, 3, ALTERNATE));
    CHECK(triangle.PtInRegion(3, 3));
    // The slanted side is the line x + y = 20: 3 + 3 falls short of it, 15 + 15 goes past it.
    CHECK_FALSE(triangle.PtInRegion(15, 15));
}

TEST_CASE("Creating into a wrapper that holds an object replaces and deletes the old one") {
    CBrush brush;
    REQUIRE(brush.CreateSolidBrush(RGB(255, 0, 0)));
    HGDIOBJ first = brush.m_hObject;
    REQUIRE(brush.CreateHatchBrush(HS_CROSS, RGB(0, 0, 255)));
    CHECK(brush.m_hObject != first);
    // GetObjectType returns 0 for a handle that is no longer valid, which serves throughout this
    // test as proof of deletion.
    CHECK(::GetObjectType(first) == 0);
    LOGBRUSH lb{};
    REQUIRE(brush.GetLogBrush(&lb));
    CHECK(lb.lbStyle == BS_HATCHED);
    CHECK(lb.lbColor == RGB(0, 0, 255));

    // A failed creation keeps the object held.
    HGDIOBJ held = brush.m_hObject;
    CHECK_FALSE(brush.CreatePatternBrush(nullptr));
    // The old object may be given up only once a new one exists, so a caller whose creation fails
    // still has a usable brush.
    CHECK(brush.m_hObject == held);

    CPen pen;
    REQUIRE(pen.CreatePen(PS_SOLID, 1, RGB(1, 1, 1)));
    HGDIOBJ oldPen = pen.m_hObject;
    REQUIRE(pen.CreatePen(PS_DOT, 1, RGB(2, 2, 2)));
    CHECK(::GetObjectType(oldPen) == 0);
    HGDIOBJ lastPen = pen.m_hObject;
    {
        CPen scoped(PS_SOLID, 2, RGB(3, 3, 3));
        // The raw handle is copied out because the wrapper is gone by the time the handle is
        // examined.
        lastPen = scoped.m_hObject;
    }
    CHECK(::GetObjectType(lastPen) == 0);  // deleted with its wrapper

    CBitmap pattern;
    // No bits are given, so the pattern's content is undefined; that is enough here, since nothing
    // is painted with it.
    REQUIRE(pattern.CreateBitmap(8, 8, 1, 1, nullptr));
    CHECK(brush.CreatePatternBrush(&pattern));
    CHECK(brush.CreateSysColorBrush(COLOR_BTNFACE));
    CPalette palette;
    REQUIRE(palette.CreateHalftonePalette(nullptr));
    CHECK(palette.GetEntryCount() > 0);
}

TEST_CASE("Fonts are made from point sizes at the screen's resolution") {
    CFont font;
    REQUIRE(font.CreatePointFont(90, L"Tahoma"));
    LOGFONTW lf{};
    REQUIRE(font.GetLogFont(&lf));
    // The size is passed in tenths of a point, so 90 is 9 points and 9 * 96 / 72 = 12; the minus
    // sign asks for character height rather than cell height. The check needs a screen at 96 dots
    // per inch: at 120 the result would be -15.
    CHECK(lf.lfHeight == -12);  // 9 points at 96 dots per inch
    CHECK(std::wstring(lf.lfFaceName) == L"Tahoma");

    CFont bold;
    // Angles are in tenths of a degree, so 900 is a quarter turn. Of the three flags after the
    // weight, italic, underline and strikeout, only underline is set.
    REQUIRE(bold.CreateFont(-15, 0, 900, 900, FW_BOLD, FALSE, TRUE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma"));
    REQUIRE(bold.GetLogFont(&lf));
    CHECK((lf.lfWeight == FW_BOLD && lf.lfUnderline && lf.lfEscapement == 900));

    Surface s(50, 20);
    s.dc.SelectObject(&font);
    CSize extent = s.dc.GetTextExtent(CString(L"Wide"));
    CHECK(extent.cy > 0);
    // With a count of 0 the height is 0 as well, although the font has one.
    CHECK(s.dc.GetTextExtent(L"Wide", 0) == CSize(0, 0));
    CString face;
    CHECK(s.dc.GetTextFace(face) > 0);  // the font the system chose, Tahoma or its substitute
    CHECK_FALSE(face.IsEmpty());
    s.dc.SelectStockObject(SYSTEM_FONT);
}

TEST_CASE("A bitmap loads through the module chain and reports its size") {
    HMODULE library = LoadLibraryW(L"frame_testdll.dll");
    REQUIRE(library);
    // The library is asked first and does not hold the bitmap: the program's copy is found.
    AfxSetResourceHandle(library);
    CBitmap bitmap;
    CHECK(bitmap.LoadBitmap(IDB_TEST_STRIP));
    // The setting is global and would otherwise outlast the library, which is freed at the end of
    // the test.
    AfxSetResourceHandle(nullptr);
    BITMAP info{};
    REQUIRE(bitmap.GetBitmap(&info));
    CHECK(info.bmWidth == 48);
    CHECK(info.bmHeight == 16);
    CBitmap missing;
    CHECK_FALSE(missing.LoadBitmap(9999));
    CHECK(missing.m_hObject == nullptr);

    // Copied into a memory DC, the strip shows its three colours.
    Surface s(48, 16);
    CDC source;
    source.CreateCompatibleDC(&s.dc);
    CBitmap* old = source.SelectObject(&bitmap);
    CHECK(s.dc.BitBlt(0, 0, 48, 16, &source, 0, 0, SRCCOPY));
    // A bitmap can be selected into only one DC at a time and cannot be deleted while selected, so
    // it is released as soon as the copy is made.
    source.SelectObject(old);
    // The strip holds three cells of 16 pixels, and x = 8, 24 and 40 are their middles.
    CHECK(s.dc.GetPixel(8, 8) == RGB(255, 0, 0));
    CHECK(s.dc.GetPixel(24, 8) == RGB(0, 255, 0));
    CHECK(s.dc.GetPixel(40, 8) == RGB(0, 0, 255));
    FreeLibrary(library);
}

TEST_CASE("Coordinates move with the viewport origin and the DC state is saved and restored") {
    Surface s(30, 30);
    // The returned level is kept so that RestoreDC can go back to exactly this state, undoing the
    // origin and the clipping together.
    int saved = s.dc.SaveDC();
    CHECK(s.dc.SetViewportOrg(10, 10) == CPoint(0, 0));
    s.dc.FillSolidRect(0, 0, 2, 2, RGB(255, 0, 0));
    // Logical (-10, -10) is now device (0, 0), which the fill did not touch. The fill landed on
    // device pixels 10 and 11, as the check after the restore confirms.
    CHECK(s.dc.GetPixel(-10, -10) == RGB(255, 255, 255));
    POINT p{0, 0};
    s.dc.LPtoDP(&p);
    CHECK(CPoint(p) == CPoint(10, 10));
    CHECK(s.dc.IntersectClipRect(0, 0, 5, 5) == SIMPLEREGION);
    CRect clip;
    s.dc.GetClipBox(&clip);
    // The clip box is reported in logical units, so it matches the rectangle passed in and not its
    // device position, 10 to 15.
    CHECK(clip == CRect(0, 0, 5, 5));
    CHECK(s.dc.RestoreDC(saved));
    CHECK(s.dc.GetViewportOrg() == CPoint(0, 0));
    CHECK(s.dc.GetPixel(10, 10) == RGB(255, 0, 0));
    s.dc.GetClipBox(&clip);
    CHECK(clip == CRect(0, 0, 30, 30));
}
