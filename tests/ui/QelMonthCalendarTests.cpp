#include "tests/ui/DateFixtures.h"
#include "ui/QelMonthCalendar.h"
#include "ui/QelMonthPicker.h"
#include <set>

using namespace datetest;

namespace {

// A calendar in a test parent, showing a given month, painted once so that its hit rectangles exist.
struct Calendar {
    explicit Calendar(int month, int year, DWORD style = QMCS_SHOWTODAY | QMCS_SHOWNONE, int rows = 1, int columns = 1) {
        REQUIRE(calendar.Create(WS_VISIBLE | style, CRect(10, 10, 20, 20), &parent, kCalendarId));
        calendar.SetMonthGrid(rows, columns);
        calendar.SetDisplayedMonth(month, year);
        calendar.SizeToContent();
        calendar.UpdateWindow();
        hwnd = calendar.m_hWnd;
    }
    std::string Shown() const {
        int month, year;
        calendar.GetDisplayedMonth(month, year);
        char text[16];
        snprintf(text, sizeof(text), "%04d-%02d", year, month);
        return text;
    }
    CPoint TitlePoint(int column = 1) const {
        // A title's hit area lies between the arrows; the centre of each month's title bar is in it.
        CRect client;
        ::GetClientRect(hwnd, &client);
        int rows, columns;
        calendar.GetMonthGrid(rows, columns);
        int monthWidth = (client.Width() - 6) / columns;
        return CPoint(4 + monthWidth * (column - 1) + monthWidth / 2, 8);
    }
    CNotifyParent parent;
    CQelMonthCalendar calendar;
    HWND hwnd = nullptr;
};

int g_calls = 0;
BOOL ThrowOnFifth(COleDateTime& day) {
    ++g_calls;
    if (day.GetDay() == 5) throw 5;
    return day.GetDayOfWeek() == 1;
}

}

TEST_CASE("A month that begins on Sunday starts the grid; every month shows six weeks of seven days") {
    const struct { int month, year; const char* firstCell; } rows[] = {
        {5, 2011, "2011-05-01"},  // a Sunday
        {7, 2011, "2011-06-26"},  // begins on a Friday: the last days of June lead
        {2, 2015, "2015-02-01"},  // 28 days from a Sunday: two weeks of March trail
        {1, 2011, "2010-12-26"},
    };
    for (const auto& row : rows) {
        CAPTURE(row.month);
        CAPTURE(row.year);
        Calendar c(row.month, row.year);
        int y, m, d;
        sscanf(row.firstCell, "%d-%d-%d", &y, &m, &d);
        const COleDateTime first(y, m, d, 0, 0, 0);
        CRect origin;
        REQUIRE(c.calendar.GetDayRect(first, &origin));
        // 42 days from the first cell, in rows of seven at equal steps; nothing before or after.
        CRect second;
        REQUIRE(c.calendar.GetDayRect(first + COleDateTimeSpan(1.0), &second));
        CRect below;
        REQUIRE(c.calendar.GetDayRect(first + COleDateTimeSpan(7.0), &below));
        int dx = second.left - origin.left, dy = below.top - origin.top;
        CHECK(dx > 0);
        CHECK(dy > 0);
        for (int i = 0; i < 42; ++i) {
            CAPTURE(i);
            CRect r;
            REQUIRE(c.calendar.GetDayRect(first + COleDateTimeSpan(static_cast<double>(i)), &r));
            CHECK(r.left == origin.left + (i % 7) * dx);
            CHECK(r.top == origin.top + (i / 7) * dy);
            COleDateTime hit;
            CHECK(c.calendar.HitTest(r.CenterPoint(), &hit) == CQelMonthCalendar::hitDay);
            CHECK(hit == first + COleDateTimeSpan(static_cast<double>(i)));
        }
        CRect none;
        CHECK_FALSE(c.calendar.GetDayRect(first - COleDateTimeSpan(1.0), &none));
        CHECK_FALSE(c.calendar.GetDayRect(first + COleDateTimeSpan(42.0), &none));
        // The weekday row and title lie above the first week.
        CHECK(c.calendar.HitTest(CPoint(origin.CenterPoint().x, origin.top - 3)) == CQelMonthCalendar::hitNowhere);
    }
}

TEST_CASE("Months side by side: the first shows no days after it, the last none before it") {
    Calendar c(7, 2011, 0, 1, 2);  // July and August 2011
    CHECK(c.Shown() == "2011-07");
    CRect julyLast, augustFirst, juneLast;
    REQUIRE(c.calendar.GetDayRect(COleDateTime(2011, 7, 31, 0, 0, 0), &julyLast));
    REQUIRE(c.calendar.GetDayRect(COleDateTime(2011, 8, 1, 0, 0, 0), &augustFirst));
    CHECK(augustFirst.left > julyLast.right);  // 1 August sits in the second month
    REQUIRE(c.calendar.GetDayRect(COleDateTime(2011, 6, 26, 0, 0, 0), &juneLast));  // leading days of the first
    CRect september;
    CHECK(c.calendar.GetDayRect(COleDateTime(2011, 9, 10, 0, 0, 0), &september));  // trailing days of the last
    // Where July would show 1 August and August would show 31 July, nothing is drawn.
    CPoint afterJuly(julyLast.CenterPoint().x + julyLast.Width(), julyLast.CenterPoint().y);
    CHECK(c.calendar.HitTest(afterJuly) == CQelMonthCalendar::hitNowhere);
    CPoint beforeAugust(augustFirst.CenterPoint().x - augustFirst.Width(), augustFirst.CenterPoint().y);
    CHECK(c.calendar.HitTest(beforeAugust) == CQelMonthCalendar::hitNowhere);

    // A grid pages by all its months.
    CQelMonthCalendar& cal = c.calendar;
    int rows, columns;
    cal.GetMonthGrid(rows, columns);
    CHECK(rows == 1);
    CHECK(columns == 2);
    CRect client;
    cal.GetClientRect(&client);
    CHECK(client.Size() == cal.GetRequiredSize());
}

TEST_CASE("A click on a day selects it and notifies the parent; a double click sends NM_DBLCLK") {
    Calendar c(7, 2011);
    COleDateTime day(2011, 7, 14, 0, 0, 0);
    Click(c.hwnd, DayPoint(c.calendar, day));
    CHECK(Join(c.parent.notes) == "click");
    CHECK(Ymd(c.calendar.GetSelectedDate()) == "2011-07-14");
    CHECK(::GetCapture() == nullptr);
    // A day of the month before, shown in grey, is a day like any other.
    c.parent.notes.clear();
    Click(c.hwnd, DayPoint(c.calendar, COleDateTime(2011, 6, 27, 0, 0, 0)));
    CHECK(Ymd(c.calendar.GetSelectedDate()) == "2011-06-27");
    c.parent.notes.clear();
    DoubleClick(c.hwnd, DayPoint(c.calendar, COleDateTime(2011, 7, 20, 0, 0, 0)));
    CHECK(Join(c.parent.notes) == "click,dblclk");
    CHECK(Ymd(c.calendar.GetSelectedDate()) == "2011-07-20");
    // Nothing happens on a click beside the days.
    c.parent.notes.clear();
    Click(c.hwnd, CPoint(2, 2));
    CHECK(c.parent.notes.empty());
    CHECK(Ymd(c.calendar.GetSelectedDate()) == "2011-07-20");
    // Dragging moves a single selection with the pointer.
    COleDateTime from(2011, 7, 4, 0, 0, 0), to(2011, 7, 6, 0, 0, 0);
    Press(c.hwnd, DayPoint(c.calendar, from));
    Move(c.hwnd, DayPoint(c.calendar, to));
    Release(c.hwnd, DayPoint(c.calendar, to));
    CHECK(Ymd(c.calendar.GetSelectedDate()) == "2011-07-06");
}

TEST_CASE("Today selects and shows the current day, None clears the selection; each only when released on it") {
    Calendar c(3, 2005);
    const COleDateTime today = Today();
    char month[16];
    snprintf(month, sizeof(month), "%04d-%02d", today.GetYear(), today.GetMonth());
    CRect todayButton = c.calendar.GetButtonRect(FALSE), noneButton = c.calendar.GetButtonRect(TRUE);
    REQUIRE_FALSE(todayButton.IsRectEmpty());
    REQUIRE_FALSE(noneButton.IsRectEmpty());
    CHECK(todayButton.right < noneButton.left);
    CHECK(todayButton.top == noneButton.top);
    CHECK(todayButton.Width() == noneButton.Width());

    // Pressed, then released outside: nothing.
    c.calendar.SetSelectedDate(COleDateTime(2005, 3, 9, 0, 0, 0));
    Press(c.hwnd, todayButton.CenterPoint());
    Move(c.hwnd, CPoint(1, 1));
    Release(c.hwnd, CPoint(1, 1));
    CHECK(c.parent.notes.empty());
    CHECK(c.Shown() == "2005-03");
    CHECK(Ymd(c.calendar.GetSelectedDate()) == "2005-03-09");
    // Out and back in before the release: it counts.
    Press(c.hwnd, todayButton.CenterPoint());
    Move(c.hwnd, CPoint(1, 1));
    Move(c.hwnd, todayButton.CenterPoint());
    Release(c.hwnd, todayButton.CenterPoint());
    CHECK(Join(c.parent.notes) == "click");
    CHECK(Ymd(c.calendar.GetSelectedDate()) == Ymd(today));
    CHECK(c.Shown() == month);

    c.calendar.SetDisplayedMonth(3, 2005);
    c.calendar.UpdateWindow();
    c.parent.notes.clear();
    Click(c.hwnd, noneButton.CenterPoint());
    CHECK(Join(c.parent.notes) == "click");
    CHECK(c.calendar.GetSelectedDate().GetStatus() == COleDateTime::invalid);
    CHECK(c.Shown() == month);
    Press(c.hwnd, noneButton.CenterPoint());
    Release(c.hwnd, todayButton.CenterPoint());  // released on the other button
    CHECK(Join(c.parent.notes) == "click");
    CHECK(::GetCapture() == nullptr);

    // Without the button styles there are no buttons to hit.
    Calendar plain(3, 2005, 0);
    CHECK(plain.calendar.GetButtonRect(FALSE).IsRectEmpty());
    CHECK(plain.calendar.HitTest(todayButton.CenterPoint()) != CQelMonthCalendar::hitToday);
}

TEST_CASE("The arrows page by the whole grid, across years") {
    Calendar c(1, 2011);
    CRect client;
    c.calendar.GetClientRect(&client);
    // The back arrow sits at the left end of the first title, the forward arrow at the right end.
    CPoint back(11, 4 + 8), forward(client.right - 14, 4 + 8);
    REQUIRE(c.calendar.HitTest(back) == CQelMonthCalendar::hitBackArrow);
    REQUIRE(c.calendar.HitTest(forward) == CQelMonthCalendar::hitForwardArrow);
    Click(c.hwnd, back);
    CHECK(c.Shown() == "2010-12");
    Click(c.hwnd, forward);
    Click(c.hwnd, forward);
    CHECK(c.Shown() == "2011-02");
    // Held on the arrow, each move over it pages once more.
    Press(c.hwnd, forward);
    Move(c.hwnd, forward);
    Move(c.hwnd, CPoint(client.CenterPoint()));
    Move(c.hwnd, forward);
    Release(c.hwnd, forward);
    CHECK(c.Shown() == "2011-05");
    CHECK(c.parent.notes.empty());

    Calendar grid(11, 2011, 0, 2, 3);  // six months
    CRect gridClient;
    grid.calendar.GetClientRect(&gridClient);
    COleDateTime hit;
    REQUIRE(grid.calendar.HitTest(CPoint(11, 12)) == CQelMonthCalendar::hitBackArrow);
    Click(grid.hwnd, CPoint(11, 12));
    CHECK(grid.Shown() == "2011-05");
    // Only the first row has arrows: the second row's left end is a title.
    CHECK(grid.calendar.HitTest(CPoint(11, 12 + gridClient.Height() / 2)) != CQelMonthCalendar::hitBackArrow);
}

TEST_CASE("Pressing a month title opens the month list around that month; the release picks the month") {
    Calendar c(7, 2011);
    CPoint title = c.TitlePoint();
    REQUIRE(c.calendar.HitTest(title) == CQelMonthCalendar::hitTitle);
    Press(c.hwnd, title);
    CQelMonthPicker* picker = c.calendar.GetPicker();
    REQUIRE(picker);
    CHECK(::IsWindowVisible(picker->m_hWnd));
    CHECK(::GetCapture() == c.hwnd);
    int month, year;
    picker->GetCenter(month, year);
    CHECK(month == 7);
    CHECK(year == 2011);
    // Centred on the pointer, an even size, seven lines.
    CRect place;
    picker->GetWindowRect(&place);
    CPoint screen(title);
    c.calendar.ClientToScreen(&screen);
    CHECK(place.CenterPoint() == screen);
    CHECK(place.Width() % 2 == 0);
    CHECK(place.Height() % 2 == 0);
    CHECK(picker->GetLineCount() == 7);

    // Two lines below the centre line is September.
    CRect client;
    picker->GetClientRect(&client);
    int line = (client.Height() - 1) / 7;
    CPoint target(place.CenterPoint().x, place.top + 1 + 5 * line + line / 2);
    picker->HoverAt(target);
    picker->GetHovered(month, year);
    CHECK(month == 9);
    CPoint inCalendar(target);
    c.calendar.ScreenToClient(&inCalendar);
    Release(c.hwnd, inCalendar);
    CHECK(c.Shown() == "2011-09");
    CHECK(c.calendar.GetPicker() == nullptr);
    CHECK(::GetCapture() == nullptr);
    CHECK(c.parent.notes.empty());
    // Above the list counts as its first line, below it as its last.
    Press(c.hwnd, c.TitlePoint());
    CHECK(c.calendar.GetPicker());
    Release(c.hwnd, CPoint(title.x, -200));
    CHECK(c.Shown() == "2011-06");
    Press(c.hwnd, c.TitlePoint());
    Release(c.hwnd, CPoint(title.x, 2000));
    CHECK(c.Shown() == "2011-09");
}

TEST_CASE("A month chosen from the second title of a grid lands where that title was") {
    Calendar c(7, 2011, 0, 1, 2);
    CPoint second = c.TitlePoint(2);
    int index = -1;
    REQUIRE(c.calendar.HitTest(second, nullptr, &index) == CQelMonthCalendar::hitTitle);
    CHECK(index == 1);
    Press(c.hwnd, second);
    CQelMonthPicker* picker = c.calendar.GetPicker();
    REQUIRE(picker);
    int month, year;
    picker->GetCenter(month, year);
    CHECK(month == 8);
    // Released on the centre line (August 2011): August stays second, July first.
    CRect place;
    picker->GetWindowRect(&place);
    CPoint centre(place.CenterPoint());
    c.calendar.ScreenToClient(&centre);
    Release(c.hwnd, centre);
    CHECK(c.Shown() == "2011-07");
}

TEST_CASE("The month list scrolls while the pointer stays above or below it, and stops in years 100 and 9999") {
    // Moves and timer ticks are handed to the calendar as its message loop would, one by one: the real
    // pointer, which other test programs on the display may move, plays no part.
    Calendar c(3, 2011);
    auto feed = [&](UINT message, CPoint client) {
        MSG msg{c.hwnd, message, message == WM_TIMER ? 1001u : static_cast<WPARAM>(MK_LBUTTON), At(client), 0, {}};
        CHECK_FALSE(c.calendar.PreTranslateMessage(&msg));
    };
    auto centre = [&] {
        int month, year;
        c.calendar.GetPicker()->GetCenter(month, year);
        char text[16];
        snprintf(text, sizeof(text), "%d-%02d", year, month);
        return std::string(text);
    };
    auto from = [&](CRect place, int dy) {
        CPoint p(place.CenterPoint().x, dy < 0 ? place.top + dy : dy > 0 ? place.bottom - 1 + dy : place.CenterPoint().y);
        c.calendar.ScreenToClient(&p);
        return p;
    };
    Press(c.hwnd, c.TitlePoint());
    REQUIRE(c.calendar.GetPicker());
    CRect place;
    c.calendar.GetPicker()->GetWindowRect(&place);
    const struct { UINT message; int dy, count; const char* centre; } steps[] = {
        {WM_MOUSEMOVE, -5, 9, "2011-03"},    // just above: a month for every ten
        {WM_MOUSEMOVE, -5, 1, "2011-02"},
        {WM_TIMER, -5, 10, "2011-01"},       // the timer goes on from where the pointer was
        {WM_MOUSEMOVE, -16, 5, "2010-11"},   // more than 15 pixels above: two months for every five
        {WM_MOUSEMOVE, 0, 1, "2010-11"},     // inside: nothing, and the counts start again
        {WM_TIMER, 0, 30, "2010-11"},
        {WM_MOUSEMOVE, -5, 9, "2010-11"},
        {WM_MOUSEMOVE, 5, 10, "2010-12"},    // below: forward
        {WM_MOUSEMOVE, 16, 5, "2011-02"},
        {WM_KEYDOWN, -16, 20, "2011-02"},    // other messages do not scroll
    };
    for (const auto& step : steps) {
        CAPTURE(step.dy);
        CAPTURE(step.count);
        for (int i = 0; i < step.count; ++i) feed(step.message, from(place, step.dy));
        CHECK(centre() == step.centre);
    }
    Release(c.hwnd, from(place, 0));
    CHECK(c.Shown() == "2011-02");

    const struct { int month, year, dy; const char* stop; } ends[] = {{3, 101, -40, "100-12"}, {10, 9998, 40, "9999-01"}};
    for (const auto& end : ends) {
        CAPTURE(end.year);
        c.calendar.SetDisplayedMonth(end.month, end.year);
        Press(c.hwnd, c.TitlePoint());
        REQUIRE(c.calendar.GetPicker());
        c.calendar.GetPicker()->GetWindowRect(&place);
        for (int i = 0; i < 100; ++i) feed(i == 0 ? WM_MOUSEMOVE : WM_TIMER, from(place, end.dy));
        CHECK(centre() == end.stop);
        Release(c.hwnd, from(place, 0));
        CHECK(c.calendar.GetPicker() == nullptr);
    }
    // Without the list, the calendar lets every message pass untouched.
    MSG msg{c.hwnd, WM_TIMER, 1001, 0, 0, {}};
    CHECK_FALSE(c.calendar.PreTranslateMessage(&msg));
}

TEST_CASE("With the focus, the arrow keys move the selected day, Page keys page and Enter notifies") {
    Calendar c(7, 2011);
    c.calendar.SetSelectedDate(COleDateTime(2011, 7, 29, 15, 30, 0));
    CHECK(Ymd(c.calendar.GetSelectedDate()) == "2011-07-29");
    CHECK(c.calendar.GetSelectedDate().GetHour() == 0);  // the day without its time
    CHECK((::SendMessageW(c.hwnd, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS) != 0);
    const struct { UINT key; const char* selected; const char* shown; } steps[] = {
        {VK_RIGHT, "2011-07-30", "2011-07"}, {VK_RIGHT, "2011-07-31", "2011-07"}, {VK_RIGHT, "2011-08-01", "2011-08"},
        {VK_UP, "2011-07-25", "2011-07"},    {VK_DOWN, "2011-08-01", "2011-08"},  {VK_LEFT, "2011-07-31", "2011-07"},
        {VK_NEXT, "2011-07-31", "2011-08"},  {VK_PRIOR, "2011-07-31", "2011-07"},
    };
    for (const auto& step : steps) {
        CAPTURE(step.key);
        Key(c.hwnd, step.key);
        CHECK(Ymd(c.calendar.GetSelectedDate()) == step.selected);
        CHECK(c.Shown() == step.shown);
    }
    CHECK(c.parent.notes.empty());
    Key(c.hwnd, VK_RETURN);
    CHECK(Join(c.parent.notes) == "click");
    Key(c.hwnd, VK_SPACE);
    CHECK(Join(c.parent.notes) == "click,click");
    // With the selection out of view, the first key starts from the first day shown.
    c.calendar.SetDisplayedMonth(2, 1999);
    Key(c.hwnd, VK_RIGHT);
    CHECK(Ymd(c.calendar.GetSelectedDate()) == "1999-02-02");
}

TEST_CASE("In range mode a drag selects from the anchor to the pointer, within the longest range") {
    Calendar c(7, 2011, QMCS_RANGESELECT);
    COleDateTime first, last;
    Press(c.hwnd, DayPoint(c.calendar, COleDateTime(2011, 7, 12, 0, 0, 0)));
    Move(c.hwnd, DayPoint(c.calendar, COleDateTime(2011, 7, 20, 0, 0, 0)));
    Release(c.hwnd, DayPoint(c.calendar, COleDateTime(2011, 7, 20, 0, 0, 0)));
    c.calendar.GetSelectedRange(first, last);
    CHECK(Ymd(first) == "2011-07-12");
    CHECK(Ymd(last) == "2011-07-20");
    CHECK(c.calendar.GetSelectedDate().GetStatus() == COleDateTime::invalid);
    CHECK(Join(c.parent.notes) == "click");

    c.calendar.SetMaxRangeDays(3);
    const struct { int from, to; const char* first; const char* last; } drags[] = {
        {12, 20, "2011-07-12", "2011-07-14"},  // forward from the anchor
        {20, 12, "2011-07-18", "2011-07-20"},  // back from the anchor
        {12, 13, "2011-07-12", "2011-07-13"},
    };
    for (const auto& drag : drags) {
        CAPTURE(drag.from);
        CAPTURE(drag.to);
        Press(c.hwnd, DayPoint(c.calendar, COleDateTime(2011, 7, drag.from, 0, 0, 0)));
        Move(c.hwnd, DayPoint(c.calendar, COleDateTime(2011, 7, drag.to, 0, 0, 0)));
        Release(c.hwnd, DayPoint(c.calendar, COleDateTime(2011, 7, drag.to, 0, 0, 0)));
        c.calendar.GetSelectedRange(first, last);
        CHECK(Ymd(first) == drag.first);
        CHECK(Ymd(last) == drag.last);
    }
    c.calendar.SetSelectedRange(COleDateTime(2011, 7, 9, 0, 0, 0), COleDateTime(2011, 7, 2, 0, 0, 0));
    c.calendar.GetSelectedRange(first, last);
    CHECK(Ymd(first) == "2011-07-02");
    CHECK(Ymd(last) == "2011-07-09");
    c.calendar.SetSelectedRange(COleDateTime(2011, 7, 9, 0, 0, 0), COleDateTime());
    c.calendar.GetSelectedRange(first, last);
    CHECK(Ymd(first) == "1899-12-30");
    COleDateTime bad;
    bad.SetStatus(COleDateTime::invalid);
    c.calendar.SetSelectedRange(bad, COleDateTime(2011, 7, 2, 0, 0, 0));
    c.calendar.GetSelectedRange(first, last);
    CHECK(Ymd(first) == "invalid");
    CHECK(Ymd(last) == "invalid");
}

TEST_CASE("Settings outside their ranges are ignored") {
    CQelMonthCalendar calendar;
    calendar.SetDisplayedMonth(13, 2011);
    int month, year;
    calendar.GetDisplayedMonth(month, year);
    CHECK(year == 2011);
    calendar.SetDisplayedMonth(6, 99);
    calendar.SetDisplayedMonth(0, 10000);
    calendar.GetDisplayedMonth(month, year);
    CHECK(month == 6);
    CHECK(year == 2011);
    calendar.SetMonthGrid(0, 100);
    int rows, columns;
    calendar.GetMonthGrid(rows, columns);
    CHECK(rows == 1);
    CHECK(columns == 1);
    calendar.SetMonthGrid(99, 2);
    calendar.GetMonthGrid(rows, columns);
    CHECK(rows == 99);
    CHECK(columns == 2);
    CHECK(qvtest::Narrow(calendar.GetMonthName(1)) == "January");
    CHECK(qvtest::Narrow(calendar.GetMonthName(12)) == "December");
    CHECK(calendar.GetMonthName(0).IsEmpty());
    CHECK(calendar.GetMonthName(13).IsEmpty());
    calendar.SetMonthName(3, L"Mars");
    calendar.SetMonthName(0, L"Nothing");
    CHECK(qvtest::Narrow(calendar.GetMonthName(3)) == "Mars");
    CSize before = calendar.GetRequiredSize();
    calendar.SetDayFont(L"Tahoma", 0, FALSE, FALSE, FALSE, 0);
    calendar.SetDayFont(L"Tahoma", 73, FALSE, FALSE, FALSE, 0);
    calendar.SetDayFont(nullptr, 20, FALSE, FALSE, FALSE, 0);
    CHECK(calendar.GetRequiredSize() == before);
    calendar.SetHeaderFont(L"Tahoma", 30, TRUE, FALSE, FALSE, 0);
    CHECK(calendar.GetRequiredSize().cx > before.cx);
    // A selection is a whole day; an invalid date clears it.
    calendar.SetSelectedDate(COleDateTime(2011, 7, 5, 23, 59, 59));
    CHECK(Ymd(calendar.GetSelectedDate()) == "2011-07-05");
    COleDateTime bad;
    bad.SetStatus(COleDateTime::invalid);
    calendar.SetSelectedDate(bad);
    CHECK(calendar.GetSelectedDate().GetStatus() == COleDateTime::invalid);
}

TEST_CASE("The required size adds the frame and the button row; a fitted calendar takes the screen's point size") {
    Calendar framed(7, 2011, 0);
    Calendar bare(7, 2011, QMCS_NOFRAME);
    Calendar buttons(7, 2011, QMCS_NOFRAME | QMCS_SHOWTODAY);
    CSize f = framed.calendar.GetRequiredSize(), b = bare.calendar.GetRequiredSize(), t = buttons.calendar.GetRequiredSize();
    CHECK(f.cx == b.cx + 6);
    CHECK(f.cy == b.cy + 6);
    CHECK(t.cx == b.cx);
    CHECK(t.cy > b.cy + 15);
    Calendar twoByThree(7, 2011, QMCS_NOFRAME, 2, 3);
    CSize g = twoByThree.calendar.GetRequiredSize();
    CHECK(g.cx == 3 * b.cx);
    CHECK(g.cy == 2 * b.cy);

    // 9 points on a 1024-pixel-wide screen, 8 below that, 7 below 800.
    int width = ::GetSystemMetrics(SM_CXSCREEN);
    int points = width < 800 ? 7 : width < 1024 ? 8 : 9;
    CAPTURE(width);
    Calendar fitted(7, 2011, QMCS_NOFRAME);
    fitted.calendar.SetMaxSize(-2, -2);
    fitted.calendar.FitFont();
    Calendar sized(7, 2011, QMCS_NOFRAME);
    for (auto set : {&CQelMonthCalendar::SetHeaderFont, &CQelMonthCalendar::SetSpecialDayFont})
        (sized.calendar.*set)(L"gulim", points, TRUE, FALSE, FALSE, 0);
    for (auto set : {&CQelMonthCalendar::SetWeekdayFont, &CQelMonthCalendar::SetDayFont})
        (sized.calendar.*set)(L"gulim", points, FALSE, FALSE, FALSE, 0);
    CHECK(fitted.calendar.GetRequiredSize() == sized.calendar.GetRequiredSize());
    CRect client;
    fitted.calendar.GetClientRect(&client);
    CHECK(client.Size() == fitted.calendar.GetRequiredSize());

    // Fitted into its parent, the font shrinks until the calendar fits or the smallest size is reached.
    CNotifyParent small(150, 150);
    CQelMonthCalendar inSmall;
    REQUIRE(inSmall.Create(WS_VISIBLE | QMCS_FITFONT, CRect(0, 0, 10, 10), &small, kCalendarId));
    CRect smallClient;
    inSmall.GetClientRect(&smallClient);
    CHECK(smallClient.Width() < f.cx);
    inSmall.SetMinFontSize(40);  // a floor above the fitted size stops at the screen's size
    inSmall.FitFont();
    inSmall.GetClientRect(&smallClient);
    CSize unframed = fitted.calendar.GetRequiredSize();
    CHECK(smallClient.Size() == CSize(unframed.cx + 6, unframed.cy + 6));
}

TEST_CASE("Today is framed in dark red, the selected day filled; the special-day callback may throw") {
    const COleDateTime today = Today();
    Calendar c(today.GetMonth(), today.GetYear(), 0);
    CRect cell;
    REQUIRE(c.calendar.GetDayRect(today, &cell));
    auto pixel = [&](int x, int y) {
        CClientDC dc(&c.calendar);
        return dc.GetPixel(x, y);
    };
    // The marker's frame runs along the cell's top edge.
    CHECK(pixel(cell.left + 1, cell.top) == RGB(132, 0, 0));
    c.calendar.SetTodayMarker(FALSE);
    c.calendar.RedrawWindow();
    CHECK(pixel(cell.left + 1, cell.top) != RGB(132, 0, 0));

    COleDateTime other = today.GetDay() == 15 ? today - COleDateTimeSpan(1.0) : COleDateTime(today.GetYear(), today.GetMonth(), 15, 0, 0, 0);
    c.calendar.SetSelectedDate(other);
    c.calendar.RedrawWindow();
    CRect selected;
    REQUIRE(c.calendar.GetDayRect(other, &selected));
    CHECK(pixel(selected.left + 1, selected.top + 1) == ::GetSysColor(COLOR_BTNFACE));
    CHECK(pixel(cell.left + 1, cell.top + 1) == c.calendar.GetBkColor());

    g_calls = 0;
    c.calendar.SetSpecialDateCallback(&ThrowOnFifth);
    c.calendar.RedrawWindow();
    CHECK(g_calls == 42);  // every drawn day, once per paint
    CRect fifth;
    CHECK(c.calendar.GetDayRect(COleDateTime(today.GetYear(), today.GetMonth(), 5, 0, 0, 0), &fifth));
    c.calendar.SetSpecialDateCallback(nullptr);
}

TEST_CASE("Out of memory for the month list: the exception stops in the window procedure and the calendar goes on") {
    Calendar c(7, 2011);
    {
        CRefusePopups refuse;
        int before = CRefusePopups::refused;
        Press(c.hwnd, c.TitlePoint());
        CHECK(CRefusePopups::refused == before + 1);
        Release(c.hwnd, c.TitlePoint());
    }
    CHECK(c.calendar.GetPicker() == nullptr);
    CHECK(::GetCapture() == nullptr);
    CHECK(c.Shown() == "2011-07");
    // It still paints, pages and answers clicks.
    c.calendar.RedrawWindow();
    Click(c.hwnd, DayPoint(c.calendar, COleDateTime(2011, 7, 14, 0, 0, 0)));
    CHECK(Join(c.parent.notes) == "click");
    CHECK(Ymd(c.calendar.GetSelectedDate()) == "2011-07-14");
    Press(c.hwnd, c.TitlePoint());
    CHECK(c.calendar.GetPicker() != nullptr);
    Release(c.hwnd, c.TitlePoint());
    CHECK(c.Shown() == "2011-07");
}
