/*
 * Takes one hover tip through its life: a point tracked before the window exists, creation, two
 * regions, points on and inside their edges, the delayed appearance, and the hiding when another
 * point is tracked.
 */
#include "tests/ui/UiFixtures.h"
#include "ui/TipWnd.h"

using uitest::CTestParent;

TEST_CASE("The hover tip shows the text of the region strictly around the point, after its delay") {
    CTestParent parent(300, 200);
    CTipWnd tip;
    CHECK(tip.GetDelay() == 1000);
    tip.TrackPoint(20, 20);  // no window yet: nothing
    REQUIRE(tip.Create(&parent));
    CString name;
    tip.GetWindowText(name);
    CHECK(name == L"ITS ME");
    CHECK((tip.GetStyle() & WS_CHILD) != 0);
    CHECK_FALSE(tip.IsWindowVisible());
    CRect rect;
    tip.GetWindowRect(&rect);
    CHECK(rect.Size() == CSize(10, 10));

    tip.AddRegion(CTipRegion(CRect(10, 10, 100, 40), L"Upload the chosen files"));
    tip.AddRegion(CTipRegion(CRect(10, 50, 100, 80), L"Download"));
    tip.SetDelay(30);
    CHECK(tip.GetDelay() == 30);

    // On the border: outside.
    for (CPoint border : {CPoint(10, 20), CPoint(100, 20), CPoint(50, 10), CPoint(50, 40)}) {
        // The four points lie on the left, right, top and bottom edges of the first region.
        // PtInRect counts the left and top edges as inside, so it alone would not give the -1
        // expected here.
        tip.TrackPoint(border.x, border.y);
        CHECK(tip.GetCurrentRegion() == -1);
    }
    tip.TrackPoint(20, 60);
    CHECK(tip.GetCurrentRegion() == 1);
    CHECK_FALSE(tip.IsShown());
    CHECK(qvtest::PumpUntil([&] { return tip.IsShown(); }, 2000));
    CHECK(tip.IsWindowVisible());
    tip.UpdateWindow();
    // The box starts at the point and fits the text, one pixel bigger on every side.
    CRect box;
    tip.GetWindowRect(&box);
    parent.ScreenToClient(&box);
    // GetWindowRect answers in screen coordinates, hence the conversion above. The tracked point
    // (20, 60) less the one pixel of growth gives (19, 59).
    CHECK(box.TopLeft() == CPoint(19, 59));
    CHECK(box.Width() > 20);
    CHECK(box.Height() >= 15);
    CHECK(frametest::ClientPixel(&tip, 0, 0) == RGB(0, 0, 0));
    CHECK(frametest::ClientPixel(&tip, box.Width() - 3, box.Height() / 2) == RGB(255, 255, 0));

    // Another point hides the tip and starts again.
    tip.TrackPoint(30, 20);
    CHECK_FALSE(tip.IsShown());
    CHECK_FALSE(tip.IsWindowVisible());
    CHECK(tip.GetCurrentRegion() == 0);
    tip.HideTip();
    CHECK_FALSE(tip.IsWindowVisible());
    tip.DestroyWindow();
}
