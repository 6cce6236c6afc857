// One dialog with every button type, caption style and label style, as the windows of the client
// use them. With QV_KIT_SECONDS set it stays on the screen that long, for a screenshot.
#include "tests/ui/UiFixtures.h"
#include "tests/ui/UiTestRes.h"
#include "ui/LabelCtrl.h"
#include "ui/QuarvButton.h"
#include <cstdlib>
#include <set>

namespace {

using Btn = CQuarvButton;
// Button i has the control id IDC_KIT_FIRST + i and label i has IDC_KIT_FIRST + 100 + i, so both
// counts must match the dialog template.
const int kButtons = 24, kLabels = 21;
const COLORREF kTitleText = RGB(255, 255, 255), kTitleTop = RGB(58, 96, 150), kTitleBottom = RGB(120, 160, 215);

// Turns the template's plain controls into kit controls when the dialog is initialised, then
// styles them by index. Clicks on the numbered buttons and on links come back through OnCommand
// and OnNotify, which append to events in the order they arrive.
class CKitDialog : public CDialog {
public:
    CKitDialog() : CDialog(IDD_TEST_KIT) {}
    ~CKitDialog() override {
        // Load makes bitmaps that nobody else frees. If the dialog was never created the handles
        // are null, which DeleteObject just refuses.
        for (HBITMAP b : {m_face, m_upload, m_folder, m_tick}) ::DeleteObject(b);
    }
    Btn buttons[kButtons];
    CLabelCtrl labels[kLabels];
    Btn close;
    std::vector<std::string> events;
    CMenu menu;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        m_face = Load(IDB_TEST_FACE);
        m_upload = Load(IDB_TEST_UPLOAD);
        m_folder = Load(IDB_TEST_FOLDER);
        m_tick = Load(IDB_TEST_TICK);
        menu.LoadMenu(IDR_TEST_TRAY_MENU);
        // Attaching has to come before SetUpButtons and SetUpLabels, and the bitmaps before both,
        // as the setup passes their handles on. The test checks afterwards that every control got
        // its window.
        for (int i = 0; i < kButtons; ++i) buttons[i].SubclassDlgItem(IDC_KIT_FIRST + i, this);
        for (int i = 0; i < kLabels; ++i) labels[i].SubclassDlgItem(IDC_KIT_FIRST + 100 + i, this);
        close.SubclassDlgItem(IDCANCEL, this);
        SetUpButtons();
        SetUpLabels();
        return TRUE;
    }

private:
    HBITMAP m_face = nullptr, m_upload = nullptr, m_folder = nullptr, m_tick = nullptr;

    static HBITMAP Load(UINT id) {
        // Zero sizes without LR_DEFAULTSIZE keep the resource's own size, and without LR_SHARED
        // the caller owns the handle. The bitmaps come from the test program's own resources.
        return static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
    }

    void Title(CLabelCtrl& label, const wchar_t* text) {
        label.SetBkColor(kTitleTop, kTitleBottom, CLabelCtrl::GRADIENT_DOWN).SetTextColor(kTitleText).SetFontBold(true);
        // The two spaces indent the text from the left end of the title bar.
        label.SetText(CString(L"  ") + text);
    }

    // Buttons 0 to 14 show the types, 15 to 19 the caption styles, 20 is the drop-down toolbar
    // button and 21 to 23 are the see-through toolbar. The test counts the distinct types and
    // styles over all of them.
    void SetUpButtons() {
        const Btn::Type types[] = {Btn::TYPE_FRAMELESS, Btn::TYPE_PUSH,       Btn::TYPE_HOT,        Btn::TYPE_DROPDOWN,
                                   Btn::TYPE_HOT_DROPDOWN, Btn::TYPE_SPLIT,    Btn::TYPE_HOT_SPLIT,  Btn::TYPE_TOGGLE,
                                   Btn::TYPE_HOT_TOGGLE, Btn::TYPE_CHECK,     Btn::TYPE_RADIO,      Btn::TYPE_RADIO,
                                   Btn::TYPE_LINK,      Btn::TYPE_PUSH,       Btn::TYPE_PUSH};
        // The 15 entries hold all twelve types: the radio type stands there twice, to make a
        // group, and the push type three times, for the plain, gradient and disabled looks.
        for (int i = 0; i < 15; ++i) buttons[i].setType(types[i]);
        buttons[0].setBitmapHandle(m_face);
        buttons[0].setTextStyle(Btn::TEXT_LEFT);
        buttons[1].setFocusStyle(Btn::FOCUS_DEFAULT);
        buttons[2].setFocusStyle(Btn::FOCUS_RECT);
        buttons[7].check(true);
        buttons[8].check(true);
        buttons[9].setTextStyle(Btn::TEXT_LEFT);
        buttons[9].check(true);
        for (int i : {10, 11}) {
            buttons[i].setTextStyle(Btn::TEXT_LEFT);
            // The shared name ties buttons 10 and 11 together, so that checking one clears the
            // other. They join before button 10 is checked.
            buttons[i].addToGroup(L"kit radios");
        }
        buttons[10].check(true);
        buttons[12].setTextStyle(Btn::TEXT_LEFT);
        buttons[13].setGradient(true);
        buttons[14].setBitmapHandle(m_folder);
        buttons[14].setTextStyle(Btn::TEXT_LEFT);
        buttons[14].enable(false);

        // Caption styles 0 to 4 with a picture; a drop-down toolbar button.
        const Btn::Text styles[] = {Btn::TEXT_NONE, Btn::TEXT_LEFT, Btn::TEXT_CENTER, Btn::TEXT_WRAP, Btn::TEXT_UNDER};
        for (int i = 0; i < 5; ++i) {
            // These five get no setType call and keep the type a new button starts with.
            buttons[15 + i].setBitmapHandle(m_face);
            buttons[15 + i].setTextStyle(styles[i]);
            buttons[15 + i].setFocusStyle(Btn::FOCUS_RECT);
        }
        buttons[20].setType(Btn::TYPE_HOT_DROPDOWN);
        buttons[20].setBitmapHandle(m_folder);
        buttons[20].setTextStyle(Btn::TEXT_UNDER);
        buttons[20].setGradient(true);

        // The toolbar: see-through picture buttons, caption under the picture, white text.
        HBITMAP faces[] = {m_upload, m_face, m_folder};
        for (int i = 0; i < 3; ++i) {
            Btn& b = buttons[21 + i];
            b.setType(Btn::TYPE_FRAMELESS);
            b.setBitmapHandle(faces[i]);
            b.setTextStyle(Btn::TEXT_UNDER);
            // White text needs the dark banner that OnEraseBkgnd paints behind these buttons.
            b.setTextColor(kTitleText);
            b.setBGTransparent(true);
        }
        close.setType(Btn::TYPE_PUSH);
        close.setGradient(true);
    }

    // The label setters return the label, so calls can be chained. Each index is tied to one
    // control of the template: moving a style to another index moves it on the screen, and the
    // test relies on label 13 being the link.
    void SetUpLabels() {
        Title(labels[0], L"Buttons: the twelve types");
        Title(labels[1], L"Caption styles, with a picture");
        Title(labels[2], L"See-through buttons on a banner");
        labels[3].SetTransparent(true).SetTextColor(kTitleText).SetFontBold(true).SetText(L"See-through on a gradient");
        Title(labels[4], L"Labels");
        labels[5].SetBkColor(RGB(255, 248, 220)).SetText(L"Solid background");
        labels[6].SetBkColor(RGB(213, 232, 255), RGB(244, 250, 255), CLabelCtrl::GRADIENT_DOWN).SetText(L"Gradient down the height");
        labels[7].SetBkColor(RGB(213, 232, 255), RGB(250, 252, 255), CLabelCtrl::GRADIENT_ACROSS).SetText(L"Gradient across the width");
        labels[8].SetBkColor(RGB(244, 250, 255), RGB(190, 215, 245), CLabelCtrl::GRADIENT_DOWN).SetText(L"Gradient with its strip on top");
        labels[9].SetFontSize(10).SetFontBold(true).SetTextColor(RGB(30, 60, 120)).SetText(L"Bold, 10 points");
        labels[10].SetFontItalic(true).SetSunken(true).SetText(L" Sunken, italic");
        labels[11].SetFontUnderline(true).SetBorder(true).SetText(L" Border, underlined");
        labels[12].SetTextColor(RGB(200, 40, 40)).SetBkColor(RGB(255, 240, 240)).SetBlinkText(true).SetText(L" Blinking text");
        // Clicking this label sends LABEL_CLICKED to the dialog, where OnNotify records it.
        labels[13].SetTextColor(RGB(0, 0, 224)).SetFontUnderline(true).SetLink(true, true)
            .SetLinkCursor(::LoadCursorW(nullptr, IDC_HAND)).SetText(L"A link that tells its window");
        labels[14].SetTextColor(RGB(0, 0, 224)).SetFontUnderline(true).SetMailLink(true, false)
            .SetLinkTarget(L"support@example.com").SetLinkCursor(::LoadCursorW(nullptr, IDC_HAND)).SetText(L"support@example.com");
        labels[15].SetFontSize(11).SetFontBold(true).SetTextColor(RGB(90, 110, 140)).SetHiliteColor(RGB(255, 255, 255))
            .SetText3D(true, 1).SetText(L"3D text, raised");
        labels[16].SetBkColor(RGB(240, 255, 240)).SetText(L" A picture at the right end");
        labels[16].SetBitmap(m_tick);
        labels[17].SetBkColor(RGB(235, 235, 235)).SetText(L"Centred");
        labels[17].SetAlignment(CLabelCtrl::ALIGN_CENTER);
        labels[18].SetBkColor(RGB(235, 235, 235)).SetText(L"Right aligned");
        labels[18].SetAlignment(CLabelCtrl::ALIGN_RIGHT);
        labels[19].SetBkColor(RGB(255, 255, 255)).SetBorder(true).SetText(L"Two lines start\r\nat five, seven");
        labels[20].SetBkColor(RGB(235, 240, 250)).SetFontName(L"Tahoma").SetFontBold(true).SetRotation(90, true)
            .SetText(L"Turned");
    }

    // The two banners under the see-through controls are the dialog's own background.
    afx_msg BOOL OnEraseBkgnd(CDC* dc) {
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
        // The rectangles are in dialog units, like the template, and MapDialogRect turns them into
        // pixels in place, hence the copy in the loop. The banners thus stay under their controls
        // whatever the dialog font.
        for (CRect banner : {CRect(8, 228, 214, 274), CRect(226, 246, 376, 268)}) {
            MapDialogRect(&banner);
            Btn::drawGradientRect(dc, banner, RGB(40, 70, 120), RGB(110, 150, 210), false);
        }
        // TRUE tells Windows the background is done, so the default erase does not paint over the
        // banners.
        return TRUE;
    }

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        // wParam is the sender's control id, so label 13 gives "link" with IDC_KIT_FIRST + 113,
        // whereas OnCommand records a button by its index.
        if (nm->code == CLabelCtrl::LABEL_CLICKED) events.push_back("link" + std::to_string(static_cast<int>(wParam)));
        return CDialog::OnNotify(wParam, lParam, result);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        int id = LOWORD(wParam);
        // Other ids, such as the close button's IDCANCEL, go on to CDialog.
        if (HIWORD(wParam) == BN_CLICKED && id >= IDC_KIT_FIRST && id < IDC_KIT_FIRST + kButtons) {
            Btn& b = buttons[id - IDC_KIT_FIRST];
            events.push_back("click" + std::to_string(id - IDC_KIT_FIRST));
            // The click is already recorded when the menu opens. isMultiClicked picks out clicks
            // that ask for the menu on types other than the plain drop-down.
            if (b.isMultiClicked() || b.getType() == Btn::TYPE_DROPDOWN) b.displayPopupMenu(menu.GetSubMenu(0));
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CKitDialog, CDialog)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

}

TEST_CASE("The kit dialog shows every button type, caption style and label style") {
    CKitDialog dialog;
    // Create makes the dialog modeless and runs OnInitDialog before it returns, so the controls
    // are set up by the next line.
    REQUIRE(dialog.Create(IDD_TEST_KIT));
    dialog.ShowWindow(SW_SHOW);
    dialog.UpdateWindow();
    qvtest::Pump(100);

    std::set<int> types, styles;
    for (Btn& b : dialog.buttons) {
        REQUIRE(b.m_hWnd);
        // FromHandlePermanent finds only objects really attached to a window, never a temporary
        // wrapper, so this proves the subclassing worked.
        CHECK(CWnd::FromHandlePermanent(b.m_hWnd) == &b);
        // The kit draws its buttons itself, so whatever style the template gave them must have
        // become owner-drawn.
        CHECK((b.GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW);
        types.insert(b.getType());
        styles.insert(b.getTextStyle());
    }
    CHECK(types.size() == 12);
    CHECK(styles.size() == 5);
    for (CLabelCtrl& l : dialog.labels) CHECK(l.m_hWnd);

    // The see-through toolbar buttons show the banner under them.
    COLORREF under = frametest::ClientPixel(&dialog.buttons[21], 2, 2);
    // The banner runs from RGB(40, 70, 120) to RGB(110, 150, 210), so blue leads red by 80 to 100
    // anywhere on it, while a grey dialog face would show no lead.
    CHECK(GetBValue(under) > GetRValue(under) + 40);

    // Clicks as a person makes them: the radios of the group, the link that tells its window.
    frametest::PressSpace(dialog.buttons[11].m_hWnd);
    CHECK(dialog.buttons[11].isChecked());
    CHECK_FALSE(dialog.buttons[10].isChecked());
    dialog.labels[13].SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // Exactly two events: clearing button 10 through the group must not count as a click.
    CHECK(uitest::Join(dialog.events) == "click11,link" + std::to_string(IDC_KIT_FIRST + 113));
    // Puts the radios back as they were set up, for the time the dialog stays on the screen.
    dialog.buttons[11].check(false);
    dialog.buttons[10].check(true);

    if (const char* seconds = std::getenv("QV_KIT_SECONDS")) {
        dialog.SetWindowPos(&CWnd::wndTop, 20, 20, 0, 0, SWP_NOSIZE);
        dialog.buttons[1].SetFocus();
        // A value that is not a number gives 0 from atoi, and so no waiting time.
        qvtest::Pump(static_cast<DWORD>(atoi(seconds)) * 1000);
    }
    // The window goes while the dialog object and its control members are still whole.
    dialog.DestroyWindow();
}
