#pragma once
// An owner-painted month calendar: a grid of consecutive months, each with its title, weekday letters
// and six weeks of days; arrows in the first title bar page back and forth, pressing a title opens a
// list of months, optional "Today" and "None" buttons sit under the grid. A click on a day, Today or
// None sends NM_CLICK to the parent, a double click on a day NM_DBLCLK. With the focus, the arrow keys
// move the selected day, Page Up and Page Down page, Enter and Space send NM_CLICK.
// It raises CMemoryException when it cannot allocate a font, a DC, its layout or the month list.
#include "frame/Wnd.h"
#include "frame/OleDateTime.h"
#include "ui/QelCalendarFont.h"

class CQelMonthPicker;

// Nonzero when the day is to be drawn in the special-day font.
typedef BOOL (*QEL_SPECIALDATE_CALLBACK)(COleDateTime& date);

// Style bits of the calendar window, read when it is created.
#define QMCS_RANGESELECT 0x0040    // a drag selects a range of days
#define QMCS_NOTODAYMARKER 0x0080  // no frame around the current day
#define QMCS_SHOWTODAY 0x0100      // the "Today" button
#define QMCS_SHOWNONE 0x0200       // the "None" button
#define QMCS_FITFONT 0x0400        // the point size follows the screen width
#define QMCS_NOFRAME 0x0800        // no 3D frame around the window

// One day of a shown month: where it was drawn (empty when it was not) and its date.
struct QelDayCell {
    CRect rect;
    COleDateTime date;
};

// One month of the grid as the last paint laid it out.
struct QelMonthEntry {
    CRect title;     // hit rectangle of the title
    int row;         // grid position, from 1
    int column;
    CRect days;      // the day area
    QelDayCell cells[42];
};

class CQelMonthCalendar : public CWnd {
public:
    enum HitArea { hitNowhere, hitBackArrow, hitForwardArrow, hitToday, hitNone, hitTitle, hitDay };

    CQelMonthCalendar();
    ~CQelMonthCalendar() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Setters ignore values outside their ranges; those that change the layout do not repaint.
    void SetDisplayedMonth(int month, int year);  // month 1 to 12, year 100 to 9999, each taken separately
    void GetDisplayedMonth(int& month, int& year) const { month = m_nFirstMonth; year = m_nFirstYear; }
    void SetHeaderFont(LPCTSTR face, int pointSize, BOOL bold, BOOL italic, BOOL underline, COLORREF color);
    void SetWeekdayFont(LPCTSTR face, int pointSize, BOOL bold, BOOL italic, BOOL underline, COLORREF color);
    void SetDayFont(LPCTSTR face, int pointSize, BOOL bold, BOOL italic, BOOL underline, COLORREF color);
    void SetSpecialDayFont(LPCTSTR face, int pointSize, BOOL bold, BOOL italic, BOOL underline, COLORREF color);
    void SetFontName(LPCTSTR face);        // the face that fitting uses
    void SetMinFontSize(int pointSize);    // 0 to 72: the floor of fitting
    // The room fitting must keep within: (-1, -1) the parent's client area, (-2, -2) none.
    void SetMaxSize(int width, int height) { m_sizeMax = CSize(width, height); }
    void SetMonthGrid(int rows, int columns);  // 1 to 99 each; fits the font when fitting is on
    void GetMonthGrid(int& rows, int& columns) const { rows = m_nRows; columns = m_nColumns; }
    void SetMonthName(int month, LPCTSTR name);
    CString GetMonthName(int month) const;  // empty outside 1 to 12
    void SetBkColor(COLORREF color) { m_crBack = color; }
    COLORREF GetBkColor() const { return m_crBack; }
    void SetOtherMonthColor(COLORREF color) { m_crOtherMonth = color; }
    void SetTodayMarker(BOOL on) { m_bTodayMarker = on; }
    void SetShowToday(BOOL on) { m_bShowToday = on; m_bLayoutValid = FALSE; }
    void SetShowNone(BOOL on) { m_bShowNone = on; m_bLayoutValid = FALSE; }
    void SetRangeSelect(BOOL on) { m_bRangeSelect = on; }
    void SetFrame(BOOL on) { m_bFrame = on; }
    void SetFitFont(BOOL on) { m_bFitFont = on; }
    void SetMaxRangeDays(int days) { m_nMaxRangeDays = days; }  // -1: no limit
    void SetSpecialDateCallback(QEL_SPECIALDATE_CALLBACK callback) { m_pfnSpecialDate = callback; }

    // An invalid date clears the selection; otherwise the day (without its time) is selected.
    void SetSelectedDate(const COleDateTime& date);
    // The selected day; not valid in range mode or without a selection.
    COleDateTime GetSelectedDate() const;
    // A range from the earlier to the later day; an invalid end clears the selection.
    void SetSelectedRange(const COleDateTime& first, const COleDateTime& last);
    void GetSelectedRange(COleDateTime& first, COleDateTime& last) const;
    void ClearSelection();

    // The window size the content needs.
    CSize GetRequiredSize();
    void SizeToContent();
    // Chooses the point size from the screen width (and the room it may take), then sizes the window.
    void FitFont();

    // What lies under a client point in the last paint; a day gives its date, a title its month's
    // place in the grid (0 the first).
    int HitTest(CPoint point, COleDateTime* day = nullptr, int* monthIndex = nullptr) const;
    // Where a day was drawn by the last paint; FALSE when it was not.
    BOOL GetDayRect(const COleDateTime& day, LPRECT rect) const;
    CRect GetButtonRect(BOOL none) const { return none ? m_rcNone : m_rcToday; }
    // The month list while it is open, else null.
    CQelMonthPicker* GetPicker() const { return m_bPickerOpen ? m_pPicker : nullptr; }
    // The day font, made when needed (the month list draws in it).
    CFont* GetDayFont();

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnCaptureChanged(CWnd* wnd);
    afx_msg void OnDevModeChange(LPWSTR device);
    afx_msg void OnFontChange();
    afx_msg void OnPaletteChanged(CWnd* focus);
    afx_msg void OnSettingChange(UINT flags, LPCWSTR section);
    afx_msg void OnTimeChange();
    afx_msg void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

private:
    void SetCalendarFont(CQelCalendarFont& font, LPCTSTR face, int pointSize, BOOL bold, BOOL italic, BOOL underline, COLORREF color);
    void CreateFonts();
    void ComputeLayout();
    void BuildMonthTable();
    void FreeMonthTable();
    void EmptyCells();
    void SetAllFonts(int pointSize);
    void Page(int direction);
    void Redraw() { RedrawWindow(); }
    void Notify(UINT code);
    void OpenPicker(int monthIndex, CPoint screen);
    void ClosePicker();
    void EndTracking();
    void SelectDay(const COleDateTime& day);
    void DragTo(const COleDateTime& day);
    void MoveSelection(int days);
    void MonthOf(int index, int& month, int& year) const;
    void PaintFrame(CDC& dc, const CRect& client);
    void PaintMonth(CDC& dc, QelMonthEntry& entry, int index, CPoint at);
    CRect PaintArrow(CDC& dc, CPoint tip, int direction);
    void PaintButtons(CDC& dc, const CRect& client, int top);
    void PaintButton(CDC& dc, const CRect& rect, LPCTSTR text, BOOL sunken);
    BOOL IsSpecial(const COleDateTime& day) const;

    int m_nFirstMonth;
    int m_nFirstYear;
    CQelCalendarFont m_fontHeader;
    CQelCalendarFont m_fontWeekday;
    CQelCalendarFont m_fontDay;
    CQelCalendarFont m_fontSpecialDay;
    COLORREF m_crBack;
    BOOL m_bTodayMarker;
    BOOL m_bShowToday;
    BOOL m_bShowNone;
    COLORREF m_crOtherMonth;
    CString m_strMonthNames[12];
    int m_nRows;
    int m_nColumns;
    BOOL m_bRangeSelect;
    BOOL m_bFrame;
    BOOL m_bFitFont;
    CSize m_sizeMax;
    CString m_strFontName;
    int m_nMinFontSize;
    int m_nMaxRangeDays;
    QEL_SPECIALDATE_CALLBACK m_pfnSpecialDate;
    BOOL m_bDayTracking;
    COleDateTime m_dtAnchor;
    BOOL m_bArrowTracking;
    BOOL m_bTodayPressed;
    BOOL m_bTodayInside;
    BOOL m_bNonePressed;
    BOOL m_bNoneInside;
    BOOL m_bPickerOpen;
    CQelMonthPicker* m_pPicker;
    UINT_PTR m_nPickerTimer;
    QelMonthEntry* m_pTitleHit;
    CRect m_rcBack;
    CRect m_rcForward;
    CRect m_rcToday;
    CRect m_rcNone;
    BOOL m_bFontsCreated;
    BOOL m_bLayoutValid;
    int m_nTitleHeight;
    int m_nCellWidth;
    int m_nWeekdayHeight;
    int m_nCellHeight;
    int m_nMonthWidth;
    int m_nMonthHeight;
    int m_nButtonTextHeight;  // "Today" in the weekday font
    int m_nButtonWidth;
    COleDateTime m_dtSelStart;
    COleDateTime m_dtSelEnd;
    QelMonthEntry* m_pMonths;
    int m_nMonthCount;
};
