// What a person does with the buttons: clicks, checks, groups, the split part, hovering, the
// registry-backed check state, the pop-up menu; and what the button owns.
#include "tests/ui/ButtonFixtures.h"
#include "tests/ui/UiTestRes.h"
#include "common/QuarvSettings.h"

using uitest::CButtonParent;
using uitest::Join;
using Btn = CQuarvButton;

namespace {

// Press and release straight after each other: nothing of the queue (a focus change by a window of
// another test) can come between them.
void ClickAt(CWnd* button, int x, int y) {
    ::SendMessageW(button->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageW(button->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    qvtest::Pump(10);
}
// Buttons 1, 2, ... one under the other.
std::vector<CQuarvButton*> AddColumn(CButtonParent& parent,
                                     std::initializer_list<std::pair<const wchar_t*, Btn::Type>> rows) {
    std::vector<CQuarvButton*> out;
    for (const auto& row : rows) {
        int i = static_cast<int>(out.size());
        out.push_back(parent.Add(i + 1, row.first, CRect(10, 10 + 30 * i, 150, 34 + 30 * i), row.second));
    }
    return out;
}

void ClickMiddle(CWnd* button) {
    CRect r;
    button->GetClientRect(&r);
    ClickAt(button, r.Width() / 2, r.Height() / 2);
}

}

TEST_CASE("Subclassing makes a button owner-drawn and marks a dialog's default button") {
    CButtonParent parent;
    CQuarvButton* plain = parent.Add(1, L"Plain", CRect(10, 10, 90, 34), Btn::TYPE_PUSH, BS_PUSHBUTTON);
    CQuarvButton* def = parent.Add(2, L"Default", CRect(100, 10, 180, 34), Btn::TYPE_PUSH, BS_DEFPUSHBUTTON);
    CHECK((plain->GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW);
    CHECK((def->GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW);
    // The mark shows as the default-button border with focus style 2 and the focus.
    for (CQuarvButton* b : {plain, def}) b->setFocusStyle(Btn::FOCUS_DEFAULT);
    uitest::CCanvas a(80, 24), b(80, 24);
    DRAWITEMSTRUCT da = uitest::ItemOf(plain, a.hdc(), ODS_FOCUS), db = uitest::ItemOf(def, b.hdc(), ODS_FOCUS);
    plain->DrawItem(&da);
    def->DrawItem(&db);
    COLORREF dark = ::GetSysColor(COLOR_3DDKSHADOW);
    CHECK(uitest::Hex(b.At(0, 12)) == uitest::Hex(dark));
    CHECK(uitest::Hex(b.At(78, 12)) == uitest::Hex(dark));
    CHECK(uitest::Hex(a.At(0, 12)) != uitest::Hex(dark));
}

TEST_CASE("setType and setTextStyle: values out of range switch the look off and keep the stored value") {
    CButtonParent parent;
    CQuarvButton* b = parent.Add(1, L"Button", CRect(10, 10, 110, 34), Btn::TYPE_HOT_SPLIT);
    b->setType(static_cast<Btn::Type>(12));
    CHECK(b->getType() == Btn::TYPE_HOT_SPLIT);
    b->setTextStyle(static_cast<Btn::Text>(5));
    CHECK(b->getTextStyle() == Btn::TEXT_CENTER);
    // No caption, no arrow, no hot look: a plain standard frame.
    uitest::CCanvas canvas(100, 24), plain(100, 24);
    DRAWITEMSTRUCT dis = uitest::ItemOf(b, canvas.hdc(), 0);
    b->DrawItem(&dis);
    CRect r(0, 0, 100, 24);
    ::DrawFrameControl(plain.hdc(), &r, DFC_BUTTON, DFCS_BUTTONPUSH);
    CHECK(canvas.Count(CRect(0, 0, 100, 24), ::GetSysColor(COLOR_BTNTEXT)) ==
          plain.Count(CRect(0, 0, 100, 24), ::GetSysColor(COLOR_BTNTEXT)));
    CHECK(uitest::Hex(canvas.At(50, 12)) == uitest::Hex(plain.At(50, 12)));

    // The check state survives a change to a toggle type only.
    b->setType(Btn::TYPE_TOGGLE);
    b->check(true);
    b->setType(Btn::TYPE_HOT_TOGGLE);
    CHECK(b->isChecked());
    b->setType(Btn::TYPE_CHECK);
    CHECK_FALSE(b->isChecked());
    // check() does nothing on types without a state.
    b->setType(Btn::TYPE_PUSH);
    b->check(true);
    CHECK_FALSE(b->isChecked());
}

TEST_CASE("Clicks: a check box toggles, a radio button stays checked, the parent sees the new state") {
    CButtonParent parent;
    auto column = AddColumn(parent, {{L"Remember", Btn::TYPE_CHECK}, {L"Small", Btn::TYPE_RADIO},
                                     {L"Bold", Btn::TYPE_TOGGLE}, {L"Go", Btn::TYPE_PUSH}});
    CQuarvButton *box = column[0], *radio = column[1], *toggle = column[2], *push = column[3];
    ClickMiddle(box);
    ClickMiddle(box);
    ClickMiddle(radio);
    ClickMiddle(radio);
    ClickMiddle(toggle);
    ClickMiddle(push);
    CHECK(Join(parent.events) == "click1:checked,click1:unchecked,click2:checked,click2:checked,click3:checked,click4:unchecked");

    // The space bar clicks as the mouse does.
    parent.events.clear();
    frametest::PressSpace(box->m_hWnd);
    CHECK(Join(parent.events) == "click1:checked");

    // A release outside the button neither clicks nor toggles.
    parent.events.clear();
    ::SendMessageW(box->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageW(box->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 5));
    ::SendMessageW(box->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(300, 5));
    qvtest::Pump(20);
    CHECK(parent.events.empty());
    CHECK(box->isChecked());
}

TEST_CASE("Named groups: one checked button per group, groups go with their buttons") {
    {
        CButtonParent parent;
        auto column = AddColumn(parent, {{L"A", Btn::TYPE_CHECK}, {L"B", Btn::TYPE_CHECK}, {L"C", Btn::TYPE_RADIO},
                                         {L"Other", Btn::TYPE_RADIO}});
        CQuarvButton *a = column[0], *b = column[1], *c = column[2], *other = column[3];
        CHECK_FALSE(a->addToGroup(L""));
        for (CQuarvButton* x : {a, b, c}) CHECK(x->addToGroup(L"size"));
        CHECK(other->addToGroup(L"colour"));
        other->check(true);

        a->check(true);
        b->check(true);
        CHECK_FALSE(a->isChecked());
        CHECK(b->isChecked());
        // A click in a group always checks, even on a check box.
        ClickMiddle(b);
        CHECK(b->isChecked());
        ClickMiddle(c);
        CHECK(Join(parent.events) == "click2:checked,click3:checked");
        CHECK_FALSE(b->isChecked());
        // Unchecking checks no one else; the other group is untouched.
        c->check(false);
        CHECK_FALSE(a->isChecked());
        CHECK_FALSE(b->isChecked());
        CHECK(other->isChecked());

        // A button that leaves its group is no longer unchecked by it.
        CHECK(a->removeFromGroup());
        CHECK_FALSE(a->removeFromGroup());
        a->check(true);
        b->check(true);
        CHECK(a->isChecked());
        // A destroyed button leaves its group.
        parent.Remove(3);
        CPtrArray* size = nullptr;
        void* found = nullptr;
        REQUIRE(CQuarvButton::m_btnGroups.Lookup(L"size", found));
        size = static_cast<CPtrArray*>(found);
        CHECK(size->GetSize() == 1);
    }
    // With the last button gone, no group is left for the next one.
    CHECK(CQuarvButton::m_nRefs == 0);
    CHECK(CQuarvButton::m_btnGroups.IsEmpty());
    CHECK((CQuarvButton::m_dllGradientFillFunc == nullptr));
    CQuarvButton fresh;
    CHECK(CQuarvButton::m_nRefs == 1);
    CHECK((CQuarvButton::m_dllGradientFillFunc != nullptr));
}

TEST_CASE("A split button tells a press on its drop-down part from one on its main part") {
    CButtonParent parent;
    CQuarvButton* split = parent.Add(1, L"Send", CRect(10, 10, 130, 36), Btn::TYPE_SPLIT);
    ClickAt(split, 20, 13);   // main part
    ClickAt(split, 110, 13);  // within the rightmost 18 pixels
    ClickAt(split, 101, 13);  // just left of them
    CHECK(Join(parent.events) == "click1:unchecked,click1:unchecked:part,click1:unchecked");
    CHECK_FALSE(split->isMultiClicked());

    // While the part is down it is drawn pressed, without the separator; the caption does not move.
    ::SendMessageW(split->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(115, 13));
    CHECK(split->isMultiClicked());
    uitest::CCanvas down(120, 26), up(120, 26);
    DRAWITEMSTRUCT dd = uitest::ItemOf(split, down.hdc(), ODS_SELECTED);
    split->DrawItem(&dd);
    ::SendMessageW(split->m_hWnd, WM_MOUSELEAVE, 0, 0);
    CHECK_FALSE(split->isMultiClicked());
    ::SendMessageW(split->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(500, 500));
    DRAWITEMSTRUCT du = uitest::ItemOf(split, up.hdc(), 0);
    split->DrawItem(&du);
    COLORREF text = ::GetSysColor(COLOR_BTNTEXT);
    CRect main(3, 3, 97, 23);
    CHECK_FALSE(up.ExtentOf(text, main).IsRectEmpty());
    CHECK(down.ExtentOf(text, main) == up.ExtentOf(text, main));
    // The separator 15 pixels from the right edge is there only while the part is up.
    COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    CHECK(uitest::Hex(up.At(105, 12)) == uitest::Hex(shadow));
    CHECK(uitest::Hex(down.At(105, 12)) != uitest::Hex(shadow));
}

TEST_CASE("A hot button arms mouse-leave tracking on the first move and draws its hover colours") {
    CButtonParent parent;
    CQuarvButton* hot = parent.Add(1, L"", CRect(10, 10, 110, 40), Btn::TYPE_HOT);
    CQuarvButton* push = parent.Add(2, L"", CRect(10, 50, 110, 80), Btn::TYPE_PUSH);
    const COLORREF normal = RGB(0, 200, 0), hover = RGB(200, 0, 0);
    for (CQuarvButton* b : {hot, push}) {
        b->setGradient(true, normal, normal, hover, hover);
        b->setTextStyle(Btn::TEXT_NONE);
    }
    auto middle = [](CQuarvButton* b) {
        uitest::CCanvas canvas(100, 30);
        DRAWITEMSTRUCT dis = uitest::ItemOf(b, canvas.hdc(), 0);
        b->DrawItem(&dis);
        return uitest::Hex(canvas.At(50, 15));
    };
    CHECK(middle(hot) == uitest::Hex(normal));
    ::SendMessageW(hot->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(50, 15));
    CHECK(middle(hot) == uitest::Hex(hover));
    ::SendMessageW(hot->m_hWnd, WM_MOUSELEAVE, 0, 0);
    CHECK(middle(hot) == uitest::Hex(normal));
    // A plain push button never arms tracking, so it never shows the hover colours.
    ::SendMessageW(push->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(50, 15));
    CHECK(middle(push) == uitest::Hex(normal));

    // Without the gradient a hot button is flat until the mouse is over it.
    hot->setGradient(false);
    uitest::CCanvas flat(100, 30, RGB(1, 2, 3));
    DRAWITEMSTRUCT dis = uitest::ItemOf(hot, flat.hdc(), 0);
    hot->DrawItem(&dis);
    CHECK(flat.Extent(RGB(1, 2, 3)).IsRectEmpty());
    ::SendMessageW(hot->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(50, 15));
    hot->DrawItem(&dis);
    CHECK(uitest::Hex(flat.At(50, 15)) == uitest::Hex(::GetSysColor(COLOR_BTNFACE)));
    CHECK(uitest::Hex(flat.At(0, 15)) == uitest::Hex(::GetSysColor(COLOR_BTNHIGHLIGHT)));
    CHECK(uitest::Hex(flat.At(99, 15)) == uitest::Hex(::GetSysColor(COLOR_BTNSHADOW)));
}

TEST_CASE("The check state kept in the registry as yes or no") {
    qvtest::ScratchRegistry registry;
    CButtonParent parent;
    CQuarvButton* box = parent.Add(1, L"Start with Windows", CRect(10, 10, 200, 30), Btn::TYPE_CHECK);
    box->check(true);
    CHECK(box->GetValue(L"program.AutoStart") == 1);
    CHECK_FALSE(box->isChecked());
    CQuarvSettings settings;
    CString value;
    REQUIRE(settings.GetRegistry(L"", L"program.AutoStart", value));
    CHECK(value == L"no");

    box->check(true);
    CHECK(box->SetValue(L"program.AutoStart") == 1);
    REQUIRE(settings.GetRegistry(L"", L"program.AutoStart", value));
    CHECK(value == L"yes");
    box->check(false);
    box->GetValue(L"program.AutoStart");
    CHECK(box->isChecked());

    CHECK(box->GetValue(L"backup\\", L"option.Run") == 1);
    REQUIRE(settings.GetRegistry(L"backup\\", L"option.Run", value));
    CHECK(value == L"no");
}

TEST_CASE("The pop-up menu of a drop-down button returns the chosen command") {
    CButtonParent parent;
    CQuarvButton* drop = parent.Add(1, L"More", CRect(10, 10, 110, 34), Btn::TYPE_DROPDOWN);
    CHECK(drop->displayPopupMenu(nullptr) == 0);
    CMenu menu;
    REQUIRE(menu.LoadMenu(IDR_TEST_TRAY_MENU));
    parent.SetForegroundWindow();
    // The menu's own loop reads the keys queued for the thread.
    ::PostMessageW(parent.m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageW(parent.m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageW(parent.m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
    CHECK(drop->displayPopupMenu(menu.GetSubMenu(0)) == ID_TRAY_ABOUT);
    ::PostMessageW(parent.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    CHECK(drop->displayPopupMenu(menu.GetSubMenu(0)) == 0);
}

TEST_CASE("A button frees the bitmaps it loads, bitmaps handed to it stay the caller's") {
    CButtonParent parent;
    HBITMAP face = uitest::MakeBitmap(16, 16, uitest::Solid(RGB(0, 0, 255)));
    HBITMAP grey = uitest::MakeBitmap(16, 16, uitest::Solid(RGB(128, 128, 128)));
    HBITMAP loaded[2] = {};
    {
        CQuarvButton* b = parent.Add(1, L"Pic", CRect(10, 10, 110, 40), Btn::TYPE_PUSH);
        b->setBitmapId(IDB_TEST_FACE);
        loaded[0] = b->getBitmapHandle();
        REQUIRE(loaded[0]);
        b->setBitmapId(IDB_TEST_FACE);
        CHECK(b->getBitmapId() == IDB_TEST_FACE);
        CHECK(::GetObjectType(loaded[0]) == 0);  // the first one is freed when the second comes
        b->setBitmapHandle(face, grey);
        CHECK(b->getBitmapId() == 0);
        b->setBitmapId(IDB_TEST_FACE);
        loaded[1] = b->getBitmapHandle();
        REQUIRE(loaded[1]);
        parent.Remove(1);
    }
    CHECK(::GetObjectType(loaded[1]) == 0);
    BITMAP bm{};
    CHECK(::GetObjectW(face, sizeof(bm), &bm) == sizeof(bm));
    CHECK(::GetObjectW(grey, sizeof(bm), &bm) == sizeof(bm));
    ::DeleteObject(face);
    ::DeleteObject(grey);
}

TEST_CASE("Every button shows the hand cursor unless it has a cursor of its own") {
    CButtonParent parent;
    CQuarvButton* b = parent.Add(1, L"Go", CRect(10, 10, 110, 34), Btn::TYPE_LINK);
    ::SendMessageW(b->m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(b->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    CHECK(::GetCursor() == ::LoadCursorW(nullptr, IDC_HAND));
    HCURSOR cross = ::LoadCursorW(nullptr, IDC_CROSS);
    b->SetCursor(cross);
    ::SendMessageW(b->m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(b->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    CHECK(::GetCursor() == cross);
}
