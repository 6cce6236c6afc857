#pragma once
// The hidden main control window: it owns the main server connection, the command record, the
// program's pipe endpoint and the hidden transfer window; every window of the library talks to it
// with WM_QUARV_COMMAND. The host creates it through GetLumbrel2 as a child of the host window; it
// deletes itself when its window is destroyed. User-interface thread only.
//
// What it hands on:
//   - to the explorer view (GetViewDisk): the replies of "file" (other than "transfer"), "login"
//     (status "ok"), "user" (other than "init", and "insert" while the sign-up view is shown),
//     "share", "board" and of any command it does not know, each sent as MM_RECEIVE with the
//     receive record (valid during the call; the view picks its handler by the record's command
//     and shows a command it does not know as text 9870); MM_ERROR, MM_STATUSTEXT, MM_NEXT and
//     MM_HELP sent, MM_REFRESH, MM_LOGGEDOUT and MM_LOGOUT/MM_CLOSE posted, MM_LANGUAGE 2099 sent;
//   - to the transfer window (GetTransferDlg): MM_DOWNLOAD and MM_BACKUP sent with a record valid
//     during the call; MM_UPLOAD and MM_TRANSFER posted with a heap copy that the transfer window
//     owns and deletes; MM_NEXT posted; MM_END 2040 and MM_LANGUAGE 2099 sent;
//   - to the active form: MM_RECEIVE with "domain", "monitor" and "system" replies;
//   - to the host window: MM_SHOW 2 (explorer), 3 (sign-up), 4 (login), MM_LANGUAGE 2099.
#include "frame/Frame.h"
#include "common/QuarvBase.h"
#include "common/QuarvParse.h"

class CQuarvSocket;
class CQuarvDataFile;

class CLumbrelMain : public CWnd {
public:
    CLumbrelMain(CWnd* host, int appType);
    ~CLumbrelMain() override;

    // Fills the login record from login data given by the host (before the window exists).
    void SetUser(const CString& domain, const CString& id, const CString& password);
    // With "program.AutoLogin" "Y": the login record from the saved id, password and domain.
    void CheckRegistry();
    // Reloads the language texts and tells every window to relabel.
    void SetLanguage();
    // Sends a built record on the main socket; -1 for none or an empty line, else 0.
    long OnSocketSend(CQuarvParse* record);
    unsigned long OnQuarvShowWindow(int state);

    unsigned long OnProcConnect(CQuarvParse* reply);
    unsigned long OnProcLogin(CQuarvParse* reply);
    unsigned long OnProcLogout(CQuarvParse* reply);
    unsigned long OnProcUser(CQuarvParse* reply);
    unsigned long OnProcDomain(CQuarvParse* reply);
    long OnProcDownload(CQuarvParse* reply);
    long OnProcUpload(CQuarvParse* reply);
    long OnProcFile(CQuarvParse* reply);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    virtual LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);
    virtual LRESULT OnSocketEvent(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnPipeEvent(WPARAM wParam, LPARAM lParam);

    int GetAppType() const { return m_nAppType; }
    CQuarvSocket* GetSocket() const { return m_pSocket; }
    // Main control objects alive in the process.
    static int GetInstanceCount();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    // Command cases with more than a line or two.
    LRESULT OnEnd();
    LRESULT OnConnection(LPARAM argument);
    LRESULT OnLogin(CQuarvParse* record);
    LRESULT OnLogout(LPARAM argument);
    LRESULT OnPeerSmall(LPARAM argument);
    void StartConnection();
    void CloseConnection();
    void OnMainSocketEvent(int event, int error);
    void DispatchReply(CQuarvParse* reply);
    void OnUserReply(CQuarvParse* reply);
    // Text 526 and the system's text of the error, for the user.
    void ReportConnectError(int error);
    void HandToExplorer(CQuarvParse* reply);
    void HandToActiveForm(CQuarvParse* reply);
    void ShowServerMessage(CQuarvParse* reply);
    void EnsureSocket();
    const wchar_t* ClassName() const;
    // The login record as a log line: the password left out.
    CString LoginLogText() const;

    CQuarvSocket* m_pSocket;
    CQuarvDataFile* m_pDataFile;
    CQuarvParse* m_pCommand;  // every received line is parsed into it
    CQuarvBase m_Base;
    int m_nAppType;
    bool m_bUserGiven;  // SetUser ran: the host's login data wins over the saved one
    // The window's own requests, built apart from the receive record: a reply being handed on is
    // never overwritten by a request, nor sent back as one.
    CQuarvParse* m_pRequest;
    CWnd* m_pTransfer;  // the transfer window this control made and frees
};
