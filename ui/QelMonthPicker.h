#pragma once
// The pop-up list of months that a month calendar shows while a month title is held down: seven
// lines around a centre month, the line under the pointer drawn inverted, scrolling on by itself
// while the pointer stays above or below it. It takes no mouse input: the calendar keeps the capture
// and hands it the pointer.
#include "frame/Wnd.h"
#include "ui/QelCalendarFont.h"

class CQelMonthCalendar;

class CQelMonthPicker : public CWnd {
public:
    CQelMonthPicker();
    ~CQelMonthPicker() override;

    // Month 1 to 12 and year 100 to 9999, each taken separately; the hovered month follows.
    void SetCenter(int month, int year);
    void GetCenter(int& month, int& year) const { month = m_nCenterMonth; year = m_nCenterYear; }
    // Odd numbers above 2 only.
    void SetLineCount(int lines);
    int GetLineCount() const { return m_nLines; }
    void GetHovered(int& month, int& year) const { month = m_nHoveredMonth; year = m_nHoveredYear; }
    void SetColors(COLORREF background, COLORREF text) { m_crBack = background; m_crText = text; }
    // Kept for callers that want one; the lines are drawn in the calendar's day font.
    void SetPickerFont(LPCTSTR face, int pointSize, BOOL bold, BOOL italic, BOOL underline, COLORREF color);
    // The calendar that owns the picker: its month names and day font are drawn. Null or a window only.
    void SetCalendar(CQelMonthCalendar* calendar);
    CQelMonthCalendar* GetCalendar() const { return m_pCalendar; }

    // Its window size for the calendar's font and names, centred on a screen point.
    CRect GetPlacement(CPoint center) const;
    // The pointer, in screen coordinates: sets the hovered line, scrolls when it lies above or below
    // the list (a step every ten calls, two months at a time when far away) and redraws at once.
    void TrackPointer(CPoint screen);
    // Sets the hovered line from the pointer without scrolling.
    void HoverAt(CPoint screen);
    // A timer tick: scrolls on for the last pointer position.
    void Tick();

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    int LineHeight() const;
    // Month and year of a line (0 the top one).
    void LineMonth(int line, int& month, int& year) const;
    void MoveCenter(int months);
    void AutoScroll(CPoint screen);
    CString LineText(int line) const;

    int m_nCenterMonth;
    int m_nCenterYear;
    int m_nLines;
    int m_nHoveredMonth;
    int m_nHoveredYear;
    COLORREF m_crBack;
    COLORREF m_crText;
    CQelCalendarFont m_font;
    CQelMonthCalendar* m_pCalendar;
    int m_nUpCount;
    int m_nDownCount;
    CPoint m_ptPointer;
    BOOL m_bPointerKnown;
};
