#pragma once
// An edit box for one date typed as free text. When the focus leaves, whatever reads as a date is
// written again in the display format ("%Y-%m-%d" by default); other text is left as typed. A small
// button beside it (when asked for before the edit is first used) opens a month calendar under it.
#include "frame/Edit.h"
#include "ui/OleDateTimeEx.h"
#include "ui/QelMonthCalendar.h"
#include <climits>

class CQelDropButton;
class CQelDropDownWnd;

class CQelDateTimeCtrl : public CEdit {
public:
    // What GetDiff answers for an empty text or one that does not read as a date.
    static constexpr int InvalidDiff = INT_MIN;
    enum { DropButtonId = 9191 };

    CQelDateTimeCtrl();
    ~CQelDateTimeCtrl() override;

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    virtual CString GetDisplayFormat() const { return m_strDisplayFormat; }
    virtual void SetDisplayFormat(LPCTSTR format) { m_strDisplayFormat = format; }
    // 0 date and/or time, VAR_TIMEVALUEONLY, VAR_DATEVALUEONLY.
    virtual DWORD GetParserOption() const { return m_dwParserOption; }
    virtual void SetParserOption(DWORD option) { m_dwParserOption = option; }
    // The text read as a date; not valid when it is empty or does not read as one.
    virtual COleDateTimeEx GetDate() const;
    // A date that is not valid empties the edit.
    virtual void SetDate(const COleDateTime& date);
    // Only before the first message reaches the edit's default processing.
    virtual void SetShowPickerButton(BOOL show) { m_bShowPickerButton = show; }
    virtual void SetCalendarStyles(DWORD styles) { m_dwCalendarStyles = styles; }
    virtual void SetSpecialDateCallback(QEL_SPECIALDATE_CALLBACK callback) { m_pfnSpecialDate = callback; }
    // Takes over the parent's edit with that identifier; 0 when the parent or the edit is missing.
    virtual BOOL AttachEdit(CWnd* parent, UINT id);

    LONG GetHourOption() const { return m_lHourOption; }
    void SetHourOption(LONG option) { m_lHourOption = option; }
    int GetHourThreshold() const { return m_nHourThreshold; }
    void SetHourThreshold(int threshold) { m_nHourThreshold = threshold; }
    DWORD GetCalendarStyles() const { return m_dwCalendarStyles; }

    // Days from now to the date in the edit, truncated toward zero, plus one: a date without a time
    // gives 1 for today and for tomorrow, 0 for yesterday. InvalidDiff when the text is no date.
    int GetDiff() const;

    void ShowDropDown();
    void HideDropDown();
    CQelDropButton* GetDropButton() const { return m_pDropButton; }
    CQelDropDownWnd* GetDropDown() const { return m_pDropDown; }

protected:
    // The text to show for what was typed: the date in the display format, or the text unchanged.
    virtual CString GetFormattedDate(const CString& text) const;
    void RepositionButton();

    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg void OnUpdate();
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnMove(int x, int y);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg LRESULT OnNewText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHideDropDown(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    COleDateTimeEx Parse(const CString& text) const;
    void CreateDropButton();
    void DeleteDropButton();
    // Texts posted to the edit and not yet handled are freed here when the window goes.
    void FreePendingTexts();
    void SetTextQuietly(LPCTSTR text);

    CString m_strDisplayFormat;
    BOOL m_bUpdating;
    DWORD m_dwParserOption;
    LONG m_lHourOption;
    int m_nHourThreshold;
    DWORD m_dwCalendarStyles;
    QEL_SPECIALDATE_CALLBACK m_pfnSpecialDate;
    BOOL m_bShowPickerButton;
    BOOL m_bFirstMessage;
    CQelDropButton* m_pDropButton;
    CQelDropDownWnd* m_pDropDown;
};
