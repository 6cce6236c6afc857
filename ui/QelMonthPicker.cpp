/*
 * Keeps a centre month and a hovered month and paints one line for each month around the centre. A
 * pointer position goes through TrackPointer, which first lets AutoScroll move the centre, then
 * lets HoverAt pick the hovered month, then redraws. Tick repeats this with the last stored
 * position, so the list keeps moving while the pointer rests outside it. Hit testing and painting
 * both turn line numbers into months with LineMonth, so they agree.
 */
#include "ui/QelMonthPicker.h"
#include "ui/QelMonthCalendar.h"
#include "ui/QelMemDC.h"
#include "frame/DC.h"
#include "frame/MessageEntries.h"
#include "frame/OleDateTime.h"
#include <algorithm>

namespace {

// Only the height of this text's extent is used, so its length does not affect the layout.
const wchar_t kLineSample[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const int kTextLeft = 10;

}

BEGIN_MESSAGE_MAP(CQelMonthPicker, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CQelMonthPicker::CQelMonthPicker()
    : m_nLines(7), m_crBack(RGB(255, 255, 255)), m_crText(RGB(0, 0, 0)), m_font(L"gulim", 8, FALSE, RGB(0, 0, 0)),
      m_pCalendar(nullptr), m_nUpCount(0), m_nDownCount(0), m_bPointerKnown(FALSE) {
    COleDateTime now = COleDateTime::GetCurrentTime();
    m_nCenterMonth = m_nHoveredMonth = now.GetMonth();
    m_nCenterYear = m_nHoveredYear = now.GetYear();
}

CQelMonthPicker::~CQelMonthPicker() = default;

// An out-of-range part is ignored and the other still applies: from March 2020, SetCenter(13,
// 2024) gives March 2024.
void CQelMonthPicker::SetCenter(int month, int year) {
    if (month >= 1 && month <= 12) m_nCenterMonth = month;
    if (year >= 100 && year <= 9999) m_nCenterYear = year;
    m_nHoveredMonth = m_nCenterMonth;
    m_nHoveredYear = m_nCenterYear;
}

// An odd count puts the centre month on the middle line, with m_nLines / 2 lines on either side.
void CQelMonthPicker::SetLineCount(int lines) {
    if (lines > 2 && lines % 2 == 1) m_nLines = lines;
}

void CQelMonthPicker::SetPickerFont(LPCTSTR face, int pointSize, BOOL bold, BOOL italic, BOOL underline, COLORREF color) {
    if (face && pointSize >= 1 && pointSize <= 72) m_font.Set(face, pointSize, bold, italic, underline, color);
}

// The pointer is only stored, so pass null before the calendar object goes away.
void CQelMonthPicker::SetCalendar(CQelMonthCalendar* calendar) {
    if (!calendar || ::IsWindow(calendar->GetSafeHwnd())) m_pCalendar = calendar;
}

void CQelMonthPicker::LineMonth(int line, int& month, int& year) const {
    int index = m_nCenterYear * 12 + m_nCenterMonth - 1 + line - m_nLines / 2;
    year = index / 12;
    month = index % 12 + 1;
}

CString CQelMonthPicker::LineText(int line) const {
    int month, year;
    LineMonth(line, month, year);
    CString name = m_pCalendar ? m_pCalendar->GetMonthName(month) : COleDateTime(2000, month, 1, 0, 0, 0).Format(L"%B");
    CString text;
    text.Format(L"%s %d", name, year);
    return text;
}

int CQelMonthPicker::LineHeight() const {
    CClientDC dc(nullptr);
    frame::SelectGuard select(&dc, m_pCalendar ? m_pCalendar->GetDayFont() : nullptr);
    // HoverAt divides by this height, so it must not be 0.
    return std::max(1, static_cast<int>(dc.GetTextExtent(kLineSample).cy));
}

CRect CQelMonthPicker::GetPlacement(CPoint center) const {
    CClientDC dc(nullptr);
    frame::SelectGuard select(&dc, m_pCalendar ? m_pCalendar->GetDayFont() : nullptr);
    int width = 0;
    for (int month = 1; month <= 12; ++month) {
        CString name = m_pCalendar ? m_pCalendar->GetMonthName(month) : COleDateTime(2000, month, 1, 0, 0, 0).Format(L"%B");
        // The widest of the twelve names sets the width, so the window need not change size while
        // scrolling.
        width = std::max(width, static_cast<int>(dc.GetTextExtent(name + L" 0000").cx));
    }
    // The 20 is kTextLeft on both sides. A widest text of 90 gives a half width of 55 and a window
    // 110 wide.
    int halfWidth = (width + 20) / 2;
    int halfHeight = (LineHeight() * m_nLines + 3) / 2;
    return CRect(center.x - halfWidth, center.y - halfHeight, center.x + halfWidth, center.y + halfHeight);
}

void CQelMonthPicker::HoverAt(CPoint screen) {
    // Stored even without a window, so that the first OnPaint can already use it.
    m_ptPointer = screen;
    m_bPointerKnown = TRUE;
    if (!IsWindow()) return;
    CRect window;
    GetWindowRect(&window);
    int line;
    if (screen.y < window.top) {
        line = 0;
    } else if (screen.y >= window.bottom) {
        line = m_nLines - 1;
    } else {
        CPoint client(screen);
        ScreenToClient(&client);
        line = std::min(std::max(static_cast<int>(client.y) / LineHeight(), 0), m_nLines - 1);
    }
    LineMonth(line, m_nHoveredMonth, m_nHoveredYear);
}

void CQelMonthPicker::MoveCenter(int months) {
    // Moves month by month and stops on entering year 100 or 9999: two months back from January
    // 101 ends at December 100.
    for (; months < 0 && m_nCenterYear != 100; ++months) {
        if (--m_nCenterMonth == 0) {
            m_nCenterMonth = 12;
            --m_nCenterYear;
        }
    }
    for (; months > 0 && m_nCenterYear != 9999; --months) {
        if (++m_nCenterMonth == 13) {
            m_nCenterMonth = 1;
            ++m_nCenterYear;
        }
    }
}

void CQelMonthPicker::AutoScroll(CPoint screen) {
    CRect window;
    GetWindowRect(&window);
    if (screen.y < window.top) {
        m_nDownCount = 0;
        // Within 15 pixels of the edge, ten calls move the centre one month. Farther away each
        // call counts 2, so five calls move it two months.
        int step = window.top - screen.y > 15 ? 2 : 1;
        if ((m_nUpCount += step) >= 10) {
            MoveCenter(-step);
            m_nUpCount = 0;
        }
    } else if (screen.y >= window.bottom) {
        m_nUpCount = 0;
        // The bottom edge is exclusive, so bottom - 1 is the last row; the distance then starts at
        // 1, as it does above the window.
        int step = screen.y - (window.bottom - 1) > 15 ? 2 : 1;
        if ((m_nDownCount += step) >= 10) {
            MoveCenter(step);
            m_nDownCount = 0;
        }
    } else {
        // Coming back inside drops a partial count, so the next scroll starts from zero.
        m_nUpCount = m_nDownCount = 0;
    }
}

void CQelMonthPicker::TrackPointer(CPoint screen) {
    if (!IsWindow()) return;
    // Scrolling comes first because HoverAt works from the centre month that AutoScroll may just
    // have moved.
    AutoScroll(screen);
    HoverAt(screen);
    RedrawWindow();
}

void CQelMonthPicker::Tick() {
    if (m_bPointerKnown) TrackPointer(m_ptPointer);
}

// OnPaint fills the whole client area itself, so erasing first would only add flicker.
BOOL CQelMonthPicker::OnEraseBkgnd(CDC*) { return FALSE; }

void CQelMonthPicker::OnPaint() {
    CPaintDC paint(this);
    CQelMemDC dc(&paint);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, m_crBack);
    // SetCenter may have moved the list and reset the hovered month since the last pointer call,
    // so it is worked out again.
    if (m_bPointerKnown) HoverAt(m_ptPointer);
    // This must be the font LineHeight measures, or the rows would not fit the text.
    frame::SelectGuard select(&dc, m_pCalendar ? m_pCalendar->GetDayFont() : nullptr);
    dc.SetBkMode(TRANSPARENT);
    int height = LineHeight();
    for (int line = 0; line < m_nLines; ++line) {
        int month, year;
        LineMonth(line, month, year);
        // Until a pointer is known the hovered month equals the centre, so the middle line is
        // drawn inverted.
        bool hovered = month == m_nHoveredMonth && year == m_nHoveredYear;
        if (hovered) dc.FillSolidRect(0, line * height, client.Width(), height, m_crText);
        dc.SetTextColor(hovered ? m_crBack : m_crText);
        dc.TextOut(kTextLeft, line * height, LineText(line));
    }
}
