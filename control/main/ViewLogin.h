#pragma once
// The login view (template 245): domain, user id and password, the language, which of them are
// remembered, automatic login and the sign-up link. Before each login it asks the update server,
// on a socket of its own, where the main server is, stores that address as "system.Server" and
// hands the login request to the main control (MM_LOGIN), which connects and logs in. An update
// server that cannot be reached, closes or stays silent for the time-out falls back to the stored
// "system.Server". The host creates it from InitLogin's runtime class; Create initialises it.
#include "control/main/HostedFormView.h"
#include "ui/LabelCtrl.h"
#include "ui/QuarvButton.h"
#include <deque>
#include <memory>

class CQuarvParse;
class CQuarvSocket;
class CPicture;

class CViewLogin : public CHostedFormView {
    DECLARE_DYNCREATE(CViewLogin)
public:
    CViewLogin();
    ~CViewLogin() override;

    void OnInitialUpdate() override;
    // The language box filled again and every caption set from the language texts.
    void Relabel();

    virtual LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);
    virtual LRESULT OnSocketEvent(WPARAM wParam, LPARAM lParam);

    // How long the update server may stay silent before the stored server is used.
    void SetUpdateTimeout(UINT milliseconds) { m_nUpdateTimeout = milliseconds; }
    // The box states, as the user sees them.
    bool IsSaveIDChecked() const { return m_RememberID.isChecked(); }
    bool IsSavePasswordChecked() const { return m_RememberPassword.isChecked(); }
    bool IsAutoLoginChecked() const { return m_AutoLogin.isChecked(); }

    // Size of the login layout, that of its background picture.
    static const int kWidth = 330;
    static const int kHeight = 400;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    afx_msg void OnLogin();
    afx_msg void OnSignUp(NMHDR* header, LRESULT* result);
    afx_msg void OnRememberClicked();
    afx_msg void OnAutoLoginClicked();
    afx_msg void OnLanguageChanged();
    DECLARE_MESSAGE_MAP()

private:
    LRESULT OnBegin();
    void OnLoginRequest();
    void OnUpdateEvent(int event, int error);
    void OnUpdateReply();
    // The update server gave no address: the stored server, when there is one.
    void FallBack(int error);
    void EndAttempt();
    void CloseUpdateSocket();
    void UpdateAutoLoginBox();
    void PlaceControls();
    void ClearUnremembered();
    void FillFromLoginRecord();

    CComboBox m_Language;
    CQuarvButton m_Login;
    CLabelCtrl m_SignUp;
    CLabelCtrl m_DomainLabel;
    CQuarvButton m_RememberPassword;
    CQuarvButton m_RememberID;
    CQuarvButton m_AutoLogin;
    CLabelCtrl m_PasswordLabel;
    CLabelCtrl m_IDLabel;
    CString m_strUserID;
    CString m_strPassword;
    CString m_strDomain;
    CString m_strServer;
    CQuarvSocket* m_pSocket;
    CBrush m_brushAutoLogin;
    CBrush m_brushSaveID;
    CBrush m_brushSavePassword;
    CQuarvParse* m_pRecord;
    CPicture* m_pBackground;

    // The requests posted to the main control, each a record of its own that nothing changes
    // after the post; the few last ones are kept, as the main control reads each in its turn.
    std::deque<std::unique_ptr<CQuarvParse>> m_loginRequests;
    std::unique_ptr<CBitmap> m_buttonFace;
    bool m_bAttempt;         // asking the update server; the stored server is the fall-back
    bool m_bAutoLoginDone;   // the automatic login runs once, when the view is first shown
    UINT m_nUpdateTimeout;
};
