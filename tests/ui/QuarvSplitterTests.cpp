/*
 * Drives real splitter windows through layouts, drags, pane replacement and border painting, and
 * checks the rectangles that result. The usual order is parent, pane windows, splitter, one
 * AddPane for each index, then a layout; until the last index is filled a layout call moves
 * nothing. Panes and splitters are siblings under one parent, so the expected rectangles are in
 * the parent's client coordinates. A stored pane size includes the bar behind that pane, so such a
 * pane comes out smaller than its share by the bar's width. Mouse input is sent as messages
 * straight to the splitter, which handles them before the next check runs.
 */
#include "tests/ui/SplitterFixtures.h"

using uitest::DragBar;
using uitest::Panes;
using uitest::RectInParent;

namespace {

const CRect kNoMargins(0, 0, 0, 0);

// A parent of the given client size with a splitter of two or more panes filling it.
struct Layout {
    // The panes must be added before FitToParent, which lays out nothing while an index is empty.
    // REQUIRE ends the test case at a refused pane, so no later check runs on a half-filled
    // splitter.
    Layout(int width, int height, int style, int bar, const std::vector<std::pair<BYTE, int>>& panes,
           const CRect& margins = kNoMargins)
        : parent(width, height), windows(&parent, static_cast<int>(panes.size())),
          splitter(&parent, style, static_cast<int>(panes.size()), bar, margins) {
        uitest::CreateSplitter(splitter, &parent);
        for (size_t i = 0; i < panes.size(); ++i)
            REQUIRE(splitter.AddPane(static_cast<int>(i), windows[static_cast<int>(i)], panes[i].first, panes[i].second));
        splitter.FitToParent();
    }
    void Resize(int width, int height) {
        // SetWindowPos takes the size of the whole window, while the tests count on the same
        // numbers as client size, so this relies on a parent without a frame. SWP_NOMOVE makes the
        // two zeros for the position meaningless.
        parent.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        splitter.FitToParent();
    }
    CRect Bar(int i) {
        CRect rect;
        REQUIRE(splitter.GetBarRect(i, rect));
        return rect;
    }
    // Members are built in this order and destroyed in reverse: the panes and the splitter need
    // the parent for their construction, and the splitter goes before the windows it points to.
    frametest::CTestParent parent;
    Panes windows;
    CQuarvSplitter splitter;
};

// A WEIGHTED size is a proportion of the room that the FIXED panes leave; a FIXED size is in
// pixels.
const int W = CQuarvSplitter::WEIGHTED, F = CQuarvSplitter::FIXED;

}

TEST_CASE("Weighted panes share the room by weight and give the bars their width") {
    // The first pane gets 200 * 25 / 100 = 50 less its bar of 3, so 47; the last has no bar and
    // keeps its full 150. The total weight of 100 shows that WEIGHTED_ALT counts as a weight just
    // as WEIGHTED does.
    Layout l(200, 120, CQuarvSplitter::SIDE_BY_SIDE, 3, {{25, W}, {75, CQuarvSplitter::WEIGHTED_ALT}});
    CHECK(l.windows.Rect(0) == CRect(0, 0, 47, 120));
    CHECK(l.Bar(0) == CRect(47, 0, 50, 120));
    CHECK(l.windows.Rect(1) == CRect(50, 0, 200, 120));
    CHECK(RectInParent(&l.splitter) == CRect(0, 0, 200, 120));
    CHECK(l.splitter.GetTotalWeight() == 100);
    CHECK(l.splitter.HitTestBar(CPoint(48, 60)) == 0);
    // The bar's right edge is exclusive: it covers 47 to 49, and 50 already belongs to the second
    // pane.
    CHECK(l.splitter.HitTestBar(CPoint(50, 60)) == -1);
    CRect none;
    CHECK_FALSE(l.splitter.GetBarRect(1, none));  // the last pane has no bar
}

TEST_CASE("Fixed panes keep their pixels, the weighted ones get the rest") {
    SUBCASE("stacked, no bar") {
        Layout l(160, 300, CQuarvSplitter::STACKED, 0, {{25, F}, {100, W}});
        CHECK(l.windows.Rect(0) == CRect(0, 0, 160, 25));
        CHECK(l.windows.Rect(1) == CRect(0, 25, 160, 300));
    }
    SUBCASE("stacked, a bar of 3 and margins") {
        // Margins are distances from the parent's edges in the order left, top, right, bottom. The
        // splitter therefore ends at 160 - 2 = 158 and 300 - 2 = 298, and its height is 298 - 70 =
        // 228.
        Layout l(160, 300, CQuarvSplitter::STACKED, 3, {{21, F}, {33, F}, {50, W}, {50, W}}, CRect(2, 70, 2, 2));
        CHECK(RectInParent(&l.splitter) == CRect(2, 70, 158, 298));
        CHECK(l.windows.Rect(0) == CRect(2, 70, 158, 88));    // 21 less the bar
        CHECK(l.Bar(0) == CRect(2, 88, 158, 91));
        CHECK(l.windows.Rect(1) == CRect(2, 91, 158, 121));   // 33 less the bar
        // 228 - 54 = 174 shared half and half: 87 - 3 and 87.
        CHECK(l.windows.Rect(2) == CRect(2, 124, 158, 208));
        CHECK(l.windows.Rect(3) == CRect(2, 211, 158, 298));
    }
    SUBCASE("any orientation but side by side is stacked") {
        // An orientation that is not recognised falls back to stacking and is not refused: the
        // height is split into 100 * 50 / 100 = 50 each and the width stays whole.
        Layout l(100, 100, 5, 0, {{50, W}, {50, W}});
        CHECK(l.windows.Rect(0) == CRect(0, 0, 100, 50));
        CHECK(l.windows.Rect(1) == CRect(0, 50, 100, 100));
    }
}

TEST_CASE("Dragging a bar moves it and its panes, and later layouts keep the dragged proportions") {
    Layout l(200, 120, CQuarvSplitter::SIDE_BY_SIDE, 3, {{25, W}, {75, W}});
    // The press at 48 lands on the bar, which covers 47 to 49. The capture it takes brings later
    // mouse messages to the splitter even when the cursor has left its window.
    l.splitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(48, 60));
    CHECK(l.splitter.IsDragging());
    CHECK(CWnd::GetCapture() == &l.splitter);
    POINT at{}, hot{};
    CImageList* image = CImageList::GetDragImage(&at, &hot);
    REQUIRE(image);
    int cx = 0, cy = 0;
    image->GetIconSize(&cx, &cy);
    CHECK(cx == 3);
    CHECK(cy == 120);
    l.splitter.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(53, 60));
    CHECK(l.windows.Rect(0) == CRect(0, 0, 47, 120));  // the panes wait for the release
    // The distance from press to release decides: 58 - 48 = 10 moves the bar from 47 to 57. The
    // move to 53 in between has no effect on the result.
    l.splitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(58, 60));
    CHECK_FALSE(l.splitter.IsDragging());
    CHECK(CWnd::GetCapture() != &l.splitter);
    CHECK(CImageList::GetDragImage(&at, &hot) == nullptr);

    CHECK(l.windows.Rect(0) == CRect(0, 0, 57, 120));
    CHECK(l.Bar(0) == CRect(57, 0, 60, 120));
    CHECK(l.windows.Rect(1) == CRect(60, 0, 200, 120));
    // The drag writes the new pixel sizes back as weights, bar included: 57 + 3 = 60 and 140,
    // together 200 in place of the 100 given at the start. A later layout keeps the dragged
    // proportions because of this.
    CHECK(l.splitter.GetPaneSize(0) == 60);
    CHECK(l.splitter.GetPaneSize(1) == 140);
    CHECK(l.splitter.GetTotalWeight() == 200);

    l.Resize(400, 120);  // 400 * 60 / 200 - 3 and 400 * 140 / 200
    CHECK(l.windows.Rect(0) == CRect(0, 0, 117, 120));
    CHECK(l.windows.Rect(1) == CRect(120, 0, 400, 120));
}

TEST_CASE("A stacked bar drags up and down") {
    Layout l(100, 200, CQuarvSplitter::STACKED, 2, {{1, W}, {1, W}});
    CHECK(l.windows.Rect(0) == CRect(0, 0, 100, 98));
    // Equal weights over 200 pixels put the bar at 98 to 99. Going from y = 99 to 79 lifts it by
    // 20, so the first pane ends at 78 and the second starts behind the bar at 80.
    DragBar(l.splitter, CPoint(50, 99), CPoint(50, 79));
    CHECK(l.windows.Rect(0) == CRect(0, 0, 100, 78));
    CHECK(l.windows.Rect(1) == CRect(0, 80, 100, 200));
}

TEST_CASE("A release away from the bar's two panes does not move it") {
    Layout l(300, 100, CQuarvSplitter::SIDE_BY_SIDE, 3, {{1, W}, {1, W}, {1, W}});
    const CRect first = l.windows.Rect(0), second = l.windows.Rect(1), third = l.windows.Rect(2);
    REQUIRE(first == CRect(0, 0, 97, 100));
    // The bar pressed here separates panes 0 and 1, and pane 2 begins at 200, so a release at 250
    // is outside both of its neighbours.
    DragBar(l.splitter, CPoint(98, 50), CPoint(250, 50));  // on the pane two places away
    CHECK(l.windows.Rect(0) == first);
    CHECK(l.windows.Rect(1) == second);
    CHECK(l.windows.Rect(2) == third);
    // Here x = 120 would be a valid place, but y = 300 is beyond the height of 100, so the release
    // has to be tested in both directions.
    DragBar(l.splitter, CPoint(98, 50), CPoint(120, 300));  // below the splitter
    CHECK(l.windows.Rect(0) == first);
    CHECK_FALSE(l.splitter.IsDragging());
    // A dropped drag must not write pixel sizes back either: the weights still add up to 3 and not
    // to 300.
    CHECK(l.splitter.GetTotalWeight() == 3);
    // A press off the bars starts nothing.
    l.splitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
    CHECK_FALSE(l.splitter.IsDragging());
}

TEST_CASE("A drag ends when the capture is taken away") {
    Layout l(200, 100, CQuarvSplitter::SIDE_BY_SIDE, 3, {{1, W}, {1, W}});
    l.splitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(98, 50));
    REQUIRE(l.splitter.IsDragging());
    // Windows tells a window that it has lost the capture by WM_CAPTURECHANGED. If the drag did
    // not end then, its image would stay on the screen and a later button-up could still move the
    // bar.
    l.parent.SetCapture();
    CHECK_FALSE(l.splitter.IsDragging());
    POINT at{}, hot{};
    CHECK(CImageList::GetDragImage(&at, &hot) == nullptr);
    ::ReleaseCapture();
    l.splitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(150, 50));
    CHECK(l.windows.Rect(0) == CRect(0, 0, 97, 100));
}

TEST_CASE("Pane sizes never go negative: a splitter too small, a drag past a pane's edge") {
    SUBCASE("fixed panes larger than the splitter squeeze the weighted pane to nothing") {
        // The fixed 50 exceed the width, which leaves 40 - 50 = -10 for the weighted pane, and
        // that is held at 0. The bar still takes its 3 pixels, so the next pane starts at 3.
        Layout l(40, 60, CQuarvSplitter::SIDE_BY_SIDE, 3, {{1, W}, {50, F}});
        CHECK(l.windows.Rect(0).Width() == 0);
        CHECK(l.Bar(0) == CRect(0, 0, 3, 60));
        CHECK(l.windows.Rect(1) == CRect(3, 0, 40, 60));  // cut off at the splitter's edge
    }
    SUBCASE("a fixed pane smaller than the bar") {
        // The pane's own part is 1 - 3 = -2, held at 0. The bar keeps its full width, so the next
        // pane starts at 3 and not at 1.
        Layout l(100, 60, CQuarvSplitter::STACKED, 3, {{1, F}, {1, W}});
        CHECK(l.windows.Rect(0) == CRect(0, 0, 100, 0));
        CHECK(l.windows.Rect(1) == CRect(0, 3, 100, 60));
    }
    SUBCASE("a release on the first pixel of the pane before the bar, pressed on the bar's last") {
        Layout l(200, 60, CQuarvSplitter::SIDE_BY_SIDE, 3, {{50, F}, {100, W}});
        REQUIRE(l.Bar(0) == CRect(47, 0, 50, 60));
        // The distance of 0 - 49 = -49 would put the bar at 47 - 49 = -2, so it stops at 0. The
        // stored sizes become 0 + 3 = 3 and 200 - 3 = 197.
        DragBar(l.splitter, CPoint(49, 30), CPoint(0, 30));
        CHECK(l.windows.Rect(0) == CRect(0, 0, 0, 60));
        CHECK(l.Bar(0) == CRect(0, 0, 3, 60));
        CHECK(l.windows.Rect(1) == CRect(3, 0, 200, 60));
        CHECK(l.splitter.GetPaneSize(0) == 3);
        CHECK(l.splitter.GetPaneSize(1) == 197);
    }
}

TEST_CASE("Weights never collapse to zero when a drag squeezes the weighted pane away") {
    Layout l(200, 60, CQuarvSplitter::SIDE_BY_SIDE, 3, {{50, F}, {100, W}});
    // The distance of 199 - 47 = 152 would carry the bar from 47 to 199, but it stops at 200 - 3 =
    // 197 and so stays whole inside the splitter.
    DragBar(l.splitter, CPoint(47, 30), CPoint(199, 30));  // to the last pixel of the pane after the bar
    CHECK(l.windows.Rect(0) == CRect(0, 0, 197, 60));
    CHECK(l.windows.Rect(1) == CRect(200, 0, 200, 60));
    // The pane is 0 pixels wide, yet its weight is kept at 1: shares are divided by the total
    // weight, which would otherwise be 0.
    CHECK(l.splitter.GetPaneSize(1) == 1);
    CHECK(l.splitter.GetTotalWeight() == 1);
    // Pane 0 is fixed and was stored as 197 + 3 = 200, so the remaining 300 - 200 = 100 pixels go
    // to pane 1.
    l.Resize(300, 60);  // the layout still runs: the weighted pane gets the new room
    CHECK(l.windows.Rect(1) == CRect(200, 0, 300, 60));
}

TEST_CASE("An index outside the panes is a failure, an occupied pane is refused") {
    frametest::CTestParent parent(200, 100);
    Panes windows(&parent, 3);
    CQuarvSplitter splitter(&parent, CQuarvSplitter::SIDE_BY_SIDE, 2, 3, kNoMargins);
    uitest::CreateSplitter(splitter, &parent);
    // A splitter made for two panes takes the indexes 0 and 1. A refused call must leave the total
    // weight alone, or later shares would be computed from a wrong sum.
    CHECK_FALSE(splitter.AddPane(-1, windows[0], 10, W));
    CHECK_FALSE(splitter.AddPane(2, windows[0], 10, W));
    CHECK(splitter.GetTotalWeight() == 0);
    CHECK(splitter.AddPane(0, windows[0], 10, W));
    CHECK_FALSE(splitter.AddPane(0, windows[1], 10, W));
    CHECK(splitter.GetPane(0) == windows[0]);
    CHECK(splitter.GetPane(2) == nullptr);

    // Not ready: the last pane was never added, so nothing is laid out or replaced.
    const CRect before = windows.Rect(0);
    splitter.FitToParent();
    splitter.RecalcLayout();
    CHECK(windows.Rect(0) == before);
    CHECK_FALSE(splitter.IsReady());
    CHECK_FALSE(splitter.ReplacePane(0, windows[2]));

    CHECK(splitter.AddPane(1, windows[1], 30, W));
    CHECK(splitter.IsReady());
    CHECK_FALSE(splitter.ReplacePane(2, windows[2]));
    CHECK_FALSE(splitter.ReplacePane(-1, windows[2]));
    CHECK_FALSE(splitter.ReplacePane(0, nullptr));
    splitter.SetPaneSize(5, 10, 10);  // ignored
    // The sum of 10 + 30 = 40 shows that neither the refused calls nor the size for index 5
    // reached the weights.
    CHECK(splitter.GetTotalWeight() == 40);
    CHECK_FALSE(splitter.SetPane(2, 10, W));
}

TEST_CASE("Replacing a pane puts the new window in its place") {
    Layout l(200, 100, CQuarvSplitter::SIDE_BY_SIDE, 3, {{1, W}, {1, W}});
    Panes extra(&l.parent, 1);
    const CRect place = l.windows.Rect(1);
    // The new window takes over the old one's rectangle at once, without a separate layout call.
    // The old one is neither hidden nor destroyed, so a caller that wants it gone has to see to
    // that.
    CHECK(l.splitter.ReplacePane(1, extra[0]));
    CHECK(extra.Rect(0) == place);
    CHECK(l.splitter.GetPane(1) == extra[0]);
    CHECK(l.windows[1]->IsWindowVisible());  // the old window is left as it was
    l.Resize(300, 100);
    CHECK(extra.Rect(0) == CRect(150, 0, 300, 100));
}

TEST_CASE("Nested splitters lay out inside their pane and sit below the panes") {
    frametest::CTestParent parent(300, 200);
    Panes windows(&parent, 3);
    CQuarvSplitter outer(&parent, CQuarvSplitter::SIDE_BY_SIDE, 2, 3, kNoMargins);
    CQuarvSplitter inner(&parent, CQuarvSplitter::STACKED | CQuarvSplitter::THIN_BORDER, 2, 0, kNoMargins);
    uitest::CreateSplitter(outer, &parent);
    uitest::CreateSplitter(inner, &parent);
    REQUIRE(inner.AddPane(0, windows[1], 1, W));
    REQUIRE(inner.AddPane(1, windows[2], 1, W));
    REQUIRE(outer.AddPane(0, windows[0], 100, F));
    // The inner splitter goes in as an ordinary pane window. No layout is asked of it here, so
    // being resized by the outer one has to be enough to lay out its own panes: 200 less two
    // border pixels is 198, and 198 / 2 = 99 rows each.
    REQUIRE(outer.AddPane(1, &inner, 1, W));
    outer.FitToParent();
    CHECK(windows.Rect(0) == CRect(0, 0, 97, 200));
    CHECK(RectInParent(&inner) == CRect(100, 0, 300, 200));
    // Inside the thin border of the inner splitter.
    CHECK(windows.Rect(1) == CRect(101, 1, 299, 100));
    CHECK(windows.Rect(2) == CRect(101, 100, 299, 199));

    // Z-order: the panes on top, the inner splitter below them, the outer one at the bottom.
    CHECK(::GetWindow(parent.m_hWnd, GW_CHILD) != outer.m_hWnd);
    // Panes and splitters overlap as siblings, so a splitter higher in the order could cover its
    // own panes. GW_HWNDLAST gives the bottom window and GW_HWNDPREV the one just above it.
    HWND last = ::GetWindow(windows[0]->m_hWnd, GW_HWNDLAST);
    CHECK(last == outer.m_hWnd);
    CHECK(::GetWindow(outer.m_hWnd, GW_HWNDPREV) == inner.m_hWnd);

    // Replacing the nested pane covers the inner splitter and becomes its first pane.
    Panes extra(&parent, 1);
    // The outer splitter keeps the inner one as its pane 1 and passes the new window on. That
    // window fills the inside of the inner border, over the place of both inner panes.
    CHECK(outer.ReplacePane(1, extra[0]));
    CHECK(extra.Rect(0) == CRect(101, 1, 299, 199));
    CHECK(inner.GetPane(0) == extra[0]);
    CHECK(outer.GetPane(1) == &inner);
}

TEST_CASE("The splitter is known by its run-time class and can be made from it") {
    CRuntimeClass* cls = RUNTIME_CLASS(CQuarvSplitter);
    CHECK(std::string(cls->m_lpszClassName) == "CQuarvSplitter");
    CHECK(CRuntimeClass::FromName("CQuarvSplitter") == cls);
    // CreateObject hands over a new object that the caller must delete; unique_ptr can do so
    // through CObject because its destructor is virtual.
    std::unique_ptr<CObject> made(cls->CreateObject());
    REQUIRE(made);
    CHECK(made->IsKindOf(RUNTIME_CLASS(CQuarvSplitter)));
    CHECK(made->IsKindOf(RUNTIME_CLASS(CWnd)));
    CWnd plain;
    CHECK_FALSE(plain.IsKindOf(RUNTIME_CLASS(CQuarvSplitter)));

    // One made without a parent fits into the window it is created in.
    frametest::CTestParent parent(120, 80);
    Panes windows(&parent, 1);
    auto* splitter = static_cast<CQuarvSplitter*>(made.get());
    uitest::CreateSplitter(*splitter, &parent);
    REQUIRE(splitter->AddPane(0, windows[0], 1, W));
    splitter->FitToParent();
    CHECK(windows.Rect(0) == CRect(0, 0, 120, 80));
}

TEST_CASE("Borders: none for 0x102, one pixel of shadow for 0x200, two etched pixels for 0x400") {
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    struct Pixel {
        int x, y;
        COLORREF colour;
    };
    struct Row {
        int style;
        CRect client, firstPane;
        std::vector<Pixel> pixels;  // of the parent, where the splitter's frame is
    };
    // A border comes off both sides: 100 - 2 = 98 by 60 - 2 = 58 for one pixel, 96 by 56 for two.
    // The first row splits the width, the others the height, so their first pane ends at 1 + 58 /
    // 2 = 30 and 2 + 56 / 2 = 30.
    const Row rows[] = {
        {0x102, CRect(0, 0, 100, 60), CRect(0, 0, 50, 60), {}},
        {0x201, CRect(0, 0, 98, 58), CRect(1, 1, 99, 30),
         {{0, 0, shadow}, {50, 0, shadow}, {99, 59, shadow}, {0, 30, shadow}, {99, 30, shadow}, {50, 59, shadow}}},
        {0x401, CRect(0, 0, 96, 56), CRect(2, 2, 98, 30),
         {{50, 0, shadow}, {0, 30, shadow}, {50, 59, light}, {99, 30, light},      // outer edges
          {50, 1, light}, {1, 30, light}, {50, 58, shadow}, {98, 30, shadow}}},    // inner edges
    };
    for (const Row& r : rows) {
        CAPTURE(r.style);
        Layout l(100, 60, r.style, 0, {{1, W}, {1, W}});
        CRect client;
        l.splitter.GetClientRect(&client);
        CHECK(client == r.client);
        CHECK(l.windows.Rect(0) == r.firstPane);
        // RDW_FRAME includes the non-client area, where the border lies, and RDW_UPDATENOW has the
        // painting done before the call returns, so the pixels read below are current.
        l.splitter.RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        for (const Pixel& p : r.pixels) {
            CAPTURE(p.x);
            CAPTURE(p.y);
            CHECK(frametest::ClientPixel(&l.parent, p.x, p.y) == p.colour);
        }
    }
}

TEST_CASE("Setting sizes: a pane's size waits for the next layout, its size and kind move the weight") {
    Layout l(100, 200, CQuarvSplitter::STACKED, 2, {{40, F}, {1, W}});
    CHECK(l.windows.Rect(0) == CRect(0, 0, 100, 38));
    // For a fixed pane the third argument counts: 60 - 2 = 58 after the next layout. The 999 does
    // not reach the total weight, which stays at 1.
    l.splitter.SetPaneSize(0, 999, 60);
    CHECK(l.windows.Rect(0) == CRect(0, 0, 100, 38));
    l.splitter.RecalcLayout();
    CHECK(l.windows.Rect(0) == CRect(0, 0, 100, 58));
    CHECK(l.windows.Rect(1) == CRect(0, 60, 100, 200));
    CHECK(l.splitter.GetTotalWeight() == 1);
    l.splitter.SetPaneSize(0, 0, -20);
    CHECK(l.splitter.GetPaneSize(0) == 0);

    REQUIRE(l.splitter.SetPane(0, 50, W));
    CHECK(l.splitter.GetTotalWeight() == 51);
    l.splitter.SetBarWidth(0);
    l.splitter.SetMargins(0, 10, 0, 0);
    l.splitter.FitToParent();
    CHECK(RectInParent(&l.splitter) == CRect(0, 10, 100, 200));
    // The share of 186.27 is cut to 186, and the top margin of 10 brings the edge to 196.
    CHECK(l.windows.Rect(0) == CRect(0, 10, 100, 196));  // 190 * 50 / 51
    l.splitter.SetMargins(CRect(0, 0, 0, 0));
    l.splitter.FitToParent();
    l.splitter.Relayout();
    CHECK(RectInParent(&l.splitter) == CRect(0, 0, 100, 200));
    CHECK(l.splitter.SendMessage(0x4C8, 1, 2) == 0);
}

TEST_CASE("The cursor shows the sizing arrows over a bar and the arrow elsewhere" * doctest::test_suite("alone")) {
    Layout side(200, 100, CQuarvSplitter::SIDE_BY_SIDE, 4, {{1, W}, {1, W}});
    // WM_SETCURSOR carries no coordinates, so the real cursor has to be moved to the point first.
    // The whole desktop shares that cursor, so another test moving it at the same time would upset
    // the result.
    auto cursorAt = [](CQuarvSplitter& splitter, CPoint client) {
        CPoint screen(client);
        splitter.ClientToScreen(&screen);
        ::SetCursorPos(screen.x, screen.y);
        // The message position is the cursor's where the last message was taken from the queue.
        splitter.PostMessage(WM_NULL);
        MSG msg;
        // WM_NULL is 0, and with both filter bounds at 0 PeekMessage does not filter by message,
        // so the loop takes other messages queued for this window too and drops them undispatched.
        while (::PeekMessageW(&msg, splitter.m_hWnd, WM_NULL, WM_NULL, PM_REMOVE)) {}
        splitter.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(splitter.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return ::GetCursor();
    };
    // A share of 100 less the bar of 4 puts this bar at 96 to 99. The stacked one below lies at
    // 100 / 2 - 4 = 46 to 49, so y = 48 is on it and y = 20 is on the first pane.
    CHECK(cursorAt(side.splitter, CPoint(98, 50)) == ::LoadCursorW(nullptr, IDC_SIZEWE));
    Layout stacked(200, 100, CQuarvSplitter::STACKED, 4, {{1, W}, {1, W}});
    stacked.parent.SetWindowPos(nullptr, 300, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CHECK(cursorAt(stacked.splitter, CPoint(50, 48)) == ::LoadCursorW(nullptr, IDC_SIZENS));
    stacked.splitter.RecalcLayout();
    CHECK(cursorAt(stacked.splitter, CPoint(50, 20)) == ::LoadCursorW(nullptr, IDC_ARROW));
}
