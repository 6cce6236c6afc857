/*
 * Drives a date edit, its drop button and its drop-down calendar through window messages, then
 * checks the text, date and windows that result. Form puts the dialog on the screen and parks the
 * focus on OK, so a test decides when the edit has it. Reformatting of program-set text and
 * closing after a day is picked both travel as posted messages, so a check before a pump sees the
 * state in between and a check after it the final one. The cases for a deleted control and for the
 * system picker work under a bare parent window instead of the dialog.
 */
#include "tests/ui/DateFixtures.h"
#include "tests/ui/DateTestRes.h"
#include "tests/ui/DeleteWatch.h"
#include "ui/QelDateTimeCtrl.h"
#include "ui/QelDateTimePicker.h"
#include "ui/QelDropButton.h"
#include "ui/QelDropDownWnd.h"
#include "common/CommandCodes.h"
#include <oleauto.h>
#include <functional>

using namespace datetest;

namespace {

// The delivery-date form: the date edit (with its drop button unless told otherwise) and a calendar.
class CDateDialog : public CDialog {
public:
    explicit CDateDialog(bool button = true) : m_button(button) {}
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // Must come before AttachEdit: the control settles whether it has a button early on, and a
        // later request is ignored.
        date.SetShowPickerButton(m_button);
        // The result is only stored here; Form checks it once Create has returned.
        attached = date.AttachEdit(this, IDC_DATE_EDIT);
        // Position in dialog units, which MapDialogRect turns into pixels for the dialog's font.
        // The 10 by 10 size given to Create is temporary, as SizeToContent replaces it.
        CRect at(56, 30, 0, 0);
        MapDialogRect(&at);
        calendar.Create(WS_VISIBLE | QMCS_SHOWTODAY | QMCS_SHOWNONE, CRect(at.left, at.top, at.left + 10, at.top + 10), this,
                        kCalendarId);
        calendar.SizeToContent();
        return TRUE;
    }
    HWND Edit() const { return date.m_hWnd; }
    HWND Ok() const { return ::GetDlgItem(m_hWnd, IDOK); }
    CString Text() const {
        CString text;
        date.GetWindowText(text);
        return text;
    }
    std::string NarrowText() const { return qvtest::Narrow(Text()); }
    CQelDateTimeCtrl date;
    CQelMonthCalendar calendar;
    BOOL attached = FALSE;

private:
    bool m_button;
};

struct Form {
    explicit Form(bool button = true) : dialog(button) {
        REQUIRE(dialog.Create(IDD_DATE_TEST));
        REQUIRE(dialog.attached);
        dialog.ShowWindow(SW_SHOW);
        dialog.UpdateWindow();
        // Lets the messages left over from creation and showing run out, so that they cannot mix
        // with those a test looks for.
        qvtest::Pump(20);
        ::SetFocus(dialog.Ok());
    }
    ~Form() {
        // A test may have destroyed the dialog itself, in which case there is no window left to
        // close.
        if (dialog.m_hWnd) dialog.DestroyWindow();
    }
    // A text given by the program while the edit has no focus, with the reformatting it posts done.
    void Put(LPCTSTR text) {
        ::SetFocus(dialog.Ok());
        ::SetWindowTextW(dialog.Edit(), text);
        // The reformatting is handled in here. Without the pump a caller that put in "2011/7/5"
        // would still read that text instead of "2011-07-05".
        qvtest::Pump(10);
    }
    // Sends the dialog the notification a clicked button gives its parent. It is sent, not posted,
    // so the drop-down can be fetched as soon as this returns, and the mouse plays no part.
    void ClickDropButton() {
        CQelDropButton* button = dialog.date.GetDropButton();
        REQUIRE(button);
        ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(CQelDateTimeCtrl::DropButtonId, BN_CLICKED),
                       reinterpret_cast<LPARAM>(button->m_hWnd));
    }
    CDateDialog dialog;
};

bool TextPending(HWND wnd) {
    MSG msg;
    // PM_NOREMOVE leaves the message queued: its wParam carries the new text, and taking it out
    // here would keep the edit from ever receiving it.
    return ::PeekMessageW(&msg, wnd, WM_DTC_NEWTEXT, WM_DTC_NEWTEXT, PM_NOREMOVE) != FALSE;
}

// Characters go straight to the edit's window procedure and are handled one by one before this
// returns. The focus is not moved, so the caller has to see to it.
void Type(HWND edit, const wchar_t* text) {
    for (const wchar_t* p = text; *p; ++p) ::SendMessageW(edit, WM_CHAR, *p, 1);
}

// Runs a step while `wnd` has the keyboard focus. Test programs share one display, so another one may
// take the focus in the middle: the step then runs again.
bool WithFocus(HWND wnd, const std::function<void()>& step) {
    // A step can run up to five times, so it must start from scratch each time. A false result
    // does not mean that it never ran.
    for (int attempt = 0; attempt < 5; ++attempt) {
        ::SetFocus(wnd);
        if (::GetFocus() != wnd) {
            qvtest::Pump(50);
            continue;
        }
        step();
        // The focus is checked again afterwards, because losing it midway lets the edit reformat
        // its text and spoils what the step was to show.
        if (::GetFocus() == wnd) return true;
    }
    return false;
}

// Year first and zero-padded, as in "2011-07", so that it can be compared with the first seven
// characters of Ymd.
std::string Shown(CQelMonthCalendar& calendar) {
    int month, year;
    calendar.GetDisplayedMonth(month, year);
    char text[16];
    snprintf(text, sizeof(text), "%04d-%02d", year, month);
    return text;
}

// A real press of the primary mouse button at a point of the screen, as the outside-click watch sees it.
struct RealPress {
    // The press carries no coordinates and lands wherever the cursor is, so the cursor is moved
    // first. A constructor cannot return failure; callers must test `sent`.
    explicit RealPress(POINT at) {
        ::SetCursorPos(at.x, at.y);
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        sent = ::SendInput(1, &input, sizeof(input)) == 1;
    }
    // Releasing in the destructor keeps the button from staying down for the whole display, even
    // when a failed REQUIRE leaves the block early.
    ~RealPress() {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
        ::SendInput(1, &input, sizeof(input));
        qvtest::Pump(20);
    }
    bool sent = false;
};

}

// The display format has no time, so "2011-07-05 10 a.m." comes back as "2011-07-05". Text that
// does not parse stays exactly as typed, and GetDate then gives an invalid date.
TEST_CASE("Text that reads as a date is written in the display format when the focus leaves, not while typing") {
    // Year-first forms read the same in every locale: the control parses in the user's.
    const struct { const wchar_t* typed; const char* shown; bool valid; } rows[] = {
        {L"2011/7/5", "2011-07-05", true},
        {L"2011-07-05 10 a.m.", "2011-07-05", true},
        {L"  2011/07/05 ", "2011-07-05", true},
        {L"next week", "next week", false},
        {L"TODAY", "TODAY", false},
        {L"2011/13/45", "2011/13/45", false},
        {L"", "", false},
    };
    Form form;
    HWND edit = form.dialog.Edit();
    for (const auto& row : rows) {
        CAPTURE(qvtest::Narrow(row.typed));
        // The step empties the edit before typing, so a second attempt does not add to the
        // half-typed text of the first.
        bool kept = WithFocus(edit, [&] {
            ::SetWindowTextW(edit, L"");
            Type(edit, row.typed);
            qvtest::Pump(10);
        });
        REQUIRE(kept);
        CHECK(qvtest::Narrow(form.dialog.Text()) == qvtest::Narrow(row.typed));
        // While the edit has the focus, neither clearing nor typing may queue a reformat, even for
        // text that already reads as a date.
        CHECK_FALSE(TextPending(edit));
        ::SetFocus(form.dialog.Ok());
        // Checked before any pump: leaving the edit reformats directly, during the focus change.
        // The same check after the pump shows that no late message alters the text again.
        CHECK(form.dialog.NarrowText() == row.shown);
        qvtest::Pump(10);
        CHECK(form.dialog.NarrowText() == row.shown);
        CHECK(form.dialog.date.GetDate().IsValid() == row.valid);
    }
}

TEST_CASE("A text the program sets while the edit has no focus is reformatted by a posted message") {
    Form form;
    HWND edit = form.dialog.Edit();
    ::SetFocus(form.dialog.Ok());
    ::SetWindowTextW(edit, L"2011/7/5");
    // Never inside the edit's own notification: the new text comes with a posted message.
    CHECK(form.dialog.NarrowText() == "2011/7/5");
    CHECK(TextPending(edit));
    qvtest::Pump(20);
    CHECK(form.dialog.NarrowText() == "2011-07-05");
    CHECK_FALSE(TextPending(edit));
    // A text that stays as it is posts nothing.
    ::SetWindowTextW(edit, L"next week");
    // "next week" does not parse, so there is no new text to deliver.
    CHECK_FALSE(TextPending(edit));
    // A posted message without a text changes nothing.
    ::SendMessageW(edit, WM_DTC_NEWTEXT, 0, 0);
    CHECK(form.dialog.NarrowText() == "next week");
}

TEST_CASE("SetDate writes in the display format, GetDate reads with the parser option") {
    Form form;
    CQelDateTimeCtrl& date = form.dialog.date;
    CHECK(qvtest::Narrow(date.GetDisplayFormat()) == "%Y-%m-%d");
    CHECK(date.GetParserOption() == 0);
    CHECK(date.GetHourOption() == 0);
    CHECK(date.GetHourThreshold() == 7);
    CHECK(date.GetCalendarStyles() == (QMCS_SHOWTODAY | QMCS_SHOWNONE));
    // The time is lost in the text, because the default format writes only the date; with the
    // longer format below, the same value keeps its 13:45.
    date.SetDate(COleDateTime(2011, 7, 5, 13, 45, 0));
    CHECK(form.dialog.NarrowText() == "2011-07-05");
    date.SetDisplayFormat(L"%d.%m.%Y %H:%M");
    date.SetDate(COleDateTime(2011, 7, 5, 13, 45, 0));
    CHECK(form.dialog.NarrowText() == "05.07.2011 13:45");
    COleDateTime bad;
    bad.SetStatus(COleDateTime::invalid);
    // An invalid date empties the edit and does not leave the former text standing.
    date.SetDate(bad);
    CHECK(form.dialog.NarrowText().empty());

    date.SetDisplayFormat(L"%Y-%m-%d");
    // Values other than the defaults, to show that they stay with the control: the date GetDate
    // returns still has hour option 0 and threshold 7.
    date.SetHourOption(3);
    date.SetHourThreshold(11);
    form.Put(L"2011/7/5");
    COleDateTimeEx read = date.GetDate();
    CHECK(read.IsValid());
    CHECK(Ymd(read) == "2011-07-05");
    CHECK(read.GetHourOption() == 0);  // a fresh copy
    CHECK(read.GetHourThreshold() == 7);

    // Times only, then dates only.
    date.SetDisplayFormat(L"%H:%M");
    // Format and option are both set before Put, since the reformatting it sets off uses them.
    // Here "10 p.m." is read as a time and written as "22:00".
    date.SetParserOption(VAR_TIMEVALUEONLY);
    form.Put(L"10 p.m.");
    CHECK(form.dialog.NarrowText() == "22:00");
    date.SetDisplayFormat(L"%Y-%m-%d");
    // With dates only, "10 PM" holds nothing to read and stays as typed, while "2011-07-05 22:00"
    // is accepted and loses its time.
    date.SetParserOption(VAR_DATEVALUEONLY);
    form.Put(L"10 PM");
    CHECK(form.dialog.NarrowText() == "10 PM");
    CHECK_FALSE(date.GetDate().IsValid());
    form.Put(L"2011-07-05 22:00");
    CHECK(form.dialog.NarrowText() == "2011-07-05");
}

TEST_CASE("GetDiff counts whole days to the date plus one; an empty or unreadable text is invalid, not one day") {
    Form form;
    CQelDateTimeCtrl& date = form.dialog.date;
    COleDateTime now = COleDateTime::GetCurrentTime();
    const COleDateTime today = Today();
    // Exactly at midnight tomorrow is a whole day away; at any other time it is less.
    if (now.GetHour() || now.GetMinute() || now.GetSecond()) {
        // The count drops the fraction towards zero, then adds one. At 10:00, midnight tomorrow is
        // 0.58 days away, giving 0 + 1 = 1; today's midnight is -0.42, also giving 1; yesterday's
        // is -1.42, giving -1 + 1 = 0.
        const struct { double offset; int diff; } rows[] = {{0, 1}, {1, 1}, {-1, 0}, {2, 2}, {7, 7}, {-7, -6}};
        for (const auto& row : rows) {
            CAPTURE(row.offset);
            date.SetDate(today + COleDateTimeSpan(row.offset));
            CHECK(date.GetDiff() == row.diff);
        }
    }
    for (const wchar_t* text : {L"", L"   ", L"next week", L"2011/13/45"}) {
        CAPTURE(qvtest::Narrow(text));
        form.Put(text);
        CHECK_FALSE(date.GetDate().IsValid());
        CHECK(date.GetDiff() == CQelDateTimeCtrl::InvalidDiff);
        CHECK(date.GetDiff() <= 0);  // a caller that refuses zero or less refuses it
    }
}

TEST_CASE("The drop button exists only when asked for before the first message, and follows the edit") {
    Form form;
    CQelDropButton* button = form.dialog.date.GetDropButton();
    REQUIRE(button);
    CHECK(button->GetOwnerCtrl() == &form.dialog.date);
    CHECK(::GetParent(button->m_hWnd) == form.dialog.m_hWnd);
    CHECK(button->GetDlgCtrlID() == 9191);
    CString caption;
    button->GetWindowText(caption);
    CHECK(qvtest::Narrow(caption) == "  ...  ");
    CHECK(::IsWindowVisible(button->m_hWnd));
    // Reads both rectangles afresh, so it can run again after each move. There is no pump in
    // between: the button must have followed by the time the move returns. An edit 30 pixels high
    // gets a button of 28.
    auto check = [&] {
        CRect edit, pushed;
        ::GetWindowRect(form.dialog.Edit(), &edit);
        ::GetWindowRect(button->m_hWnd, &pushed);
        CHECK(pushed.left == edit.right + 1);
        CHECK(pushed.top == edit.top + 1);
        CHECK(pushed.Width() == 16);
        CHECK(pushed.Height() == edit.Height() - 2);
    };
    check();
    ::MoveWindow(form.dialog.Edit(), 30, 40, 90, 30, TRUE);  // moved and resized
    check();
    ::SetWindowPos(form.dialog.Edit(), nullptr, 0, 0, 60, 20, SWP_NOMOVE | SWP_NOZORDER);
    check();

    // Asked for too late, there is none.
    Form late(false);
    CHECK(late.dialog.date.GetDropButton() == nullptr);
    late.dialog.date.SetShowPickerButton(TRUE);
    ::SendMessageW(late.dialog.Edit(), WM_GETTEXTLENGTH, 0, 0);
    // A sent message and a repaint give the control further occasions to create the button; the
    // late request must still have no effect.
    late.dialog.Invalidate();
    qvtest::Pump(20);
    CHECK(late.dialog.date.GetDropButton() == nullptr);
    CHECK(::GetDlgItem(late.dialog.m_hWnd, 9191) == nullptr);

    // The button goes with the edit's window.
    HWND pushed = button->m_hWnd;
    ::DestroyWindow(form.dialog.Edit());
    // The button's handle was copied before the edit was destroyed, because the button object must
    // not be used from here on.
    CHECK(form.dialog.date.GetDropButton() == nullptr);
    CHECK_FALSE(::IsWindow(pushed));
}

// doctest runs the body again for each subcase, so each one starts with a new form showing
// 2011-07-05. The last subcase moves the real pointer and presses a real mouse button.
TEST_CASE("The drop-down opens under the edit on its month, and a day, Today, None, Escape or a click outside closes it" * doctest::test_suite("alone")) {
    Form form;
    CQelDateTimeCtrl& date = form.dialog.date;
    HWND edit = form.dialog.Edit();
    form.Put(L"2011/7/5");
    REQUIRE(form.dialog.NarrowText() == "2011-07-05");

    SUBCASE("a day") {
        form.ClickDropButton();
        CQelDropDownWnd* drop = date.GetDropDown();
        REQUIRE(drop);
        CHECK(drop->GetOwnerCtrl() == &date);
        CHECK(::IsWindowVisible(drop->m_hWnd));
        // The window's owner is the dialog, while GetOwnerCtrl names the date control that
        // receives the picked day.
        CHECK(::GetWindow(drop->m_hWnd, GW_OWNER) == form.dialog.m_hWnd);
        // Two pixels left of the edit's client area, right under it, as large as the calendar needs.
        CRect client, placed;
        ::GetClientRect(edit, &client);
        ::MapWindowPoints(edit, nullptr, reinterpret_cast<POINT*>(&client), 2);
        // Already in screen coordinates, which is why the edit's client rectangle was mapped to
        // the screen as two points.
        drop->GetWindowRect(&placed);
        CHECK(placed.left == client.left - 2);
        CHECK(placed.top == client.bottom);
        CQelMonthCalendar& calendar = drop->GetCalendar();
        CHECK(calendar.GetDlgCtrlID() == CQelDropDownWnd::CalendarId);
        CHECK(placed.Size() == calendar.GetRequiredSize());
        CHECK(Shown(calendar) == "2011-07");
        CHECK(Ymd(calendar.GetSelectedDate()) == "2011-07-05");
        // The button rectangles are known only after the calendar has painted, so painting is
        // forced before they are read.
        calendar.UpdateWindow();
        CHECK_FALSE(calendar.GetButtonRect(FALSE).IsRectEmpty());  // Today and None
        CHECK_FALSE(calendar.GetButtonRect(TRUE).IsRectEmpty());
        Click(calendar.m_hWnd, DayPoint(calendar, COleDateTime(2011, 7, 20, 0, 0, 0)));
        CHECK(form.dialog.NarrowText() == "2011-07-20");
        CHECK(Ymd(drop->GetDate()) == "2011-07-20");
        CHECK(date.GetDropDown() == drop);  // closed by a posted message, once the click is over
        qvtest::Pump(20);
        CHECK(date.GetDropDown() == nullptr);
        CHECK(form.dialog.NarrowText() == "2011-07-20");
    }
    SUBCASE("Today and None") {
        // FALSE stands for the Today button and TRUE for None. None comes last and leaves the edit
        // empty, which the GetDiff check after the loop relies on.
        for (BOOL none : {FALSE, TRUE}) {
            CAPTURE(none);
            form.ClickDropButton();
            REQUIRE(date.GetDropDown());
            CQelMonthCalendar& calendar = date.GetDropDown()->GetCalendar();
            calendar.UpdateWindow();
            Click(calendar.m_hWnd, calendar.GetButtonRect(none).CenterPoint());
            qvtest::Pump(20);
            CHECK(date.GetDropDown() == nullptr);
            CHECK(form.dialog.NarrowText() == (none ? "" : Ymd(Today())));
        }
        CHECK(date.GetDiff() == CQelDateTimeCtrl::InvalidDiff);
    }
    SUBCASE("an empty or unreadable edit opens on the current month") {
        for (const wchar_t* text : {L"", L"next week"}) {
            CAPTURE(qvtest::Narrow(text));
            form.Put(text);
            form.ClickDropButton();
            REQUIRE(date.GetDropDown());
            CQelMonthCalendar& calendar = date.GetDropDown()->GetCalendar();
            CHECK(Shown(calendar) == Ymd(Today()).substr(0, 7));
            // The current month is only a place to start: no day is selected, so it cannot be
            // mistaken for a date from the edit.
            CHECK(calendar.GetSelectedDate().GetStatus() == COleDateTime::invalid);
            date.HideDropDown();
        }
    }
    SUBCASE("Escape") {
        form.ClickDropButton();
        REQUIRE(date.GetDropDown());
        HWND calendar = date.GetDropDown()->GetCalendar().m_hWnd;
        ::PostMessageW(calendar, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        // The key was posted to the calendar, so it passes through the message loop like a typed
        // one and the result has to be waited for.
        CHECK(qvtest::PumpUntil([&] { return date.GetDropDown() == nullptr; }, 1000));
        CHECK(form.dialog.NarrowText() == "2011-07-05");
    }
    SUBCASE("opened again, it is replaced") {
        form.ClickDropButton();
        CQelDropDownWnd* first = date.GetDropDown();
        REQUIRE(first);
        // The handle is kept because opening again destroys the first drop-down. Comparing object
        // pointers would prove nothing, as the new object may get the same address.
        HWND firstWnd = first->m_hWnd;
        form.ClickDropButton();
        REQUIRE(date.GetDropDown());
        CHECK_FALSE(::IsWindow(firstWnd));
        CHECK(::IsWindowVisible(date.GetDropDown()->m_hWnd));
        // Closes at once, with no pump needed, unlike the closing that follows a click on a day.
        date.HideDropDown();
        CHECK(date.GetDropDown() == nullptr);
        date.HideDropDown();  // nothing to close
    }
    SUBCASE("a click outside, unless the month list holds the mouse") {
        form.ClickDropButton();
        CQelDropDownWnd* drop = date.GetDropDown();
        REQUIRE(drop);
        CQelMonthCalendar& calendar = drop->GetCalendar();
        calendar.UpdateWindow();
        // Eight pixels in from the bottom right corner of the screen, to be clear of both the
        // dialog and the drop-down.
        const POINT away = {::GetSystemMetrics(SM_CXSCREEN) - 8, ::GetSystemMetrics(SM_CYSCREEN) - 8};
        {
            // The month list open: the calendar holds the mouse.
            CRect title;
            calendar.GetClientRect(&title);
            // A press without its release opens the month list and leaves the mouse captured by
            // the calendar.
            Press(calendar.m_hWnd, CPoint(title.CenterPoint().x, 10));
            REQUIRE(calendar.GetPicker());
            RealPress press(away);
            REQUIRE(press.sent);
            // Gives the outside-click watch time to notice the press, so that finding the
            // drop-down still open means something.
            qvtest::Pump(100);
            CHECK(date.GetDropDown() == drop);
        }
        calendar.SendMessage(WM_CANCELMODE);
        ::ReleaseCapture();
        qvtest::Pump(20);
        // Ending the month list must not close the drop-down by itself; otherwise the next press
        // would prove nothing.
        REQUIRE(date.GetDropDown() == drop);
        {
            RealPress press(away);
            REQUIRE(press.sent);
            CHECK(qvtest::PumpUntil([&] { return date.GetDropDown() == nullptr; }, 2000));
        }
        CHECK(form.dialog.NarrowText() == "2011-07-05");
    }
}

TEST_CASE("A text posted to the edit is freed even when its window goes before the message is handled") {
    SUBCASE("the dialog is destroyed") {
        Form form;
        HWND edit = form.dialog.Edit();
        ::SetFocus(form.dialog.Ok());
        ::SetWindowTextW(edit, L"2011/7/5");
        MSG msg;
        REQUIRE(::PeekMessageW(&msg, edit, WM_DTC_NEWTEXT, WM_DTC_NEWTEXT, PM_NOREMOVE));
        // wParam is the address of the posted text. It has to be read and watched while the
        // message is still queued, before the window is destroyed.
        deletewatch::Watch(reinterpret_cast<void*>(msg.wParam));
        form.dialog.DestroyWindow();
        CHECK(deletewatch::Freed());
        deletewatch::Stop();
        CHECK_FALSE(::PeekMessageW(&msg, edit, WM_DTC_NEWTEXT, WM_DTC_NEWTEXT, PM_NOREMOVE));
    }
    SUBCASE("the control is deleted first") {
        CNotifyParent parent;
        HWND edit = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 10, 10, 120, 22, parent.m_hWnd,
                                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_DATE_EDIT)), nullptr, nullptr);
        REQUIRE(edit);
        // On the heap, so that the test can delete the control while its edit and the posted
        // message still exist.
        auto* control = new CQelDateTimeCtrl;
        REQUIRE(control->AttachEdit(&parent, IDC_DATE_EDIT));
        ::SetWindowTextW(edit, L"2011/7/5");
        MSG msg;
        REQUIRE(::PeekMessageW(&msg, edit, WM_DTC_NEWTEXT, WM_DTC_NEWTEXT, PM_NOREMOVE));
        deletewatch::Watch(reinterpret_cast<void*>(msg.wParam));
        delete control;
        CHECK(deletewatch::Freed());
        deletewatch::Stop();
        // Deleting the control takes the edit's window with it, although the test created that
        // window itself.
        CHECK_FALSE(::IsWindow(edit));
    }
}

TEST_CASE("AttachEdit takes only an existing edit of an existing parent") {
    Form form;
    CQelDateTimeCtrl other;
    CHECK_FALSE(other.AttachEdit(nullptr, IDC_DATE_EDIT));
    CWnd noWindow;
    // A CWnd object without a window behind it is refused just like a null parent.
    CHECK_FALSE(other.AttachEdit(&noWindow, IDC_DATE_EDIT));
    CHECK_FALSE(other.AttachEdit(&form.dialog, 4711));
    CHECK_FALSE(other.AttachEdit(&form.dialog, IDC_DATE_EDIT));  // already taken by the dialog's control
    // No refused call may leave a handle behind, or this object would hold a window that belongs
    // to the dialog's control.
    CHECK(other.GetSafeHwnd() == nullptr);
}

TEST_CASE("The system picker variant reads a typed date, or gives none") {
    CNotifyParent parent;
    // DTS_APPCANPARSE makes the system control hand typed text to its parent as DTN_USERSTRING,
    // the notification this test sends by hand.
    HWND picker = ::CreateWindowExW(0, DATETIMEPICK_CLASSW, L"", WS_CHILD | WS_VISIBLE | DTS_APPCANPARSE, 10, 10, 140, 24,
                                    parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_DATE_EDIT)), nullptr, nullptr);
    REQUIRE(picker);
    CQelDateTimePicker variant;
    // The failed attempt must leave the object usable, since the same one is attached on the next
    // line.
    CHECK_FALSE(variant.AttachPicker(&parent, 4711));
    REQUIRE(variant.AttachPicker(&parent, IDC_DATE_EDIT));
    const struct { const wchar_t* typed; DWORD flags; const char* date; } rows[] = {
        {L"2011/7/5 10 p.m.", GDT_VALID, "2011-07-05 22:00"},
        {L"next week", GDT_NONE, ""},
        {L"", GDT_NONE, ""},
    };
    for (const auto& row : rows) {
        CAPTURE(qvtest::Narrow(row.typed));
        NMDATETIMESTRINGW typed{};
        typed.nmhdr.hwndFrom = picker;
        typed.nmhdr.idFrom = IDC_DATE_EDIT;
        typed.nmhdr.code = DTN_USERSTRINGW;
        typed.pszUserString = row.typed;
        // Neither GDT_VALID nor GDT_NONE, so a match below proves that the handler wrote the
        // flags. GDT_VALID is 0, which a zeroed structure would hold anyway.
        typed.dwFlags = 12345;
        LRESULT result = ::SendMessageW(parent.m_hWnd, WM_NOTIFY, IDC_DATE_EDIT, reinterpret_cast<LPARAM>(&typed));
        CHECK(result == 0);
        CHECK(typed.dwFlags == row.flags);
        // The system time is read only for a valid result; for GDT_NONE there is no date to
        // compare.
        if (row.flags == GDT_VALID) CHECK(qvtest::Narrow(COleDateTime(typed.st).Format(L"%Y-%m-%d %H:%M")) == row.date);
    }
}

TEST_CASE("The date form shows the edit, its drop button and a calendar, and the drop-down over it") {
    // QV_DATE_FORM_HOLD_MS keeps the form on the screen that long, then as long with the drop-down open,
    // for screenshots.
    Form form;
    form.Put(L"2011/7/14");
    CHECK(form.dialog.NarrowText() == "2011-07-14");
    // The form's calendar is not tied to the edit, so it is given the same month and day
    // separately.
    form.dialog.calendar.SetDisplayedMonth(7, 2011);
    form.dialog.calendar.SetSelectedDate(COleDateTime(2011, 7, 14, 0, 0, 0));
    form.dialog.calendar.RedrawWindow();
    CRect dialogClient, calendar, ok, edit, button;
    form.dialog.GetClientRect(&dialogClient);
    form.dialog.calendar.GetWindowRect(&calendar);
    ::GetWindowRect(form.dialog.Ok(), &ok);
    ::GetWindowRect(form.dialog.Edit(), &edit);
    REQUIRE(form.dialog.date.GetDropButton());
    form.dialog.date.GetDropButton()->GetWindowRect(&button);
    // The calendar and OK are converted because they are compared with the dialog's client area.
    // The edit and the button stay in screen coordinates, as they are compared only with each
    // other.
    form.dialog.ScreenToClient(&calendar);
    form.dialog.ScreenToClient(&ok);
    // Nothing runs off the form or into its neighbour.
    CHECK(calendar.right <= dialogClient.right);
    CHECK(calendar.bottom < ok.top);
    // The button starts 1 pixel after the edit and is 16 wide, so it ends at edit.right + 17.
    CHECK(button.right < edit.right + 20);
    char hold[16] = {};
    // An unset variable returns 0 and gives no holding time, so an ordinary run does not wait.
    DWORD holdMs = ::GetEnvironmentVariableA("QV_DATE_FORM_HOLD_MS", hold, sizeof(hold)) ? static_cast<DWORD>(atoi(hold)) : 0;
    qvtest::Pump(holdMs);
    form.ClickDropButton();
    REQUIRE(form.dialog.date.GetDropDown());
    // Paints the drop-down's calendar before the second hold, so that it is complete for as long
    // as the form stays up.
    form.dialog.date.GetDropDown()->GetCalendar().UpdateWindow();
    qvtest::Pump(holdMs);
}
