/*
 * Tests the image list wrapper in two parts: a list built from a bitmap strip is drawn, edited,
 * borrowed and copied, and then its images are dragged across a window. Drawing is checked by
 * reading pixels from a white memory surface or from the window itself. The drag calls are static
 * and share one drag at a time, so they have to run in order: BeginDrag, DragEnter, moves,
 * DragLeave, EndDrag. Lists and icons handed to the caller are released by the test.
 */
#include "tests/frame/ControlFixtures.h"
#include "tests/frame/FrameTestRes.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kMagenta = RGB(255, 0, 255);

// The drag image may be drawn blended with what lies under it.
bool Reddish(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 128 && GetBValue(c) < 128; }

// A white 32 x 32 memory surface.
struct Surface {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    Surface() {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(nullptr, 32, 32);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 32, 32, kWhite);
    }
    // The bitmap has to leave the DC before the members are destroyed, since a selected bitmap
    // cannot be deleted.
    ~Surface() { dc.SelectObject(old); }
};

}

TEST_CASE("An image list made from a bitmap strip draws its images without the mask colour") {
    CImageList list;
    // The second argument is the width of one image, so the strip is cut into 16-pixel pieces and
    // yields three.
    REQUIRE(list.Create(IDB_TEST_STRIP, 16, 1, kMagenta));
    CHECK(list.GetImageCount() == 3);
    int cx = 0, cy = 0;
    CHECK(list.GetIconSize(&cx, &cy));
    CHECK((cx == 16 && cy == 16));

    Surface s;
    CHECK(list.Draw(&s.dc, 0, CPoint(0, 0), ILD_TRANSPARENT));
    CHECK(s.dc.GetPixel(8, 8) == kRed);
    CHECK(s.dc.GetPixel(0, 0) == kWhite);  // the magenta pixel is masked out
    CHECK(list.Draw(&s.dc, 2, CPoint(16, 16), ILD_NORMAL));
    // Image 2 was drawn at (16, 16) and covers 16 to 31, so this is its middle.
    CHECK(s.dc.GetPixel(24, 24) == RGB(0, 0, 255));
    CHECK_FALSE(list.Draw(nullptr, 0, CPoint(0, 0), ILD_NORMAL));

    // Replacing and adding pictures; a bitmap object without a handle adds nothing.
    CBitmap red;
    REQUIRE(red.LoadBitmap(IDB_TEST_STRIP));
    CBitmap empty;
    CHECK(list.Add(&empty, kMagenta) == -1);
    CHECK(list.GetImageCount() == 3);
    // Add returns the index of the first new image, which equals the old count.
    CHECK(list.Add(&red, kMagenta) == 3);  // the strip again: three more images
    CHECK(list.GetImageCount() == 6);
    // Taking out the last image leaves the indexes of the others as they were.
    CHECK(list.Remove(5));
    CHECK(list.GetImageCount() == 5);
    // The call returns the previous colour, and CLR_NONE says that no background had been set.
    CHECK(list.SetBkColor(RGB(0, 0, 0)) == CLR_NONE);
    CHECK(list.GetBkColor() == RGB(0, 0, 0));
    // The extracted icon is a new one that the caller has to destroy. Replace copies its picture,
    // so the icon can go right afterwards.
    HICON icon = list.ExtractIcon(1);
    REQUIRE(icon);
    CHECK(list.Replace(0, icon) == 0);
    ::DestroyIcon(icon);
    CHECK(list.Add(::LoadIconW(nullptr, IDI_APPLICATION)) == 5);

    // A wrapper of a borrowed list leaves it alive.
    CImageList* borrowed = CImageList::FromHandle(list.m_hImageList);
    CHECK(borrowed == CImageList::FromHandle(list.m_hImageList));
    CImageList::DeleteTempMap();
    CHECK(list.GetImageCount() == 6);

    CImageList copy;
    REQUIRE(copy.Create(&list));
    CHECK(copy.GetImageCount() == 6);
    // Detach gives up ownership, so the wrapper will not destroy the list and the test has to; its
    // success also shows that the handle was still valid.
    HIMAGELIST detached = copy.Detach();
    CHECK(copy.m_hImageList == nullptr);
    CHECK(ImageList_Destroy(detached));
}

TEST_CASE("An image drag shows over its window and leaves nothing behind when it ends") {
    frametest::CTestParent surface(200, 200);
    CImageList list;
    REQUIRE(list.Create(IDB_TEST_STRIP, 16, 1, kMagenta));
    REQUIRE(frametest::ClientPixel(&surface, 70, 70) == kWhite);

    // The second round proves that ending a drag clears everything that could block or disturb the
    // next one.
    for (int round = 0; round < 2; ++round) {
        CAPTURE(round);
        // With the hot spot at (0, 0) the image hangs from the pointer by its top-left corner. At
        // (60, 60) it covers 60 to 75, so (68, 68) is inside, while (58, 58) belonged only to the
        // first position, 50 to 65.
        REQUIRE(list.BeginDrag(0, CPoint(0, 0)));
        CHECK(CImageList::DragEnter(&surface, CPoint(50, 50)));
        CHECK(CImageList::DragMove(CPoint(60, 60)));
        CHECK(Reddish(frametest::ClientPixel(&surface, 68, 68)));
        CHECK(frametest::ClientPixel(&surface, 58, 58) == kWhite);  // moved away from the first place
        CPoint at, hotSpot;
        CImageList* dragged = CImageList::GetDragImage(&at, &hotSpot);
        REQUIRE(dragged);
        CHECK(dragged->GetImageCount() == 1);
        CHECK(at == CPoint(60, 60));

        // Hiding does not end the drag: the image comes back at the same place when it is shown
        // again.
        CHECK(CImageList::DragShowNolock(FALSE));
        CHECK(frametest::ClientPixel(&surface, 68, 68) == kWhite);
        CHECK(CImageList::DragShowNolock(TRUE));
        CHECK(Reddish(frametest::ClientPixel(&surface, 68, 68)));

        CHECK(CImageList::DragLeave(&surface));
        CHECK(frametest::ClientPixel(&surface, 68, 68) == kWhite);
        CImageList::EndDrag();
        CHECK(CImageList::GetDragImage(nullptr, nullptr) == nullptr);
        CHECK(list.GetImageCount() == 3);
    }

    // The explorer's drag: the row's own image, over the whole screen, with a hot spot off the image.
    CListCtrl rows;
    REQUIRE(rows.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 100), &surface, 1));
    rows.InsertColumn(0, L"Name", LVCFMT_LEFT, 150);
    rows.InsertItem(0, L"file.txt");
    CPoint origin(0, 0);
    CImageList* image = rows.CreateDragImage(0, &origin);
    REQUIRE(image);
    // The negative hot spot lies above and to the left of the image, so the picture appears 10
    // pixels right of the pointer and 14 below it.
    CHECK(image->BeginDrag(0, CPoint(-10, -14)));
    CHECK(CImageList::DragEnter(CWnd::GetDesktopWindow(), CPoint(100, 100)));
    CHECK(CImageList::DragMove(CPoint(120, 110)));
    CHECK(CImageList::DragLeave(CWnd::GetDesktopWindow()));
    CImageList::EndDrag();
    // CreateDragImage hands over a new list that the caller deletes, here only after the drag has
    // ended.
    delete image;
    CHECK(CImageList::GetDragImage(nullptr, nullptr) == nullptr);
}
