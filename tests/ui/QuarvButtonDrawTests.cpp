// The buttons' pixels in memory DCs: gradients, the two bitmap copies, pictures, captions, focus.
#include "tests/ui/ButtonFixtures.h"
#include "tests/ui/UiTestRes.h"
#include <cstdlib>

using uitest::CButtonParent;
using uitest::CCanvas;
using uitest::Hex;
using Btn = CQuarvButton;

namespace {

const COLORREF kStart = RGB(244, 250, 255), kEnd = RGB(13, 32, 155);
const COLORREF kCaption = RGB(200, 0, 0);

bool Near(COLORREF a, COLORREF b, int tolerance) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The system's fill is switched off for the life of the object.
struct BandedFill {
    Btn keepLoaded;  // keeps the library and the pointer alive
    Btn::GradientFillFunc saved = Btn::m_dllGradientFillFunc;
    BandedFill() { Btn::m_dllGradientFillFunc = nullptr; }
    ~BandedFill() { Btn::m_dllGradientFillFunc = saved; }
};

// The gradient over a square canvas; the colour at a distance from the start edge, along the middle.
std::function<COLORREF(int)> DrawGradient(CCanvas& canvas, bool vertical) {
    int size = canvas.Width();
    Btn::drawGradientRect(canvas.dc(), CRect(0, 0, size, size), kStart, kEnd, vertical);
    return [&canvas, vertical, size](int i) { return vertical ? canvas.At(size / 2, i) : canvas.At(i, size / 2); };
}

CRect Draw(CQuarvButton* b, CCanvas& canvas, UINT state) {
    DRAWITEMSTRUCT dis = uitest::ItemOf(b, canvas.hdc(), state);
    b->DrawItem(&dis);
    return CRect(dis.rcItem);
}

}

TEST_CASE("drawGradientRect runs from the start colour to the end colour, by the system or in 255 bands") {
    Btn keep;
    REQUIRE((Btn::m_dllGradientFillFunc != nullptr));
    for (bool vertical : {true, false}) {
        CAPTURE(vertical);
        CCanvas canvas(300, 300);
        auto at = DrawGradient(canvas, vertical);
        CHECK(Hex(at(0)) == Hex(kStart));
        CHECK(Near(at(299), kEnd, 2));
        CHECK(Near(at(150), RGB(128, 141, 205), 3));
    }
    BandedFill banded;
    for (bool vertical : {true, false}) {
        CAPTURE(vertical);
        CCanvas canvas(510, 510);
        auto at = DrawGradient(canvas, vertical);
        // Two pixels a band: band i = start + (end - start) * i / 255, cut to an integer.
        CHECK(Hex(at(0)) == Hex(kStart));
        CHECK(Hex(at(1)) == Hex(kStart));
        CHECK(Hex(at(2)) == Hex(RGB(243, 249, 254)));
        CHECK(Hex(at(509)) == Hex(RGB(13, 32, 155)));
        CHECK(Hex(at(255)) == Hex(RGB(128, 141, 205)));
    }
}

TEST_CASE("TransparentBlt leaves out one colour, DisabledBlt greys what is not white") {
    HBITMAP bitmap = uitest::MakeBitmap(10, 10, [](int x, int y) {
        if (x < 5) return RGB(255, 0, 255);           // the transparent colour
        return y < 5 ? RGB(0, 0, 255) : RGB(255, 255, 255);
    });
    CCanvas canvas(20, 20, RGB(0, 128, 0));
    Btn::TransparentBlt(canvas.hdc(), 2, 2, 10, 10, bitmap, 0, 0, RGB(255, 0, 255));
    CHECK(Hex(canvas.At(3, 3)) == Hex(RGB(0, 128, 0)));
    CHECK(Hex(canvas.At(8, 3)) == Hex(RGB(0, 0, 255)));
    CHECK(Hex(canvas.At(8, 9)) == Hex(RGB(255, 255, 255)));
    CHECK(Hex(canvas.At(15, 15)) == Hex(RGB(0, 128, 0)));
    // The target's colours for text and background are as they were.
    CHECK(::GetBkColor(canvas.hdc()) == RGB(255, 255, 255));

    CCanvas grey(20, 20, RGB(255, 255, 255));
    Btn::DisabledBlt(grey.hdc(), 0, 0, 10, 10, bitmap, 0, 0);
    CHECK(Hex(grey.At(2, 2)) == Hex(RGB(208, 208, 208)));
    CHECK(Hex(grey.At(7, 2)) == Hex(RGB(208, 208, 208)));
    CHECK(Hex(grey.At(7, 7)) == Hex(RGB(255, 255, 255)));
    CCanvas onColour(20, 20, RGB(0, 255, 255));
    Btn::DisabledBlt(onColour.hdc(), 0, 0, 10, 10, bitmap, 0, 0);
    CHECK(Hex(onColour.At(2, 2)) == Hex(RGB(0, 208, 208)));  // ANDed onto what is there
    ::DeleteObject(bitmap);
}

TEST_CASE("A picture button: the face with its transparent colour, centred or at the left, greyed when disabled") {
    CButtonParent parent;
    CQuarvButton* b = parent.Add(1, L"", CRect(10, 10, 90, 40), Btn::TYPE_FRAMELESS);
    b->setTextStyle(Btn::TEXT_NONE);
    HBITMAP face = uitest::MakeBitmap(20, 10, [](int x, int) { return x < 10 ? RGB(0, 0, 200) : RGB(255, 255, 255); });
    b->setBitmapHandle(face, nullptr);
    COLORREF ground = ::GetSysColor(COLOR_BTNFACE);
    CCanvas canvas(80, 30, ground);
    Draw(b, canvas, 0);
    // No caption: centred, (80 - 20) / 2 = 30 and (30 - 10) / 2 = 10; white left out.
    CHECK(canvas.ExtentOf(RGB(0, 0, 200), CRect(0, 0, 80, 30)) == CRect(30, 10, 40, 20));
    CHECK(canvas.Extent(ground) == CRect(30, 10, 40, 20));
    // Pressed: a frameless button does not move.
    canvas.Fill(ground);
    Draw(b, canvas, ODS_SELECTED);
    CHECK(canvas.Extent(ground) == CRect(30, 10, 40, 20));

    // Disabled without a second picture: RGB(208,208,208) where the face is not white.
    canvas.Fill(RGB(255, 255, 255));
    Draw(b, canvas, ODS_DISABLED);
    CHECK(canvas.Count(CRect(30, 10, 40, 20), RGB(208, 208, 208)) == 100);
    CHECK(canvas.Count(CRect(40, 10, 50, 20), RGB(255, 255, 255)) == 100);
    // With one, the second picture.
    HBITMAP second = uitest::MakeBitmap(20, 10, uitest::Solid(RGB(90, 90, 0)));
    b->setBitmapHandle(face, second);
    Draw(b, canvas, ODS_DISABLED);
    CHECK(canvas.Count(CRect(30, 10, 50, 20), RGB(90, 90, 0)) == 200);

    // With a caption the picture sits 5 pixels from the left.
    b->setTextStyle(Btn::TEXT_LEFT);
    b->setType(Btn::TYPE_PUSH);
    b->setBitmapHandle(face, nullptr);
    canvas.Fill(ground);
    Draw(b, canvas, 0);
    CHECK(canvas.ExtentOf(RGB(0, 0, 200), CRect(0, 0, 80, 30)) == CRect(5, 10, 15, 20));
    // Pushed, the picture moves by one pixel down and right.
    Draw(b, canvas, ODS_SELECTED);
    CHECK(canvas.ExtentOf(RGB(0, 0, 200), CRect(0, 0, 80, 30)) == CRect(6, 11, 16, 21));
    parent.Remove(1);
    ::DeleteObject(face);
    ::DeleteObject(second);
}

TEST_CASE("The caption rectangle of each text style") {
    CButtonParent parent;
    CQuarvButton* b = parent.Add(1, L"Il", CRect(10, 10, 170, 70), Btn::TYPE_FRAMELESS);
    b->setTextColor(kCaption);
    HBITMAP face = uitest::MakeBitmap(20, 20, uitest::Solid(RGB(0, 0, 200)));
    COLORREF ground = ::GetSysColor(COLOR_BTNFACE);
    CCanvas canvas(160, 60, ground);
    CRect all(0, 0, 160, 60);
    auto caption = [&](Btn::Text style) {
        b->setTextStyle(style);
        canvas.Fill(ground);
        Draw(b, canvas, 0);
        return canvas.ExtentOf(kCaption, all);
    };
    CHECK(caption(Btn::TEXT_NONE).IsRectEmpty());

    // Without a picture.
    CRect left = caption(Btn::TEXT_LEFT);
    CHECK(left.left >= 5);
    CHECK(left.left <= 7);
    CRect centred = caption(Btn::TEXT_CENTER);
    CHECK(std::abs((centred.left + centred.right) - 160) <= 3);
    CRect wrapped = caption(Btn::TEXT_WRAP);
    CHECK(wrapped.left == left.left);

    // With a picture: after it, centred in the room right of it, or under it.
    b->setBitmapHandle(face, nullptr);
    left = caption(Btn::TEXT_LEFT);
    CHECK(left.left >= 5 + 20 + 5);
    CHECK(left.left <= 5 + 20 + 7);
    centred = caption(Btn::TEXT_CENTER);
    int roomLeft = 5 + 20;
    CHECK(std::abs((centred.left + centred.right) - (roomLeft + 160)) <= 3);
    CRect under = caption(Btn::TEXT_UNDER);
    CHECK(std::abs((under.left + under.right) - 160) <= 3);
    CHECK(under.bottom <= 60 - 5);
    CHECK(under.bottom >= 60 - 5 - 4);
    // The picture then sits 5 pixels from the top, centred.
    CHECK(canvas.ExtentOf(RGB(0, 0, 200), all) == CRect(70, 5, 90, 25));

    // Pushed, a framed button's caption moves by one pixel.
    b->setType(Btn::TYPE_PUSH);
    b->setTextStyle(Btn::TEXT_LEFT);
    canvas.Fill(ground);
    Draw(b, canvas, 0);
    CRect normal = canvas.ExtentOf(kCaption, all);
    Draw(b, canvas, ODS_SELECTED);
    canvas.Fill(ground);
    Draw(b, canvas, ODS_SELECTED);
    CHECK(canvas.ExtentOf(kCaption, all) == CRect(normal.left + 1, normal.top + 1, normal.right + 1, normal.bottom + 1));
    // Disabled captions are grey.
    canvas.Fill(ground);
    Draw(b, canvas, ODS_DISABLED);
    CHECK(canvas.ExtentOf(kCaption, all).IsRectEmpty());
    CHECK_FALSE(canvas.ExtentOf(::GetSysColor(COLOR_GRAYTEXT), all).IsRectEmpty());
    parent.Remove(1);
    ::DeleteObject(face);
}

TEST_CASE("A link-look button writes its caption blue and underlined, with no frame") {
    CButtonParent parent;
    CQuarvButton* b = parent.Add(1, L"Sign up", CRect(10, 10, 130, 34), Btn::TYPE_LINK);
    b->setTextStyle(Btn::TEXT_LEFT);
    CCanvas canvas(120, 24, RGB(255, 255, 255));
    Draw(b, canvas, ODS_SELECTED);
    CRect text = canvas.ExtentOf(RGB(0, 0, 224), CRect(0, 0, 120, 24));
    REQUIRE_FALSE(text.IsRectEmpty());
    // The underline: a full row of the caption's colour at its bottom.
    CHECK(canvas.Count(CRect(text.left, text.bottom - 1, text.right, text.bottom), RGB(0, 0, 224)) >= text.Width() - 2);
    CHECK(canvas.Extent(RGB(255, 255, 255)) == text);
}

TEST_CASE("A focus cue only where a caption is drawn") {
    CButtonParent parent;
    CQuarvButton* b = parent.Add(1, L"OK", CRect(10, 10, 110, 40), Btn::TYPE_PUSH);
    b->setFocusStyle(Btn::FOCUS_RECT);
    CCanvas plain(100, 30), focused(100, 30);
    for (Btn::Text style : {Btn::TEXT_NONE, Btn::TEXT_CENTER}) {
        CAPTURE(style);
        b->setTextStyle(style);
        plain.Fill(RGB(255, 255, 255));
        focused.Fill(RGB(255, 255, 255));
        Draw(b, plain, 0);
        Draw(b, focused, ODS_FOCUS);
        int differ = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 100; ++x)
                if (plain.At(x, y) != focused.At(x, y)) ++differ;
        if (style == Btn::TEXT_NONE) CHECK(differ == 0);
        else CHECK(differ > 40);
    }
    // Focus style 0 never draws it.
    b->setFocusStyle(Btn::FOCUS_NONE);
    Draw(b, plain, 0);
    Draw(b, focused, ODS_FOCUS);
    CHECK(plain.Count(CRect(0, 0, 100, 30), RGB(0, 0, 0)) == focused.Count(CRect(0, 0, 100, 30), RGB(0, 0, 0)));
}

TEST_CASE("Check and radio glyphs, and the drop-down arrow") {
    CButtonParent parent;
    CQuarvButton* box = parent.Add(1, L"Remember", CRect(10, 10, 150, 31), Btn::TYPE_CHECK);
    box->setTextStyle(Btn::TEXT_LEFT);
    box->check(true);
    COLORREF ground = ::GetSysColor(COLOR_BTNFACE);
    CCanvas canvas(140, 21, ground);
    Draw(box, canvas, 0);
    // A 14 x 14 glyph at the left edge, (21 - 14) / 3 = 2 from the top, white inside; the caption after it.
    CRect glyph = canvas.ExtentOf(RGB(255, 255, 255), CRect(0, 0, 20, 21));
    REQUIRE_FALSE(glyph.IsRectEmpty());
    CHECK(glyph.left >= 0);
    CHECK(glyph.right <= 14);
    CHECK(glyph.top >= 2);
    CRect text = canvas.ExtentOf(::GetSysColor(COLOR_BTNTEXT), CRect(15, 0, 140, 21));
    CHECK(text.left >= 14 + 5);

    CQuarvButton* drop = parent.Add(2, L"", CRect(10, 40, 110, 64), Btn::TYPE_HOT_DROPDOWN);
    drop->setTextStyle(Btn::TEXT_NONE);
    CCanvas arrow(100, 24, RGB(1, 2, 3));
    Draw(drop, arrow, 0);
    // Rows of 5, 3 and 1 pixels at (right - 10, bottom - 8).
    COLORREF ink = ::GetSysColor(COLOR_BTNTEXT);
    CHECK(arrow.ExtentOf(ink, CRect(0, 0, 100, 24)) == CRect(90, 16, 95, 19));
    CHECK(arrow.Count(CRect(0, 0, 100, 24), ink) == 9);
}
