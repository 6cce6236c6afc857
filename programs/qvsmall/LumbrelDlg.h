#pragma once
// The main window of qvsmall: its pipe server (type 3), the user handed over by the starter and the
// rows written to it, and what it tells the starter.
#include "frame/Frame.h"
#include "common/QuarvBase.h"
#include "common/QuarvParse.h"

class CLumbrelDlg : public CDialog {
public:
    CLumbrelDlg(int starterType, int mode);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // Records from the pipe (code MM_RECEIVE only); always 0.
    virtual LRESULT OnPipeReceive(WPARAM code, LPARAM record);
    // MM_STATUSTEXT takes the text as a const wchar_t* valid during the call.
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);

protected:
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // The starter's endpoint in the peer table; none when no starter was named.
    CQuarvBase* GetStarter();
    void TakeUser(CQuarvParse* record);
    void RelayStatusText(const CString& text);

    CQuarvBase m_pipe;
    CQuarvParse m_login;
    int m_nStarterType;
    int m_nMode;
};
