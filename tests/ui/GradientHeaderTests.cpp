/*
 * Checks the gradient header and the memory DC by reading back what they draw. TestHeader creates
 * a header in a parent window, Add appends columns, Paint redraws at once, and the pixels are then
 * compared with computed values. RecordingHeader overrides the draw hook to keep its arguments
 * instead. The last case draws on a Surface, an off-screen bitmap, and looks at it around the
 * lifetime of a CMemDC.
 */
#include "tests/frame/ControlFixtures.h"
#include "ui/GradientHeaderCtrl.h"
#include "ui/MemDC.h"
#include <vector>

using frametest::ClientPixel;

namespace {

const COLORREF kStart = RGB(232, 232, 232), kEnd = RGB(248, 248, 248), kShadow = RGB(184, 184, 184);

// The header's gradient colour of a row of a column 255 pixels high (one band per row).
COLORREF BandColour(int row) {
    if (row >= 199) return kEnd;
    // Integer division makes the steps: row 12 still gives 232, row 13 gives 233 (208 / 198 = 1),
    // row 99 gives 240 and row 198 reaches 248.
    int c = 232 + (248 - 232) * row / 198;
    return RGB(c, c, c);
}

// The threshold lies far below the shadow grey of 184, so neither the edge nor the gradient counts
// as text.
bool Dark(COLORREF c) { return GetRValue(c) < 128; }

// A standalone header of the given height, for pixels to be read back.
struct TestHeader {
    // A test may pass its own header, such as a RecordingHeader, which must outlive this object's
    // use of it; otherwise the member "own" is created.
    TestHeader(CWnd* parent, int width, int height, CGradientHeaderCtrl* header = nullptr)
        : ctrl(header ? header : &own) {
        REQUIRE(ctrl->Create(WS_CHILD | WS_VISIBLE | HDS_HORZ, CRect(0, 0, width, height), parent, 7));
    }
    void Add(LPCWSTR text, int width) {
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
        item.pszText = const_cast<LPWSTR>(text);
        item.cxy = width;
        // The format says left, yet the caption case below expects the text in the middle: the
        // control centres it whatever the column asks for.
        item.fmt = HDF_LEFT | HDF_STRING;
        REQUIRE(ctrl->InsertItem(ctrl->GetItemCount(), &item) >= 0);
    }
    void Paint() {
        ctrl->Invalidate();
        // UpdateWindow has WM_PAINT handled before it returns, so the pixels can be read straight
        // afterwards.
        ctrl->UpdateWindow();
    }
    // Left and right ends of the dark (text) pixels between two columns x; -1 when there are none.
    std::pair<int, int> TextSpan(int from, int to, int height) {
        // Scans columns x from "from" up to but not including "to", and skips the top and bottom
        // rows, which belong to the edge. One dark pixel is enough for an x to count.
        int left = -1, right = -1;
        for (int x = from; x < to; ++x)
            for (int y = 1; y < height - 1; ++y)
                if (Dark(ClientPixel(ctrl, x, y))) {
                    if (left < 0) left = x;
                    right = x;
                    break;
                }
        return {left, right};
    }
    CGradientHeaderCtrl own;
    CGradientHeaderCtrl* ctrl;
};

class RecordingHeader : public CGradientHeaderCtrl {
public:
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        // The structure is copied and the DC's window looked up here, because both are only good
        // during the call.
        calls.push_back(*dis);
        dcWindows.push_back(::WindowFromDC(dis->hDC));
    }
    std::vector<DRAWITEMSTRUCT> calls;
    std::vector<HWND> dcWindows;
};

// The text DrawText shows of a caption in a width, with the header's font and cut rule.
std::wstring CutCaption(const std::wstring& caption, int width) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont font;
    REQUIRE(font.CreatePointFont(90, L"Gulim121"));
    // Declared after the font and the DC, so it is destroyed before either of them.
    frame::SelectGuard select(&dc, &font);
    std::vector<wchar_t> buffer(caption.begin(), caption.end());
    // DT_MODIFYSTRING writes the shortened text back into the buffer and may make it longer than
    // the caption, hence the spare room; the zeros also end the string for the length of -1.
    buffer.resize(caption.size() + 8, L'\0');
    CRect rect(0, 0, width, 40);
    dc.DrawTextEx(buffer.data(), -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
    return buffer.data();
}

}

TEST_CASE("A header column 255 pixels high gets one gradient band per row inside its 3D edge") {
    frametest::CTestParent parent(360, 300);
    TestHeader header(&parent, 340, 255);
    header.Add(L"Name", 200);
    header.Add(L"Size", 100);
    header.Paint();
    CRect item;
    REQUIRE(header.ctrl->GetItemRect(0, &item));
    REQUIRE(item.Height() == 255);

    // Rows 0 and 254 are the edge. x = 3 and x = 203 are each three pixels into their column, left
    // of the centred caption.
    for (int row = 1; row <= 253; ++row) {
        CAPTURE(row);
        CHECK(ClientPixel(header.ctrl, 3, row) == BandColour(row));
        CHECK(ClientPixel(header.ctrl, 203, row) == BandColour(row));  // the second column alike
    }
    // The edge: top and left in the highlight, bottom and right in the shadow.
    CHECK(ClientPixel(header.ctrl, 3, 0) == kEnd);
    CHECK(ClientPixel(header.ctrl, 0, 100) == kEnd);
    CHECK(ClientPixel(header.ctrl, 3, 254) == kShadow);
    CHECK(ClientPixel(header.ctrl, 199, 100) == kShadow);
    // The first column covers x 0 to 199, so 200 is already the second column's highlighted left
    // edge.
    CHECK(ClientPixel(header.ctrl, 200, 100) == kEnd);
    // Right of the last column only the background.
    CHECK(ClientPixel(header.ctrl, 320, 5) == kStart);
    // The columns end at x = 300 and the header at 340, so 320 is in the empty part.
    CHECK(ClientPixel(header.ctrl, 320, 250) == kStart);
}

TEST_CASE("A header without columns shows only the background") {
    frametest::CTestParent parent(200, 100);
    TestHeader header(&parent, 180, 24);
    header.Paint();
    for (int x : {0, 90, 179})
        for (int y : {0, 12, 23}) CHECK(ClientPixel(header.ctrl, x, y) == kStart);
}

TEST_CASE("Header captions: centred, an ampersand shown, a long one cut with an ellipsis") {
    frametest::CTestParent parent(480, 100);
    TestHeader header(&parent, 400, 24);
    // The five columns need 160 + 60 + 70 + 70 + 60 = 420 pixels, more than the 400 the header was
    // created with.
    header.ctrl->SetWindowPos(nullptr, 0, 0, 400 + 60, 24, SWP_NOZORDER | SWP_NOMOVE);
    const std::wstring longCaption = L"Date and time of the last change";
    const std::wstring cut = CutCaption(longCaption, 70);
    REQUIRE(cut.size() >= 3);
    REQUIRE(cut.substr(cut.size() - 3) == L"...");
    header.Add(L"W", 160);
    header.Add(L"&", 60);
    header.Add(longCaption.c_str(), 70);
    // This column gets the text already cut, at the same width as the long caption's column, so
    // that the two must look the same pixel for pixel.
    header.Add(cut.c_str(), 70);
    header.Add(L"&&", 60);
    header.Paint();

    auto w = header.TextSpan(0, 160, 24);
    REQUIRE(w.first >= 0);
    // The middle of the 160 pixel column is 80; the tolerance allows for the glyph's side bearings
    // and rounding.
    CHECK(std::abs((w.first + w.second) / 2 - 80) <= 3);
    // No prefix processing: "&" shows one ampersand and "&&" two, not one.
    auto one = header.TextSpan(160, 220, 24), two = header.TextSpan(360, 420, 24);
    REQUIRE(one.first >= 0);
    REQUIRE(two.first >= 0);
    // Two ampersands span one advance plus one glyph, more than twice a single span. Had "&&" been
    // read as an escaped ampersand, both spans would be equal.
    CHECK(two.second - two.first > 2 * (one.second - one.first));
    // The long caption shows exactly what the ellipsis rule leaves of it.
    for (int x = 1; x < 69; ++x)
        for (int y = 1; y < 23; ++y) {
            CAPTURE(x);
            CAPTURE(y);
            // The long caption's column starts at x = 220 and the ready-cut one at 290. The loops
            // leave out the one pixel edge on each side.
            REQUIRE(ClientPixel(header.ctrl, 220 + x, y) == ClientPixel(header.ctrl, 290 + x, y));
        }
    auto longSpan = header.TextSpan(220, 290, 24);
    CHECK(longSpan.second < 289);
}

TEST_CASE("The draw hook gets each column with the paint DC") {
    frametest::CTestParent parent(300, 100);
    RecordingHeader recorder;
    TestHeader header(&parent, 280, 24, &recorder);
    header.Add(L"Name", 120);
    header.Add(L"Size", 80);
    // Adding columns may already have caused painting; only the calls made by Paint are to be
    // counted.
    recorder.calls.clear();
    header.Paint();
    REQUIRE(recorder.calls.size() == 2);
    for (UINT i = 0; i < 2; ++i) {
        const DRAWITEMSTRUCT& dis = recorder.calls[i];
        CAPTURE(i);
        CHECK(dis.CtlType == ODT_HEADER);
        CHECK(dis.itemID == i);
        CHECK(dis.itemAction == ODA_DRAWENTIRE);
        CHECK(dis.hwndItem == recorder.m_hWnd);
        CHECK(recorder.dcWindows[i] == recorder.m_hWnd);  // the paint DC, not the off-screen one
        CRect expected;
        recorder.GetItemRect(static_cast<int>(i), &expected);
        CHECK(CRect(dis.rcItem) == expected);
    }
}

TEST_CASE("A report list's header subclassed with the gradient header paints the gradient") {
    frametest::CTestParent parent(320, 200);
    CListCtrl list;
    REQUIRE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 180), &parent, 1));
    list.InsertColumn(0, L"Name", LVCFMT_LEFT, 150);
    list.InsertColumn(1, L"Size", LVCFMT_RIGHT, 100);
    CGradientHeaderCtrl header;
    REQUIRE(header.SubclassWindow(list.GetHeaderCtrl()->GetSafeHwnd()));
    list.Invalidate();
    list.UpdateWindow();
    // The header is a child window with an update region of its own, so it is updated separately
    // from the list.
    header.UpdateWindow();
    CRect rect;
    REQUIRE(header.GetItemRect(0, &rect));
    CHECK(ClientPixel(&header, 3, 0) == kEnd);
    CHECK(ClientPixel(&header, 3, rect.bottom - 1) == kShadow);
    // The header's height is the list's choice here, so the rows are taken from its rectangle, two
    // pixels in from either end, and only the direction of the gradient is checked.
    COLORREF upper = ClientPixel(&header, 3, 2), lower = ClientPixel(&header, 3, rect.bottom - 3);
    CHECK(GetRValue(upper) >= 232);
    CHECK(GetRValue(lower) > GetRValue(upper));  // lighter towards the bottom
    CHECK(header.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(::GetDC(nullptr))) == 0);
    // Detaches the object from the list's window; otherwise its destructor, which runs before the
    // list's, would destroy a header the list still uses.
    header.UnsubclassWindow();
}

namespace {

struct Surface {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    Surface(int width, int height) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(nullptr, width, height);  // of the screen's kind
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    }
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back before
    // the members are destroyed.
    ~Surface() { dc.SelectObject(old); }
};

}

TEST_CASE("A memory DC reaches its target only when it goes, in the target's coordinates") {
    Surface target(40, 40);
    const COLORREF white = RGB(255, 255, 255), red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    {
        // The inner scope matters: the copy to the target happens when mem is destroyed at its
        // end.
        CMemDC mem(&target.dc, CRect(0, 0, 40, 40));
        REQUIRE(mem.IsOffScreen());
        mem.FillSolidRect(0, 0, 40, 40, blue);
        mem.FillSolidRect(5, 5, 10, 10, red);
        CHECK(target.dc.GetPixel(6, 6) == white);  // nothing shows before the copy
    }
    CHECK(target.dc.GetPixel(6, 6) == red);
    CHECK(target.dc.GetPixel(30, 30) == blue);

    // A rectangle away from the origin: drawing uses the target's coordinates, the rest stays.
    {
        CMemDC mem(&target.dc, CRect(20, 20, 30, 30));
        mem.FillSolidRect(20, 20, 10, 10, white);
        mem.FillSolidRect(22, 22, 2, 2, red);
    }
    CHECK(target.dc.GetPixel(22, 22) == red);
    CHECK(target.dc.GetPixel(25, 25) == white);
    // (31, 31) and (19, 19) lie just outside the copied rectangle, which covers 20 to 29, and so
    // keep the blue of the first copy.
    CHECK(target.dc.GetPixel(31, 31) == blue);
    CHECK(target.dc.GetPixel(19, 19) == blue);

    // No bitmap for an empty rectangle: drawing goes straight to the target.
    {
        CMemDC mem(&target.dc, CRect(0, 0, 0, 0));
        CHECK_FALSE(mem.IsOffScreen());
        mem.FillSolidRect(35, 35, 2, 2, red);
    }
    CHECK(target.dc.GetPixel(35, 35) == red);
    CHECK(::GetObjectType(target.dc.GetSafeHdc()) == OBJ_MEMDC);  // the borrowed DC lives on
}
