#pragma once
// The capacity view (form 8074): the domain's and the user's disk use, asked of the server with
// "monitor"/"list" ("option" "capacity") on MM_REFRESH. The chart control of the service cannot
// be hosted here: the view draws both chart panels itself, each with its used space and quota.
#include "frame/Frame.h"
#include "common/QuarvParse.h"
#include <memory>

class CFormCapacity : public CFormView {
    DECLARE_DYNCREATE(CFormCapacity)
public:
    CFormCapacity();
    ~CFormCapacity() override;

    // The background colour, and its "#rrggbb" text for the charts.
    void SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }
    const CString& GetBkText() const { return m_strBkColor; }
    // Creates the form's window and runs its initial update when no frame did.
    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                CCreateContext* context = nullptr) override;
    void OnInitialUpdate() override;
    // Asks the server for the capacities again.
    void Reload();
    virtual LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);

    CQuarvParse* GetRecord() const { return m_pRecord.get(); }
    CQuarvParse* GetUserRecord() const { return m_pUser.get(); }
    CQuarvParse* GetDomainRecord() const { return m_pDomain.get(); }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    void DrawChart(CDC* dc, const CRect& rect, const CString& title, const CQuarvParse* record);

    CString m_strBkColor;
    COLORREF m_bkColor;
    CString m_strMovie;
    std::unique_ptr<CQuarvParse> m_pRecord;
    std::unique_ptr<CQuarvParse> m_pUser;
    std::unique_ptr<CQuarvParse> m_pDomain;
    bool m_bInitialized;
};
