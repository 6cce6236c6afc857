// Labels: the gradient rule, the text forms, the setters, and what a click opens.
#include "tests/ui/UiFixtures.h"
#include "tests/support/LogCapture.h"
#include "ui/LabelCtrl.h"
#include <cstdlib>
#include <memory>

using uitest::CCanvas;
using uitest::CTestParent;
using uitest::Hex;
using uitest::Join;

namespace {

// A label whose opening is recorded instead of done.
class CRecordingLabel : public CLabelCtrl {
public:
    std::vector<std::string> opened;
protected:
    // Takes the place of the step that hands a target to the shell, so a click in a test starts no
    // browser or mail program. A null verb is written as "(none)", which keeps it apart from
    // "open".
    BOOL ShellOpen(LPCTSTR verb, LPCTSTR target) override {
        opened.push_back(std::string(verb ? qvtest::Narrow(verb) : "(none)") + " " + qvtest::Narrow(target));
        return TRUE;
    }
};

// A parent window that owns its labels and records the notifications it receives. Pointers
// returned by Add stay valid until the parent goes: when the vector grows it moves the
// unique_ptrs, not the labels.
class CLabelParent : public CTestParent {
public:
    CLabelParent() : CTestParent(400, 300) {}
    ~CLabelParent() override {
        // The labels must go while their windows still exist. Left to the vector's own destructor,
        // they would be destroyed after DestroyWindow had already taken the child windows.
        labels.clear();
        DestroyWindow();
    }
    CRecordingLabel* Add(int id, const wchar_t* text, CRect rect, DWORD style = SS_LEFT) {
        // The window is a plain STATIC that has its text, style and font before the label
        // attaches. The label sees neither the creation messages nor the WM_SETFONT below, so it
        // has to work from the state the window already holds.
        HWND h = ::CreateWindowExW(0, L"STATIC", text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top, rect.Width(),
                                   rect.Height(), m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   ::GetModuleHandleW(nullptr), nullptr);
        REQUIRE(h);
        ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        labels.push_back(std::make_unique<CRecordingLabel>());
        REQUIRE(labels.back()->SubclassWindow(h));
        return labels.back().get();
    }
    std::vector<std::unique_ptr<CRecordingLabel>> labels;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        char text[64];
        // A click on control 7 gives "notify7:7:8200": wParam, idFrom, then the code in
        // hexadecimal. The longest case is 6 + 11 + 1 + 11 + 1 + 8 = 38 characters, which fits the
        // buffer.
        snprintf(text, sizeof(text), "notify%d:%d:%x", static_cast<int>(wParam), static_cast<int>(nm->idFrom), nm->code);
        events.push_back(text);
        return CTestParent::OnNotify(wParam, lParam, result);
    }
};

// The label drawn into a canvas of its client size.
std::unique_ptr<CCanvas> Paint(CLabelCtrl* label, COLORREF ground = RGB(1, 2, 3)) {
    CRect r;
    label->GetClientRect(&r);
    // The ground colour differs from the colours the tests give their labels, so a pixel that
    // still has it was not painted.
    auto canvas = std::make_unique<CCanvas>(r.Width(), r.Height(), ground);
    label->DrawTo(canvas->dc());
    return canvas;
}

// The expected colour of one band: step 0 gives a, step 198 gives b. The cast drops the fraction,
// so grey 230 to white 255 at step 99 is 230 + 12.5, stored as 242. The label must round the same
// way, since the tests compare exact colours.
COLORREF Blend(COLORREF a, COLORREF b, int step) {
    auto c = [step](int x, int y) { return static_cast<int>(x + (y - x) * step / 198.0f); };
    return RGB(c(GetRValue(a), GetRValue(b)), c(GetGValue(a), GetGValue(b)), c(GetBValue(a), GetBValue(b)));
}

}

TEST_CASE("The label gradient: 198 steps of blend and a contrast strip at one edge") {
    CLabelParent parent;
    const COLORREF grey = RGB(230, 230, 230), white = RGB(255, 255, 255);
    // 255 pixels down: one band a row.
    CRecordingLabel* down = parent.Add(1, L"", CRect(0, 0, 40, 255));
    // With a height of 255 the row number is the band number: rows 0 to 198 blend from A to B, 199
    // to 253 stay B, and row 254 is the contrast strip in A.
    down->SetBkColor(grey, white, CLabelCtrl::GRADIENT_DOWN);
    auto canvas = Paint(down);
    CHECK(Hex(canvas->At(20, 0)) == Hex(grey));
    CHECK(Hex(canvas->At(20, 99)) == Hex(Blend(grey, white, 99)));
    CHECK(Hex(canvas->At(20, 198)) == Hex(Blend(grey, white, 198)));
    for (int y : {199, 230, 253}) CHECK(Hex(canvas->At(20, y)) == Hex(white));
    CHECK(Hex(canvas->At(20, 254)) == Hex(grey));

    // Swapped: the first row is B, bands 0 to 63 A, the last band 190/198 of the way.
    down->SetBkColor(white, grey, 1);
    // Here row y stands at step y - 64. Row 164 is step 100, 255 - 12.6 = 242; row 254 is step
    // 190, 255 - 23.99 = 231, so the blend ends just short of the full grey of 230.
    canvas = Paint(down);
    CHECK(Hex(canvas->At(20, 0)) == Hex(grey));
    CHECK(Hex(canvas->At(20, 1)) == Hex(white));
    CHECK(Hex(canvas->At(20, 63)) == Hex(white));
    CHECK(Hex(canvas->At(20, 64)) == Hex(white));
    CHECK(Hex(canvas->At(20, 164)) == Hex(Blend(white, grey, 100)));
    CHECK(Hex(canvas->At(20, 254)) == Hex(Blend(white, grey, 190)));

    // Mode 2 runs across: the strip of A is the rightmost band.
    CRecordingLabel* across = parent.Add(2, L"", CRect(0, 0, 255, 20));
    across->SetBkColor(grey, white, CLabelCtrl::GRADIENT_ACROSS);
    canvas = Paint(across);
    CHECK(Hex(canvas->At(0, 10)) == Hex(grey));
    // Column 220 lies in the solid stretch of B between 199 and 253. The two checks at column 254
    // show that the strip runs up to the top row too.
    CHECK(Hex(canvas->At(220, 10)) == Hex(white));
    CHECK(Hex(canvas->At(254, 10)) == Hex(grey));
    CHECK(Hex(canvas->At(254, 0)) == Hex(grey));

    // Back to a solid colour; see-through labels fill nothing.
    across->SetBkColor(RGB(10, 20, 30));
    canvas = Paint(across);
    CHECK(Hex(canvas->At(100, 10)) == Hex(RGB(10, 20, 30)));
    across->SetTransparent(true);
    CHECK((across->GetExStyle() & WS_EX_TRANSPARENT) != 0);
    canvas = Paint(across);
    CHECK(Hex(canvas->At(100, 10)) == Hex(RGB(1, 2, 3)));
}

TEST_CASE("Text forms: word wrap, centre, right, and the centred image form with one or two lines") {
    CLabelParent parent;
    const COLORREF ink = RGB(0, 0, 160), ground = RGB(250, 250, 250);
    // Paints the label and returns the box around its ink-coloured pixels. The checks allow a few
    // pixels either way because glyph shapes and side bearings depend on the font.
    auto textBox = [&](CRecordingLabel* label) {
        label->SetBkColor(ground).SetTextColor(ink);
        auto c = Paint(label);
        return c->ExtentOf(ink, CRect(0, 0, c->Width(), c->Height()));
    };
    CRecordingLabel* left = parent.Add(1, L"Files", CRect(0, 0, 200, 60), SS_LEFT);
    CRecordingLabel* centre = parent.Add(2, L"Files", CRect(0, 0, 200, 60), SS_CENTER);
    CRecordingLabel* right = parent.Add(3, L"Files", CRect(0, 0, 200, 60), SS_RIGHT);
    CRecordingLabel* middle = parent.Add(4, L"Files", CRect(0, 0, 200, 60), SS_LEFT | SS_CENTERIMAGE);
    CRecordingLabel* twoLines = parent.Add(5, L"Files\r\nFolders", CRect(0, 0, 200, 60), SS_LEFT | SS_CENTERIMAGE);
    CRect l = textBox(left), c = textBox(centre), r = textBox(right), m = textBox(middle), t = textBox(twoLines);
    CHECK(l.left <= 2);
    CHECK(l.top <= 3);
    // For centred text the left and right edges add up to the width: a box from 80 to 120 gives
    // 200. A difference of 5 means the text is at most 2.5 pixels off centre. The vertical check
    // on m uses the same sum with the height of 60.
    CHECK(std::abs(c.left + c.right - 200) <= 5);
    CHECK(r.right >= 194);
    CHECK(std::abs(m.top + m.bottom - 60) <= 4);
    // Two lines in the centred image form keep a small inset, 5 to 7 pixels from the left and 7 to
    // 10 from the top. The height check below shows that the second line was really drawn.
    CHECK(t.left >= 5);
    CHECK(t.left <= 7);
    CHECK(t.top >= 7);
    CHECK(t.top <= 10);
    CHECK(t.Height() > m.Height() + 5);

    // SetAlignment: the low bits of the style and the centred image form.
    left->SetAlignment(CLabelCtrl::ALIGN_RIGHT);
    CHECK((left->GetStyle() & 0x3) == SS_RIGHT);
    CHECK((left->GetStyle() & SS_CENTERIMAGE) != 0);
    CRect moved = textBox(left);
    CHECK(moved.right >= 194);
    CHECK(std::abs(moved.top + moved.bottom - 60) <= 4);
}

TEST_CASE("Blinking text, 3D text and a picture at the right end") {
    CLabelParent parent;
    const COLORREF ink = RGB(0, 0, 160), ground = RGB(250, 250, 200);
    CRecordingLabel* label = parent.Add(1, L"Transfer", CRect(0, 0, 200, 30), SS_CENTER | SS_CENTERIMAGE);
    label->SetBkColor(ground).SetTextColor(ink).SetBlinkText(true);
    // Phase 0: the text in the background's colour.
    auto canvas = Paint(label);
    CHECK(canvas->Extent(ground).IsRectEmpty());
    // The tick is sent by hand, so the phase flips at once and the test needs neither a wait nor a
    // message loop.
    label->SendMessage(WM_TIMER, 1);
    canvas = Paint(label);
    CHECK_FALSE(canvas->ExtentOf(ink, CRect(0, 0, 200, 30)).IsRectEmpty());
    label->SetBlinkText(false);
    // A tick that arrives after blinking was switched off must not hide the text again.
    label->SendMessage(WM_TIMER, 1);
    canvas = Paint(label);
    CHECK_FALSE(canvas->ExtentOf(ink, CRect(0, 0, 200, 30)).IsRectEmpty());

    // Style 1 puts the highlight one pixel right of and below the text, style 0 one pixel left of
    // and above it. The ink itself stays in place, so the box measured here also serves for the
    // style 0 checks.
    label->SetText3D(true, 1).SetHiliteColor(RGB(255, 255, 255));
    canvas = Paint(label);
    CRect text = canvas->ExtentOf(ink, CRect(0, 0, 200, 30));
    CRect light = canvas->ExtentOf(RGB(255, 255, 255), CRect(0, 0, 200, 30));
    REQUIRE_FALSE(light.IsRectEmpty());
    CHECK(light.right == text.right + 1);
    CHECK(light.bottom == text.bottom + 1);
    label->SetText3D(true, 0);
    light = Paint(label)->ExtentOf(RGB(255, 255, 255), CRect(0, 0, 200, 30));
    CHECK(light.left == text.left - 1);
    CHECK(light.top == text.top - 1);

    // Six green columns, then six white ones. The green half shows where the picture lands, the
    // white half whether the label's background comes through.
    HBITMAP picture = uitest::MakeBitmap(12, 10, [](int x, int) { return x < 6 ? RGB(0, 160, 0) : RGB(255, 255, 255); });
    label->SetText3D(false).SetBkColor(ground);
    label->SetBitmap(picture);
    canvas = Paint(label);
    // The 12-pixel picture starts at 200 - 10 - 12 = 178, which leaves a margin of 10 at the
    // right, and at (30 - 10) / 2 = 10 from the top. Its green half ends at 184.
    CHECK(canvas->ExtentOf(RGB(0, 160, 0), CRect(0, 0, 200, 30)) == CRect(178, 10, 184, 20));
    CHECK(Hex(canvas->At(186, 15)) == Hex(ground));
    // The label lets go of the bitmap before the test deletes it; the handle belongs to the
    // caller.
    label->SetBitmap(nullptr);
    ::DeleteObject(picture);
}

TEST_CASE("Font setters build the label's font, a long face name keeps 31 characters") {
    CLabelParent parent;
    CRecordingLabel* label = parent.Add(1, L"Title", CRect(0, 0, 200, 40));
    label->SetFontBold(true);
    CHECK(label->GetLogFontDesc().lfWeight == FW_BOLD);
    label->SetFontItalic(true).SetFontUnderline(true);
    CHECK(label->GetLogFontDesc().lfItalic);
    CHECK(label->GetLogFontDesc().lfUnderline);
    // The name has 40 characters. lfFaceName holds 32 including the terminator, so 31 remain: the
    // 26 capitals and "abcde".
    label->SetFontName(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", HANGUL_CHARSET);
    CHECK(std::wstring(label->GetLogFontDesc().lfFaceName) == L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
    CHECK(label->GetLogFontDesc().lfCharSet == HANGUL_CHARSET);
    label->SetFontName(L"Tahoma").SetFontSize(12);
    // 12 points at 96 dpi: 16 pixels.
    CHECK(std::abs(label->GetLogFontDesc().lfHeight) == 16);
    // lfEscapement counts tenths of a degree, so 90 degrees become 900.
    label->SetRotation(90, false);
    CHECK(label->GetLogFontDesc().lfEscapement == 900);
    LOGFONTW lf{};
    lf.lfHeight = -20;
    lstrcpyW(lf.lfFaceName, L"Tahoma");
    // Replaces the whole description instead of merging it: the weight falls back to the 0 of lf
    // although bold was set earlier.
    label->SetLogFont(lf);
    CHECK(label->GetLogFontDesc().lfHeight == -20);
    CHECK(label->GetLogFontDesc().lfWeight == 0);

    // Frames and text.
    label->SetBorder(true).SetSunken(true);
    CHECK((label->GetStyle() & WS_BORDER) != 0);
    CHECK((label->GetExStyle() & WS_EX_STATICEDGE) != 0);
    label->SetBorder(false).SetSunken(false);
    CHECK((label->GetStyle() & WS_BORDER) == 0);
    CHECK((label->GetExStyle() & WS_EX_STATICEDGE) == 0);
    label->SetText(L"New title");
    CString text;
    label->GetWindowText(text);
    CHECK(text == L"New title");
    CLabelCtrl unattached;
    unattached.SetText(L"ignored").SetFontBold(true);  // before the window exists: stored, no paint
}

TEST_CASE("A link label opens only its own web or mail target, or only notifies its parent") {
    qvtest::ScratchRegistry registry;
    qvtest::ScratchAppData appData;
    CLabelParent parent;
    // The label's text names a program on purpose. If a click fell back on the text when no target
    // is set, that path would turn up in the opened list.
    CRecordingLabel* label = parent.Add(7, L"c:\\windows\\system32\\calc.exe", CRect(0, 0, 200, 20));

    // Notify: the parent hears of the click, nothing opens.
    label->SetLink(true, true).SetLinkTarget(L"https://example.com/");
    // A static control takes part in mouse hit testing only with SS_NOTIFY; without it real clicks
    // go through to the window below.
    CHECK((label->GetStyle() & SS_NOTIFY) != 0);
    label->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    CHECK(Join(parent.events) == "notify7:7:8200");
    CHECK(label->opened.empty());

    struct Row { bool mail; const wchar_t* target; const char* opened; };
    // An empty third column means refused. A web link takes http and https targets; a mail link
    // takes one bare address, with or without "mailto:", and the prefix is not doubled. Appended
    // fields, a second @ sign and quotes are turned down.
    const Row rows[] = {
        {false, L"https://example.com/help?a=1", "open https://example.com/help?a=1"},
        {false, L"http://example.com/", "open http://example.com/"},
        {false, L"", ""},  // never the label's text
        {false, L"file:///c:/windows/system32/calc.exe", ""},
        {false, L"c:\\windows\\notepad.exe", ""},
        {false, L"mailto:someone@example.com", ""},
        {false, L"javascript:alert(1)", ""},
        {true, L"someone@example.com", "(none) mailto:someone@example.com"},
        {true, L"mailto:first.last+tag@mail.example.co.kr", "(none) mailto:first.last+tag@mail.example.co.kr"},
        {true, L"someone@example.com?attach=c:\\secret.txt", ""},
        {true, L"a@b.com&cc=x@y.com", ""},
        {true, L"a@b@c.com", ""},
        {true, L"\"-x\"@example.com", ""},
        {true, L"", ""},
    };
    for (const Row& row : rows) {
        CAPTURE(qvtest::Narrow(row.target));
        // One label serves all the rows, so the list is emptied and the link kind set again before
        // each click.
        label->opened.clear();
        if (row.mail) label->SetMailLink(true, false);
        else label->SetLink(true, false);
        label->SetLinkTarget(row.target);
        label->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        CHECK(Join(label->opened) == row.opened);
    }
    std::string log = qvtest::ReadWholeFile(qvtest::DayLogPath(appData.Path()));
    // A refused target is also written, in quotes, to the day's log, which lies in the scratch
    // folder of this test.
    CHECK(log.find("refused to open \"javascript:alert(1)\"") != std::string::npos);

    // Off: no SS_NOTIFY, and a click does nothing.
    label->SetLink(false, false);
    CHECK((label->GetStyle() & SS_NOTIFY) == 0);
    label->opened.clear();
    label->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    CHECK(label->opened.empty());

    // The link cursor.
    HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND);
    label->SetLinkCursor(hand);
    // Returning TRUE ends the handling of WM_SETCURSOR, so no default cursor replaces the hand.
    // The link is switched off by now, yet the cursor set for it is still used.
    CHECK(label->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(label->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)) == TRUE);
    CHECK(::GetCursor() == hand);
}
