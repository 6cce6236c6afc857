#pragma once
// Asks for the password of a protected share before the remote tree opens it. The share's record
// carries the password scrambled; OK closes the dialog only when the typed text matches it exactly.
#include "frame/Frame.h"

class CCheckPasswordDialog : public CDialog {
public:
    explicit CCheckPasswordDialog(CWnd* parent = nullptr);
    ~CCheckPasswordDialog() override;

    // The expected password: the share record's "pw" text, unscrambled.
    void SetPassword(const CString& text);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    CString m_strPassword;  // expected
    CString m_strInput;     // typed
};
