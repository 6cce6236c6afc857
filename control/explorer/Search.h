#pragma once
// The search form: a file name searched for on the server. Search hands one "file"/"search"
// request to the parent (the explorer view) with MM_SEARCH, which sends it; the replies become
// rows of the remote list.
#include "frame/Frame.h"
#include "common/QuarvParse.h"
#include "ui/QuarvButton.h"

class CSearch : public CFormView {
    DECLARE_DYNCREATE(CSearch)
public:
    void OnInitialUpdate() override;
    // Runs the initial update itself when the caller did not. A failed Create has freed the form.
    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                CCreateContext* context = nullptr) override;
    ~CSearch() override;

protected:
    CSearch();
    void DoDataExchange(CDataExchange* dx) override;

    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);
    afx_msg void OnBnClickedOk();
    DECLARE_MESSAGE_MAP()

private:
    void Relabel();

    CQuarvButton m_btnSearch;
    CEdit m_editWord;
    CQuarvParse m_request;
    CBrush m_brush;
    BOOL m_bInitialized = FALSE;
};
