#pragma once
// The main window of qvsmall: the transfer window on a connection of its own. The starter (the
// embedded client) hands over the user and the rows on the pipe, or an upload list names them;
// the window logs in with flag 2, runs the queue and tells the starter what it did.
#include "control/transfer/TransferDlg.h"
#include "common/QuarvBase.h"
#include "common/QuarvParse.h"
#include <memory>

class CQuarvSocket;

// Limits of the upload list's values, in characters.
#define UPLOAD_USER_VALUE_SIZE 59
#define UPLOAD_PATH_VALUE_SIZE 259

class CLumbrelDlg : public CTransferDlg {
    DECLARE_DYNAMIC(CLumbrelDlg)
public:
    CLumbrelDlg(int starterType, int mode, bool uploadList, const CString& uploadListPath);
    ~CLumbrelDlg() override;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void CloseRequest() override;
    // MM_STATUSTEXT takes the text as a const wchar_t* valid during the call.
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument) override;
    LRESULT OnSocketEvent(WPARAM wParam, LPARAM lParam) override;
    // Records from the pipe and from the upload list (code MM_RECEIVE only); always 0.
    virtual LRESULT OnPipeReceive(WPARAM code, LPARAM record);

    // Reads the upload list: the user, the target folder and a row per source, then the end.
    void ReadUploadList();

    // Readers for the tests.
    const CQuarvParse& GetLoginRecord() const { return m_login; }
    CQuarvSocket* GetSocket() const { return m_pSocket; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    // The starter's endpoint in the peer table; none when no starter was named or it is gone.
    CQuarvBase* GetStarter();
    void TakeUser(CQuarvParse* record);
    void TakeSocket(CQuarvParse* record);
    void RelayStatusText(const CString& text);
    void EnableStart(bool enable);
    void ShowQueued();
    void OnConnection(LPARAM argument);
    void OnConnectFailed(int error);
    void OnServerReply(CQuarvParse* reply);
    void OnConnectReply(CQuarvParse* reply);
    void OnLoginReply(CQuarvParse* reply);
    void SendLogout();

    CQuarvBase m_pipe;
    CQuarvParse m_login;
    CQuarvParse m_command;  // the reply being read
    CQuarvParse m_send;     // requests built here
    std::unique_ptr<CQuarvSocket> m_socket;
    int m_nStarterType;
    int m_nMode;
    bool m_bUploadList;
    CString m_strUploadList;
    bool m_bClosed = false;
};
