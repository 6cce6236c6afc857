// The month calendar: construction, settings, fonts, layout and selection.
#include "ui/QelMonthCalendar.h"
#include "ui/QelMonthPicker.h"
#include "frame/DC.h"
#include "frame/Exception.h"
#include "frame/MessageEntries.h"
#include "frame/WinApp.h"
#include <algorithm>
#include <new>

namespace {

// Distances in pixels that ComputeLayout adds around and between the measured texts.
const int kSideMargin = 15;
const int kColumnGap = 5;
const int kRowGap = 2;
const int kTitleMargin = 3;
const wchar_t kDefaultFace[] = L"gulim";

// Drops the time of day so that two values on the same day compare equal. The callers check the
// status first, because an invalid date has no usable parts.
COleDateTime DateOnly(const COleDateTime& t) { return COleDateTime(t.GetYear(), t.GetMonth(), t.GetDay(), 0, 0, 0); }

COleDateTime NotValid() {
    COleDateTime t;
    t.SetStatus(COleDateTime::invalid);
    return t;
}

CSize Extent(CDC& dc, CFont* font, const CString& text) {
    // GetTextExtent measures with whatever font is selected, so the font has to be in the DC
    // first.
    frame::SelectGuard select(&dc, font);
    return dc.GetTextExtent(text);
}

// The calendar measures and makes its fonts on its own window, or on the program's main window
// before it has one (the screen when there is neither).
class CMeasureDC : public CClientDC {
public:
    explicit CMeasureDC(CWnd* wnd) : CClientDC(wnd->GetSafeHwnd() ? wnd : AfxGetMainWnd()) {
        if (!GetSafeHdc()) AfxThrowMemoryException();
    }
};

}

BEGIN_MESSAGE_MAP(CQelMonthCalendar, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYDOWN()
    ON_WM_GETDLGCODE()
    ON_WM_CAPTURECHANGED()
    ON_WM_DEVMODECHANGE()
    ON_WM_FONTCHANGE()
    ON_WM_PALETTECHANGED()
    ON_WM_SETTINGCHANGE()
    ON_WM_TIMECHANGE()
    ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CQelMonthCalendar::CQelMonthCalendar()
    : m_fontHeader(kDefaultFace, 8, TRUE, ::GetSysColor(COLOR_BTNTEXT)),
      m_fontWeekday(kDefaultFace, 8, FALSE, ::GetSysColor(COLOR_BTNTEXT)),
      m_fontDay(kDefaultFace, 8, FALSE, ::GetSysColor(COLOR_BTNTEXT)),
      m_fontSpecialDay(kDefaultFace, 8, TRUE, ::GetSysColor(COLOR_BTNTEXT)),
      m_crBack(::GetSysColor(COLOR_WINDOW)), m_bTodayMarker(TRUE), m_bShowToday(FALSE), m_bShowNone(FALSE),
      m_crOtherMonth(::GetSysColor(COLOR_GRAYTEXT)), m_nRows(1), m_nColumns(1), m_bRangeSelect(FALSE), m_bFrame(TRUE),
      m_bFitFont(FALSE), m_sizeMax(-1, -1), m_strFontName(kDefaultFace), m_nMinFontSize(5), m_nMaxRangeDays(-1),
      m_pfnSpecialDate(nullptr), m_bDayTracking(FALSE), m_bArrowTracking(FALSE), m_bTodayPressed(FALSE),
      m_bTodayInside(FALSE), m_bNonePressed(FALSE), m_bNoneInside(FALSE), m_bPickerOpen(FALSE), m_pPicker(nullptr),
      m_nPickerTimer(0), m_pTitleHit(nullptr), m_bFontsCreated(FALSE), m_bLayoutValid(FALSE), m_nTitleHeight(0),
      m_nCellWidth(0), m_nWeekdayHeight(0), m_nCellHeight(0), m_nMonthWidth(0), m_nMonthHeight(0),
      m_nButtonTextHeight(0), m_nButtonWidth(0), m_pMonths(nullptr), m_nMonthCount(0) {
    COleDateTime now = COleDateTime::GetCurrentTime();
    m_nFirstMonth = now.GetMonth();
    m_nFirstYear = now.GetYear();
    // Only the month matters to %B; the year and the day merely complete a valid date.
    for (int i = 0; i < 12; ++i) m_strMonthNames[i] = COleDateTime(2000, i + 1, 1, 0, 0, 0).Format(L"%B");
    BuildMonthTable();
}

CQelMonthCalendar::~CQelMonthCalendar() {
    ClearSelection();
    EmptyCells();
    FreeMonthTable();
    ClosePicker();
}

BOOL CQelMonthCalendar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
    return CreateEx(0, cls, L"", style | WS_CHILD, rect, parent, id);
}

int CQelMonthCalendar::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    // The calendar's own styles lie in the low word, which Windows leaves to the window class. A
    // bit that is absent changes nothing, so a setting made before creation stays.
    DWORD bits = cs->style & 0xFFFF;
    if (bits & QMCS_RANGESELECT) m_bRangeSelect = TRUE;
    if (bits & QMCS_NOTODAYMARKER) m_bTodayMarker = FALSE;
    if (bits & QMCS_SHOWTODAY) m_bShowToday = TRUE;
    if (bits & QMCS_SHOWNONE) m_bShowNone = TRUE;
    if (bits & QMCS_NOFRAME) m_bFrame = FALSE;
    if (bits & QMCS_FITFONT) {
        m_bFitFont = TRUE;
        // Comes last because the fitted size depends on the button and frame settings read above.
        FitFont();
    }
    return 0;
}

// ---- settings ----

void CQelMonthCalendar::SetDisplayedMonth(int month, int year) {
    // Month and year are checked separately: month 13 with year 2024 changes only the year. The
    // years 100 to 9999 are the range COleDateTime can hold.
    if (month >= 1 && month <= 12) m_nFirstMonth = month;
    if (year >= 100 && year <= 9999) {
        if (year != m_nFirstYear) m_bLayoutValid = FALSE;  // titles are measured around the first year
        m_nFirstYear = year;
    }
}

void CQelMonthCalendar::SetCalendarFont(CQelCalendarFont& font, LPCTSTR face, int pointSize, BOOL bold, BOOL italic,
                                BOOL underline, COLORREF color) {
    // A null face or a size outside 1 to 72 points leaves the font as it was.
    if (!face || pointSize < 1 || pointSize > 72) return;
    font.Set(face, pointSize, bold, italic, underline, color);
    // The next CreateFonts makes all four fonts again, not only the one changed here.
    m_bFontsCreated = FALSE;
    m_bLayoutValid = FALSE;
}

void CQelMonthCalendar::SetHeaderFont(LPCTSTR face, int size, BOOL bold, BOOL italic, BOOL underline, COLORREF color) {
    SetCalendarFont(m_fontHeader, face, size, bold, italic, underline, color);
}

void CQelMonthCalendar::SetWeekdayFont(LPCTSTR face, int size, BOOL bold, BOOL italic, BOOL underline, COLORREF color) {
    SetCalendarFont(m_fontWeekday, face, size, bold, italic, underline, color);
}

void CQelMonthCalendar::SetDayFont(LPCTSTR face, int size, BOOL bold, BOOL italic, BOOL underline, COLORREF color) {
    SetCalendarFont(m_fontDay, face, size, bold, italic, underline, color);
}

void CQelMonthCalendar::SetSpecialDayFont(LPCTSTR face, int size, BOOL bold, BOOL italic, BOOL underline, COLORREF color) {
    SetCalendarFont(m_fontSpecialDay, face, size, bold, italic, underline, color);
}

void CQelMonthCalendar::SetFontName(LPCTSTR face) {
    // Takes effect at the next SetAllFonts; fonts already described keep their face.
    if (face) m_strFontName = face;
}

void CQelMonthCalendar::SetMinFontSize(int pointSize) {
    if (pointSize >= 0 && pointSize <= 72) m_nMinFontSize = pointSize;
}

void CQelMonthCalendar::SetMonthGrid(int rows, int columns) {
    if (rows >= 1 && rows <= 99) m_nRows = rows;
    if (columns >= 1 && columns <= 99) m_nColumns = columns;
    // The table is rebuilt even when a count was refused, so the rectangles and dates of the old
    // cells are lost in any case.
    BuildMonthTable();
    if (m_bFitFont) FitFont();
}

void CQelMonthCalendar::SetMonthName(int month, LPCTSTR name) {
    if (month < 1 || month > 12 || !name) return;
    m_strMonthNames[month - 1] = name;
    // Titles are measured with the month names, so a longer name can widen the month.
    m_bLayoutValid = FALSE;
}

CString CQelMonthCalendar::GetMonthName(int month) const {
    if (month < 1 || month > 12) return CString();
    return m_strMonthNames[month - 1];
}

// ---- selection ----

void CQelMonthCalendar::SetSelectedDate(const COleDateTime& date) {
    if (date.GetStatus() != COleDateTime::valid) {
        ClearSelection();
        return;
    }
    // A single day is stored as a range with equal ends, so GetSelectedRange also works outside
    // range mode.
    m_dtSelStart = m_dtSelEnd = DateOnly(date);
}

COleDateTime CQelMonthCalendar::GetSelectedDate() const {
    // Range mode has no single date to give; callers there use GetSelectedRange.
    if (m_bRangeSelect) return NotValid();
    return m_dtSelStart;
}

void CQelMonthCalendar::SetSelectedRange(const COleDateTime& first, const COleDateTime& last) {
    if (first.GetStatus() != COleDateTime::valid || last.GetStatus() != COleDateTime::valid) {
        ClearSelection();
        return;
    }
    COleDateTime a = DateOnly(first), b = DateOnly(last);
    // The ends may come in either order; the earlier one is stored as the start.
    m_dtSelStart = a < b ? a : b;
    m_dtSelEnd = a < b ? b : a;
}

void CQelMonthCalendar::GetSelectedRange(COleDateTime& first, COleDateTime& last) const {
    first = m_dtSelStart;
    last = m_dtSelEnd;
}

void CQelMonthCalendar::ClearSelection() {
    // Only the status marks the selection as empty, so readers must check it before using the
    // dates.
    m_dtSelStart.SetStatus(COleDateTime::invalid);
    m_dtSelEnd.SetStatus(COleDateTime::invalid);
}

// ---- fonts and layout ----

void CQelMonthCalendar::CreateFonts() {
    if (m_bFontsCreated) return;
    CMeasureDC dc(this);
    m_fontHeader.CreateFont(&dc);
    m_fontWeekday.CreateFont(&dc);
    m_fontDay.CreateFont(&dc);
    m_fontSpecialDay.CreateFont(&dc);
    // Set only after all four are made, so an exception on the way leaves the next call to start
    // over.
    m_bFontsCreated = TRUE;
}

CFont* CQelMonthCalendar::GetDayFont() {
    // The pointer handed out lasts only until the fonts are described or made again.
    CreateFonts();
    return m_fontDay.GetFont();
}

void CQelMonthCalendar::ComputeLayout() {
    // The fonts must exist before anything is measured. The results stay in members, which
    // GetRequiredSize then adds up for the whole grid.
    CreateFonts();
    CMeasureDC dc(this);
    CString text;
    int cellWidth = 0, cellHeight = 0;
    for (int day = 1; day <= 31; ++day) {
        text.Format(L"%02d", day);
        CSize a = Extent(dc, m_fontDay.GetFont(), text);
        // Any day may turn out to be special, so a cell must hold the larger of both fonts.
        CSize b = Extent(dc, m_fontSpecialDay.GetFont(), text);
        cellWidth = std::max(cellWidth, static_cast<int>(std::max(a.cx, b.cx)));
        cellHeight = std::max(cellHeight, static_cast<int>(std::max(a.cy, b.cy)));
    }
    // Seven columns have six gaps between them: a 12 pixel cell gives 84 + 30 + 30 = 144.
    int dayAreaWidth = 7 * cellWidth + 6 * kColumnGap + 2 * kSideMargin;
    // Six rows, because a month of 31 days that starts late in the week touches six weeks.
    int dayAreaHeight = 6 * cellHeight + 6 * kRowGap;

    int letterWidth = 0, letterHeight = 0;
    // Five letters cover the seven days, as S and T each stand for two.
    for (LPCTSTR letter : {L"S", L"M", L"T", L"W", L"F"}) {
        CSize s = Extent(dc, m_fontWeekday.GetFont(), letter);
        letterWidth = std::max(letterWidth, static_cast<int>(s.cx));
        letterHeight = std::max(letterHeight, static_cast<int>(s.cy));
    }
    int weekdayRowWidth = 7 * letterWidth + 6 * kColumnGap + 2 * kSideMargin;
    // Widened only after the day area was computed, which is harmless since the weekday row
    // already counts the wider letters. With 12 pixel numbers and 14 pixel letters the day area is
    // 144, the weekday row 158, and the month takes at least 158.
    cellWidth = std::max(cellWidth, letterWidth);

    int titleWidth = 0, titleHeight = 0;
    for (int month = 0; month < 12; ++month) {
        // Measuring ten years to either side keeps the width steady while the months shown run
        // into neighbouring years. The year is used as a plain number here, so one below 100 does
        // no harm.
        for (int year = m_nFirstYear - 10; year <= m_nFirstYear + 10; ++year) {
            text.Format(L"%s %d", m_strMonthNames[month], year);
            CSize s = Extent(dc, m_fontHeader.GetFont(), text);
            titleWidth = std::max(titleWidth, static_cast<int>(s.cx));
            titleHeight = std::max(titleHeight, static_cast<int>(s.cy));
        }
    }
    titleWidth += 2 * kSideMargin;
    titleHeight += 2 * kTitleMargin;

    m_nCellWidth = cellWidth;
    m_nCellHeight = cellHeight;
    m_nWeekdayHeight = letterHeight;
    m_nTitleHeight = titleHeight;
    // The widest of the three parts decides, so title, weekday letters and days all fit in one
    // month.
    m_nMonthWidth = std::max({titleWidth, weekdayRowWidth, dayAreaWidth});
    m_nMonthHeight = titleHeight + letterHeight + dayAreaHeight + 12;
    CSize button = Extent(dc, m_fontWeekday.GetFont(), L"Today");
    m_nButtonTextHeight = button.cy;
    m_nButtonWidth = button.cx + 12;
    m_bLayoutValid = TRUE;
}

CSize CQelMonthCalendar::GetRequiredSize() {
    // Measured afresh on each call, whatever m_bLayoutValid says, so FitFont sees the effect of
    // the fonts it has just set.
    ComputeLayout();
    // Today and None share one row, so showing both adds no more height than showing one.
    int buttons = m_bShowToday || m_bShowNone ? m_nButtonTextHeight + 15 : 0;
    // One row of two months of 160 by 150, with a button text height of 14 and the frame, needs
    // 326 by 185.
    CSize size(m_nMonthWidth * m_nColumns, m_nMonthHeight * m_nRows + buttons);
    if (m_bFrame) size = CSize(size.cx + 6, size.cy + 6);
    return size;
}

void CQelMonthCalendar::SizeToContent() {
    if (!IsWindow()) return;
    CSize size = GetRequiredSize();
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CQelMonthCalendar::SetAllFonts(int pointSize) {
    COLORREF text = ::GetSysColor(COLOR_BTNTEXT);
    // Replaces face, size, style and colour of all four fonts, so fonts set one by one before are
    // lost whenever the font is fitted.
    SetHeaderFont(m_strFontName, pointSize, TRUE, FALSE, FALSE, text);
    SetWeekdayFont(m_strFontName, pointSize, FALSE, FALSE, FALSE, text);
    SetDayFont(m_strFontName, pointSize, FALSE, FALSE, FALSE, text);
    SetSpecialDayFont(m_strFontName, pointSize, TRUE, FALSE, FALSE, text);
}

void CQelMonthCalendar::FitFont() {
    if (!IsWindow()) return;
    int screen = ::GetSystemMetrics(SM_CXSCREEN);
    // The starting size in points, which the loop below can only reduce.
    int size = screen < 800 ? 7 : screen < 1024 ? 8 : 9;
    SetAllFonts(size);
    CSize limit = m_sizeMax;
    // The limit has two special values: (-2,-2) means no limit and (-1,-1) means the room left in
    // the parent. Other values are the limit itself.
    bool bounded = limit != CSize(-2, -2);
    if (limit == CSize(-1, -1)) {
        // The room from the calendar's place to the far edges of its parent.
        CWnd* parent = GetParent();
        bounded = parent && parent->GetSafeHwnd();
        if (bounded) {
            CRect outer, self;
            parent->GetWindowRect(&outer);
            GetWindowRect(&self);
            parent->ScreenToClient(&self);
            // In a parent 300 wide, a calendar whose left edge is at 40 may be 260 wide.
            limit = CSize(outer.Width() - self.left, outer.Height() - self.top);
        }
    }
    if (bounded) {
        // Shrinks one point at a time until both dimensions fit or the minimum size is reached, so
        // the result can still exceed the limit. From 9 points with a minimum of 5 there are at
        // most four steps; a minimum of 9 or more allows none.
        for (CSize need = GetRequiredSize(); (need.cx > limit.cx || need.cy > limit.cy) && size > m_nMinFontSize;
             need = GetRequiredSize())
            SetAllFonts(--size);
    }
    SizeToContent();
}

// ---- the month table ----

void CQelMonthCalendar::BuildMonthTable() {
    // The old table goes first, so if the allocation fails the count is already 0 and loops over
    // the months do nothing.
    FreeMonthTable();
    int count = m_nRows * m_nColumns;
    QelMonthEntry* months = new (std::nothrow) QelMonthEntry[count];
    if (!months) AfxThrowMemoryException();
    for (int i = 0; i < count; ++i) {
        // Rows and columns count from 1: with three columns, index 4 is row 2, column 2.
        months[i].row = i / m_nColumns + 1;
        months[i].column = i % m_nColumns + 1;
    }
    m_pMonths = months;
    m_nMonthCount = count;
    m_bLayoutValid = FALSE;
}

void CQelMonthCalendar::FreeMonthTable() {
    // A picker opened from a title of the old table must not keep pointing into it.
    m_pTitleHit = nullptr;
    delete[] m_pMonths;
    m_pMonths = nullptr;
    m_nMonthCount = 0;
}

void CQelMonthCalendar::EmptyCells() {
    // An empty rectangle marks a cell as not on display; HitTest and GetDayRect pass over it.
    for (int i = 0; i < m_nMonthCount; ++i)
        for (QelDayCell& cell : m_pMonths[i].cells) cell.rect.SetRectEmpty();
}

void CQelMonthCalendar::MonthOf(int index, int& month, int& year) const {
    // Counts months from year 0 so that the division carries over the turn of the year: November
    // 2023 with index 3 gives 24286 + 3 = 24289, which is year 2024, remainder 1, so February.
    int n = (m_nFirstYear * 12 + m_nFirstMonth - 1) + index;
    year = n / 12;
    month = n % 12 + 1;
}

// ---- hit tests ----

int CQelMonthCalendar::HitTest(CPoint point, COleDateTime* day, int* monthIndex) const {
    // Arrows and buttons are tested before titles and days, so they win where rectangles overlap.
    // The output pointers may be null; the month index is written only for a title or a day, the
    // date only for a day.
    if (m_rcBack.PtInRect(point)) return hitBackArrow;
    if (m_rcForward.PtInRect(point)) return hitForwardArrow;
    // A hidden button is never hit, whatever its rectangle holds.
    if (m_bShowToday && m_rcToday.PtInRect(point)) return hitToday;
    if (m_bShowNone && m_rcNone.PtInRect(point)) return hitNone;
    for (int i = 0; i < m_nMonthCount; ++i) {
        if (m_pMonths[i].title.PtInRect(point)) {
            if (monthIndex) *monthIndex = i;
            return hitTitle;
        }
    }
    for (int i = 0; i < m_nMonthCount; ++i) {
        for (const QelDayCell& cell : m_pMonths[i].cells) {
            if (!cell.rect.IsRectEmpty() && cell.rect.PtInRect(point)) {
                if (day) *day = cell.date;
                if (monthIndex) *monthIndex = i;
                return hitDay;
            }
        }
    }
    return hitNowhere;
}

BOOL CQelMonthCalendar::GetDayRect(const COleDateTime& day, LPRECT rect) const {
    if (day.GetStatus() != COleDateTime::valid) return FALSE;
    // The time is dropped because the comparison below is for the exact value.
    COleDateTime wanted = DateOnly(day);
    for (int i = 0; i < m_nMonthCount; ++i) {
        for (const QelDayCell& cell : m_pMonths[i].cells) {
            // If a day stands in the cells of two months, the first in table order is taken.
            if (!cell.rect.IsRectEmpty() && cell.date == wanted) {
                *rect = cell.rect;
                return TRUE;
            }
        }
    }
    return FALSE;
}

// ---- redrawn on system changes ----

void CQelMonthCalendar::OnDevModeChange(LPWSTR device) {
    // As in the handlers that follow, the base class handles the message before the calendar is
    // redrawn.
    CWnd::OnDevModeChange(device);
    Redraw();
}

void CQelMonthCalendar::OnFontChange() {
    CWnd::OnFontChange();
    Redraw();
}

void CQelMonthCalendar::OnPaletteChanged(CWnd* focus) {
    CWnd::OnPaletteChanged(focus);
    Redraw();
}

void CQelMonthCalendar::OnSettingChange(UINT flags, LPCWSTR section) {
    CWnd::OnSettingChange(flags, section);
    Redraw();
}

void CQelMonthCalendar::OnTimeChange() {
    CWnd::OnTimeChange();
    // A changed clock or date can make another day today.
    Redraw();
}

void CQelMonthCalendar::OnSysColorChange() {
    CWnd::OnSysColorChange();
    Redraw();
}
