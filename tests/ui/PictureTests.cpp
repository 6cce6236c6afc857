/*
 * Draws small generated bitmaps through a picture class and reads the pixels back from a memory
 * canvas. The files are written to a scratch folder, so size, colours and orientation are known
 * exactly. Failure is tested as closely as success: a load that fails must leave an empty picture
 * whose calls can still be made. The remaining cases cover who owns the bitmap handed out and
 * loading from a resource.
 */
#include "tests/ui/UiFixtures.h"
#include "tests/ui/UiTestRes.h"
#include "ui/Picture.h"

using uitest::CCanvas;

namespace {

const COLORREF kRed = RGB(220, 30, 30);
const COLORREF kBlue = RGB(30, 30, 220);
const COLORREF kWhite = RGB(255, 255, 255);

// Red over blue: the upper half of the picture is red.
uitest::PixelFunc RedOverBlue(int height) {
    // The height is captured by value because the function is used after this call has returned.
    return [height](int, int y) { return y < height / 2 ? kRed : kBlue; };
}

}

TEST_CASE("A picture that does not load is empty, also after one that did") {
    qvtest::ScratchFolder folder;
    std::wstring good = folder.File(L"good.bmp"), empty = folder.File(L"empty.bmp"), junk = folder.File(L"junk.gif");
    uitest::WriteBmp(good, 8, 8, uitest::Solid(kRed));
    uitest::WriteText(empty, "");
    // The file begins like a GIF but has no usable content, so recognising the signature is not
    // enough to load it.
    uitest::WriteText(junk, "GIF89a not really");

    CPicture picture(good.c_str());
    REQUIRE(picture.IsLoaded());
    struct Row { const char* name; std::wstring path; };
    const Row rows[] = {{"missing", folder.File(L"none.bmp")}, {"empty", empty}, {"not a picture", junk}};
    for (const Row& row : rows) {
        CAPTURE(row.name);
        // Loads the good file again for each row, so the checks show that a failed load drops the
        // earlier picture.
        REQUIRE(picture.Load(good.c_str()));
        CHECK_FALSE(picture.Load(row.path.c_str()));
        CHECK_FALSE(picture.IsLoaded());
        CHECK(picture.GetHandle() == nullptr);
    }
    CPicture fromMissing(folder.File(L"none.bmp").c_str());
    CHECK_FALSE(fromMissing.IsLoaded());
}

TEST_CASE("An empty picture draws nothing, has no size and no handle") {
    CPicture picture;
    CCanvas canvas(40, 40);
    CHECK_FALSE(picture.Draw(canvas.dc()));
    CHECK_FALSE(picture.Draw(canvas.dc(), CPoint(1, 1)));
    CHECK_FALSE(picture.Draw(canvas.dc(), CPoint(1, 1), CSize(5, 5)));
    CHECK_FALSE(picture.Draw(canvas.dc(), 0.5));
    CHECK_FALSE(picture.Draw(canvas.dc(), CPoint(1, 1), 2.0));
    CHECK_FALSE(picture.Draw(canvas.dc(), 0, 0, 10, 10));
    CHECK_FALSE(picture.Draw(canvas.dc(), RGB(0, 255, 0)));
    // The calls above go through the Draw overloads one by one; none may leave a mark on the
    // canvas.
    CHECK(canvas.Extent(kWhite).IsRectEmpty());
    CHECK(picture.GetHandle() == nullptr);
    CHECK(picture.Width() == 0);
    CHECK(picture.Height() == 0);
    CHECK(picture.GetSize(canvas.dc()) == CSize(0, 0));
    // An empty picture yields a bitmap object without a handle, not a null pointer, so the caller
    // can use the result without testing it first.
    CHECK(picture.GetBitmap()->GetSafeHandle() == nullptr);
}

TEST_CASE("A picture draws at its pixel size on a 96-dpi DC, scaled, stretched and upright") {
    qvtest::ScratchFolder folder;
    std::wstring path = folder.File(L"wide.bmp");
    // Width and height differ, so swapping them would show in the covered rectangles.
    uitest::WriteBmp(path, 100, 50, RedOverBlue(50));
    CPicture picture(path.c_str());
    REQUIRE(picture.IsLoaded());
    CCanvas canvas(240, 160);
    // The picture's size is kept in HIMETRIC and converted with the DC's resolution; 100 by 50
    // pixels is right only at 96 dpi.
    REQUIRE(canvas.dc()->GetDeviceCaps(LOGPIXELSX) == 96);
    CHECK(picture.GetSize(canvas.dc()) == CSize(100, 50));
    // HIMETRIC: 100 pixels at 96 dpi are 26.46 mm.
    CHECK(picture.Width() == doctest::Approx(2646).epsilon(0.002));

    struct Row { const char* name; std::function<bool(CDC*)> draw; CRect covered; };
    // Scaling starts from the given point: twice the size at (5, 5) ends at 5 + 200 = 205 and 5 +
    // 100 = 105. Stretching to a size gives up the proportions.
    const Row rows[] = {
        {"natural", [&](CDC* dc) { return picture.Draw(dc); }, CRect(0, 0, 100, 50)},
        {"at a point", [&](CDC* dc) { return picture.Draw(dc, CPoint(30, 20)); }, CRect(30, 20, 130, 70)},
        {"half", [&](CDC* dc) { return picture.Draw(dc, 0.5); }, CRect(0, 0, 50, 25)},
        {"twice at a point", [&](CDC* dc) { return picture.Draw(dc, CPoint(5, 5), 2.0); }, CRect(5, 5, 205, 105)},
        {"stretched", [&](CDC* dc) { return picture.Draw(dc, CPoint(10, 10), CSize(30, 120)); }, CRect(10, 10, 40, 130)},
        {"rectangle", [&](CDC* dc) { return picture.Draw(dc, 7, 8, 60, 60); }, CRect(7, 8, 67, 68)},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        // Clears what the previous row drew, which would otherwise enlarge the measured extent.
        canvas.Fill(kWhite);
        CHECK(row.draw(canvas.dc()));
        CRect extent = canvas.Extent(kWhite);
        CHECK(extent == row.covered);
        // Upright: red on top, blue at the bottom.
        CHECK(canvas.At(row.covered.left + 1, row.covered.top + 1) == kRed);
        // The bottom of a CRect is exclusive, so bottom - 2 is one row inside the last one. A
        // picture drawn upside down would show red here.
        CHECK(canvas.At(row.covered.left + 1, row.covered.bottom - 2) == kBlue);
    }

    canvas.Fill(kWhite);
    CHECK(picture.Draw(canvas.dc(), RGB(0, 255, 0)));
    CHECK(canvas.Extent(kWhite) == CRect(0, 0, 100, 50));
    CHECK(canvas.At(50, 10) == kRed);
}

TEST_CASE("The bitmap of a picture is the caller's copy, one of a missing file holds nothing") {
    qvtest::ScratchFolder folder;
    std::wstring path = folder.File(L"face.bmp");
    uitest::WriteBmp(path, 16, 16, uitest::Solid(kBlue));
    CPicture picture(path.c_str());
    REQUIRE(picture.GetHandle());
    {
        // The copy deletes its bitmap when the block ends. With a shared handle, the drawing after
        // the block would lose its picture.
        std::unique_ptr<CBitmap> copy = picture.GetBitmap();
        REQUIRE(copy->GetSafeHandle());
        CHECK(copy->GetSafeHandle() != picture.GetHandle());
        BITMAP bm{};
        copy->GetBitmap(&bm);
        CHECK(bm.bmWidth == 16);
    }
    // The copy is gone; the picture still draws.
    CCanvas canvas(20, 20);
    CHECK(picture.Draw(canvas.dc()));
    CHECK(canvas.At(8, 8) == kBlue);

    std::unique_ptr<CBitmap> fromFile = CPicture::GetBitmap(path.c_str());
    CHECK(fromFile->GetSafeHandle());
    std::unique_ptr<CBitmap> missing = CPicture::GetBitmap(folder.File(L"none.bmp").c_str());
    CHECK(missing->GetSafeHandle() == nullptr);
    CImageList list;
    REQUIRE(list.Create(16, 16, ILC_COLOR24, 2, 1));
    // An image list turns down a bitmap without a handle and returns -1, so a missing file adds no
    // entry.
    CHECK(list.Add(missing.get(), RGB(0, 0, 0)) == -1);
    CHECK(list.GetImageCount() == 0);
}

TEST_CASE("A picture loads from a resource of the program") {
    int length = 0;
    // With a null buffer the call only reports the size, through length.
    REQUIRE(CPicture::GetResource(MAKEINTRESOURCEW(IDR_TEST_PICTURE), L"PICTURE", nullptr, length));
    CHECK(length == 1782);
    std::string small(10, '\0');
    // The length goes in as the size of the buffer: 10 bytes cannot hold 1782, so the call fails.
    int tooSmall = 10;
    CHECK_FALSE(CPicture::GetResource(MAKEINTRESOURCEW(IDR_TEST_PICTURE), L"PICTURE", &small[0], tooSmall));
    CHECK_FALSE(CPicture::GetResource(MAKEINTRESOURCEW(999), L"PICTURE", nullptr, length));

    CPicture picture;
    // Load takes the resource type first and the name second, the reverse of GetResource.
    REQUIRE(picture.Load(L"PICTURE", MAKEINTRESOURCEW(IDR_TEST_PICTURE)));
    CCanvas canvas(30, 30);
    CHECK(picture.GetSize(canvas.dc()) == CSize(24, 24));
    CHECK_FALSE(picture.Load(L"PICTURE", MAKEINTRESOURCEW(999)));
    CHECK_FALSE(picture.IsLoaded());
}
