#pragma once
// The sign-up view (template 8000): a new user registers in an existing domain. The user first
// searches the domain (the update server names the main server when none is stored for it; then
// the view's own connection checks the domain with "domain"/"check"), the reply's configuration
// unlocks the form, and the register button sends "user"/"insert". Both connections are the
// view's own and asynchronous: the window never waits for a server.
#include "control/main/HostedFormView.h"
#include "ui/LabelCtrl.h"

class CQuarvParse;
class CQuarvSocket;
class CQuarvDataFile;
class CPicture;

class CViewUserInsert : public CHostedFormView {
    DECLARE_DYNCREATE(CViewUserInsert)
public:
    CViewUserInsert();
    ~CViewUserInsert() override;

    void OnInitialUpdate() override;
    void Relabel();
    // Nonzero: the form may be filled in (the domain is fixed); 0: only the domain may be typed.
    void Lock(int flag);
    // An empty, locked form.
    void Clear();

    virtual LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);
    virtual LRESULT OnSocketEvent(WPARAM wParam, LPARAM lParam);

    // How long the update server may stay silent before the search gives up.
    void SetUpdateTimeout(UINT milliseconds) { m_nUpdateTimeout = milliseconds; }
    // The configuration of the domain checked last (a copy of the reply).
    const CQuarvParse* GetConfig() const { return m_pConfig; }

    // Id and password take no more than at login.
    static const int kMaxField = 16;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    afx_msg void OnSearchDomain();
    afx_msg void OnRegister();
    afx_msg void OnSearchDept();
    afx_msg void OnSearchDuty();
    afx_msg void OnCancelForm();
    afx_msg void OnHelpButton();
    DECLARE_MESSAGE_MAP()

private:
    void StartMainConnection();
    void CloseMainConnection();
    void CloseUpdateSocket();
    void OnMainEvent(int event, int error);
    void OnUpdateEvent(int event, int error);
    void OnMainReply();
    void OnUpdateReply();
    // The first failing check's text, or 0.
    int CheckFields(CString& text) const;
    // Runs the picker of the kind (1 departments, 2 job titles); false when cancelled.
    bool Pick(int kind, CString& name, CString& code);
    void SavePosition();
    void Report(int number);

    CButton m_Help;
    CLabelCtrl m_EmailLabel;
    CLabelCtrl m_Hint;
    CButton m_OK;
    CButton m_Cancel;
    CButton m_SearchDuty;
    CButton m_SearchDept;
    CButton m_SearchDomain;
    CLabelCtrl m_Captions[11];
    CString m_strDomain;
    CString m_strUserID;
    CString m_strName;
    CString m_strPassword;
    CString m_strConfirm;
    CString m_strDeptName;
    CString m_strDutyName;
    CString m_strEmail;
    CQuarvSocket* m_pSocket;
    CQuarvDataFile* m_pDataFile;
    CPicture* m_pBackground;
    int m_nDuty;
    CString m_strDept;
    CQuarvParse* m_pRecord;
    CQuarvParse* m_pConfig;

    CQuarvSocket* m_pUpdate;  // the domain search's question to the update server
    CQuarvParse* m_pUpdateRecord;
    CBrush m_brush;
    UINT m_nUpdateTimeout;
};
