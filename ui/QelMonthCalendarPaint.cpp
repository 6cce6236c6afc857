// The month calendar: painting. Every paint records the hit rectangles that the mouse handlers test.
#include "ui/QelMonthCalendar.h"
#include "ui/QelMemDC.h"
#include "frame/DC.h"
#include "frame/Exception.h"
#include <algorithm>

namespace {

// Draws the whole calendar through a CQelMemDC and records, as it goes, where the arrows, titles,
// days and buttons ended up. OnPaint brings the layout up to date, empties the old hit rectangles,
// then paints the months, the buttons and finally the frame. The mouse code relies on these
// rectangles, so whatever is drawn at a new place must be recorded in the same pass. Pixel offsets
// in the day grid are tied to the two gap constants and have to change with them.
const int kColumnGap = 5;
const int kRowGap = 2;
const COLORREF kTodayMarker = RGB(132, 0, 0);
const wchar_t* const kWeekdayLetters[] = {L"S", L"M", L"T", L"W", L"T", L"F", L"S"};

COLORREF Sys(int index) { return ::GetSysColor(index); }

void HorizontalLine(CDC& dc, int left, int right, int y, COLORREF color) {
    CPen pen(PS_SOLID, 1, color);
    // Declared after the pen, so the guard goes out of scope first; GDI cannot delete a pen that
    // is still selected into a DC.
    frame::SelectGuard select(&dc, &pen);
    dc.MoveTo(left, y);
    dc.LineTo(right, y);
}

void DrawTextIn(CDC& dc, CFont* font, COLORREF color, const CString& text, CRect rect, UINT format) {
    frame::SelectGuard select(&dc, font);
    dc.SetTextColor(color);
    // DT_NOPREFIX keeps an ampersand in a month name set by the caller from turning into an
    // underline.
    dc.DrawText(text, &rect, format | DT_SINGLELINE | DT_NOPREFIX);
}

}

BOOL CQelMonthCalendar::OnEraseBkgnd(CDC*) { return FALSE; }  // the paint fills everything

void CQelMonthCalendar::OnPaint() {
    CPaintDC paint(this);
    // Declared after the paint DC, so it is destroyed first, while the DC it was built on still
    // exists.
    CQelMemDC dc(&paint);
    if (!m_bLayoutValid) ComputeLayout();
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, m_crBack);
    dc.SetBkMode(TRANSPARENT);
    // Leaves room for the four nested one-pixel rectangles of PaintFrame.
    CPoint origin = m_bFrame ? CPoint(4, 4) : CPoint(0, 0);
    m_rcBack.SetRectEmpty();
    m_rcForward.SetRectEmpty();
    // PaintMonth fills in only the cells it draws; without this, skipped cells would keep
    // rectangles from an earlier paint and still answer clicks.
    EmptyCells();
    for (int i = 0; i < m_nMonthCount; ++i) {
        QelMonthEntry& entry = m_pMonths[i];
        PaintMonth(dc, entry, i, CPoint(origin.x + (entry.column - 1) * m_nMonthWidth,
                                        origin.y + (entry.row - 1) * m_nMonthHeight));
    }
    PaintButtons(dc, client, origin.y + m_nRows * m_nMonthHeight);
    // Last, so that the months' right edge does not cover it.
    if (m_bFrame) PaintFrame(dc, client);
}

void CQelMonthCalendar::PaintFrame(CDC& dc, const CRect& client) {
    const COLORREF pairs[4][2] = {
        {Sys(COLOR_BTNFACE), Sys(COLOR_BTNTEXT)},
        {Sys(COLOR_WINDOW), Sys(COLOR_BTNSHADOW)},
        {Sys(COLOR_BTNFACE), Sys(COLOR_BTNFACE)},
        {Sys(COLOR_BTNSHADOW), Sys(COLOR_WINDOW)},
    };
    CRect r(client);
    for (const auto& pair : pairs) {
        dc.Draw3dRect(&r, pair[0], pair[1]);
        r.DeflateRect(1, 1);
    }
}

// Fills a triangle with a fan of lines from the tip to each row of its base. Direction 1 puts the
// base to the right, so the arrow points left. With a title height of 20 and the tip at (6, 10),
// the base stands at x = 11 from y = 5 to 15, and the returned hit rectangle is (5, 4, 13, 17).
CRect CQelMonthCalendar::PaintArrow(CDC& dc, CPoint tip, int direction) {
    int quarter = m_nTitleHeight / 4;
    int baseX = tip.x + direction * quarter;
    frame::SelectGuard select(dc.m_hDC, ::GetStockObject(BLACK_PEN));
    for (int y = tip.y - quarter; y <= tip.y + quarter; ++y) {
        dc.MoveTo(tip.x, tip.y);
        dc.LineTo(baseX, y);
    }
    // CPoint holds LONG values, while std::min and std::max need both arguments of one type.
    int tipX = tip.x;
    CRect bounds(std::min(tipX, baseX), tip.y - quarter, std::max(tipX, baseX) + 1, tip.y + quarter + 1);
    bounds.InflateRect(1, 1);
    return bounds;
}

BOOL CQelMonthCalendar::IsSpecial(const COleDateTime& day) const {
    if (!m_pfnSpecialDate) return FALSE;
    // The callback takes a reference it may write to; the copy keeps such changes out of the paint
    // loop. It runs for every day drawn, on every paint, so it should be quick.
    COleDateTime copy(day);
    // A callback that throws marks nothing.
    try {
        return m_pfnSpecialDate(copy) != 0;
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return FALSE;
}

void CQelMonthCalendar::PaintMonth(CDC& dc, QelMonthEntry& entry, int index, CPoint at) {
    const int x = at.x, y = at.y, cw = m_nCellWidth, ch = m_nCellHeight;
    int month, year;
    MonthOf(index, month, year);

    // Title bar, with the paging arrows at the ends of the first row.
    dc.FillSolidRect(x, y, m_nMonthWidth - 1, m_nTitleHeight, Sys(COLOR_BTNFACE));
    dc.Draw3dRect(x, y, m_nMonthWidth - 1, m_nTitleHeight, Sys(COLOR_WINDOW), Sys(COLOR_BTNSHADOW));
    CString title;
    title.Format(L"%s %d", m_strMonthNames[month - 1], year);
    DrawTextIn(dc, m_fontHeader.GetFont(), m_fontHeader.m_crColor, title,
               CRect(x + 1, y + 1, x + m_nMonthWidth - 10, y + m_nTitleHeight - 2), DT_CENTER | DT_VCENTER);
    entry.title.SetRect(x + 10, y + 1, x + m_nMonthWidth - 20, y + m_nTitleHeight - 2);
    // With a single column the same month carries both arrows.
    if (entry.row == 1 && entry.column == 1) m_rcBack = PaintArrow(dc, CPoint(x + 6, y + m_nTitleHeight / 2), 1);
    if (entry.row == 1 && entry.column == m_nColumns)
        m_rcForward = PaintArrow(dc, CPoint(x + m_nMonthWidth - 10, y + m_nTitleHeight / 2), -1);

    // Weekday letters, the week starting on Sunday, centred in the month.
    const int rowTop = y + m_nTitleHeight;
    // With cells 20 wide the row is 7 * 20 + 6 * 5 = 170; in a month 190 wide it starts 95 - 85 =
    // 10 pixels from the left edge.
    const int left = x + m_nMonthWidth / 2 - (7 * cw + 6 * kColumnGap) / 2;
    const int rowWidth = 7 * cw + 6 * kColumnGap;
    for (int i = 0; i < 7; ++i) {
        int boxLeft = left + i * (cw + kColumnGap);
        DrawTextIn(dc, m_fontWeekday.GetFont(), m_fontWeekday.m_crColor, kWeekdayLetters[i],
                   CRect(boxLeft, rowTop + 1, boxLeft + cw, rowTop + 2 + m_nWeekdayHeight), DT_RIGHT | DT_BOTTOM);
    }
    HorizontalLine(dc, left, left + rowWidth, rowTop + m_nWeekdayHeight + 3, Sys(COLOR_BTNSHADOW));

    // Six weeks from the Sunday on or before the first; days of other months only at the grid's ends.
    const int daysTop = rowTop + m_nWeekdayHeight + 4;
    const COleDateTime first(year, month, 1, 0, 0, 0);
    // GetDayOfWeek gives 1 for Sunday. 1 May 2024 is a Wednesday, 4, so the grid starts 3 days
    // earlier, on 28 April, and its 42 cells run to 8 June.
    COleDateTime day = first - COleDateTimeSpan(static_cast<double>(first.GetDayOfWeek() - 1));
    COleDateTime now = COleDateTime::GetCurrentTime();
    // Without its time, since the marker test below compares it for equality with midnights.
    const COleDateTime today(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
    const bool selection = m_dtSelStart.GetStatus() == COleDateTime::valid && m_dtSelEnd.GetStatus() == COleDateTime::valid;
    for (int cell = 0; cell < 42; ++cell, day += COleDateTimeSpan(1.0)) {
        bool inMonth = day.GetMonth() == month && day.GetYear() == year;
        // Leading days appear only in the first month and trailing days only in the last, so no
        // date is drawn twice and a day has at most one rectangle. Skipped cells stay empty.
        if (!inMonth && !(day < first ? index == 0 : index == m_nMonthCount - 1)) continue;
        const int cellLeft = left + (cell % 7) * (cw + kColumnGap);
        const int cellTop = daysTop + (cell / 7) * (ch + kRowGap);
        bool selected = selection && m_dtSelStart <= day && day <= m_dtSelEnd;
        // The fill is as wide as the column step, cw + 5, and one pixel taller than the row step,
        // so selected neighbours merge into one unbroken band.
        if (selected) dc.FillSolidRect(cellLeft - 3, cellTop, cw + 5, ch + 3, Sys(COLOR_BTNFACE));
        COLORREF color = selected ? m_crBack : inMonth ? m_fontDay.m_crColor : m_crOtherMonth;
        CFont* font = IsSpecial(day) ? m_fontSpecialDay.GetFont() : m_fontDay.GetFont();
        CString number;
        number.Format(L"%d", day.GetDay());
        DrawTextIn(dc, font, color, number, CRect(cellLeft, cellTop, cellLeft + cw, cellTop + ch), DT_RIGHT | DT_BOTTOM);
        // Drawn after the fill and the number, so the frame stays visible on a selected day.
        if (m_bTodayMarker && day == today) dc.Draw3dRect(cellLeft - 3, cellTop, cw + 5, ch + 1, kTodayMarker, kTodayMarker);
        // Exactly one step wide and high (cw + 5 by ch + 2), so the rectangles meet without gaps
        // or overlap and a drag across the days never falls between two of them.
        entry.cells[cell].rect.SetRect(cellLeft - 3, cellTop, cellLeft + cw + 2, cellTop + ch + 2);
        entry.cells[cell].date = day;
    }
    entry.days.SetRect(left, daysTop, left + rowWidth, daysTop + 6 * (ch + kRowGap));
    if (m_nRows == 7) HorizontalLine(dc, left, left + rowWidth, entry.days.bottom, Sys(COLOR_BTNSHADOW));
}

void CQelMonthCalendar::PaintButtons(CDC& dc, const CRect& client, int top) {
    // Emptied even when no button is shown, so that a button just switched off leaves no area to
    // click.
    m_rcToday.SetRectEmpty();
    m_rcNone.SetRectEmpty();
    int count = (m_bShowToday ? 1 : 0) + (m_bShowNone ? 1 : 0);
    if (!count) return;
    const int width = m_nButtonWidth, height = m_nButtonTextHeight + 6;
    // The buttons are centred as a group with 10 pixels between them. Two buttons 50 wide in a
    // client 200 wide take 110, so Today starts at 45 and None at 105.
    int left = (client.Width() - (count * width + (count - 1) * 10)) / 2;
    top += 4;
    if (m_bShowToday) {
        m_rcToday.SetRect(left, top, left + width, top + height);
        // Sunken only while the pointer is over the pressed button, which shows whether a release
        // would count.
        PaintButton(dc, m_rcToday, L"Today", m_bTodayPressed && m_bTodayInside);
        left += width + 10;
    }
    if (m_bShowNone) {
        m_rcNone.SetRect(left, top, left + width, top + height);
        PaintButton(dc, m_rcNone, L"None", m_bNonePressed && m_bNoneInside);
    }
}

void CQelMonthCalendar::PaintButton(CDC& dc, const CRect& rect, LPCTSTR text, BOOL sunken) {
    dc.FillSolidRect(&rect, Sys(COLOR_BTNFACE));
    CRect inner(rect);
    inner.DeflateRect(1, 1);
    if (sunken) {
        dc.Draw3dRect(&rect, Sys(COLOR_BTNTEXT), Sys(COLOR_BTNFACE));
        dc.Draw3dRect(&inner, Sys(COLOR_BTNSHADOW), Sys(COLOR_WINDOW));
    } else {
        dc.Draw3dRect(&rect, Sys(COLOR_BTNFACE), Sys(COLOR_BTNTEXT));
        dc.Draw3dRect(&inner, Sys(COLOR_WINDOW), Sys(COLOR_BTNSHADOW));
    }
    CRect textRect(rect);
    // The text moves with the pressed face, down and to the right.
    if (sunken) textRect.OffsetRect(2, 2);
    DrawTextIn(dc, m_fontWeekday.GetFont(), m_fontWeekday.m_crColor, text, textRect, DT_CENTER | DT_VCENTER);
}
