#pragma once
// Asks for the name of a new folder. The name is refused, and the dialog stays open, when it holds
// a character that the server or a local disk would take otherwise, or when it could not name
// one plain entry inside a folder. An empty name is accepted: the callers decide about it.
#include "frame/Frame.h"

class CFolderNameDialog : public CDialog {
public:
    explicit CFolderNameDialog(CWnd* parent = nullptr);
    ~CFolderNameDialog() override;

    // The entered name (valid after IDOK).
    CString GetName() const { return m_strName; }

    // True when the name passes the dialog's checks.
    static bool IsValidName(const CString& name);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    CString m_strName;
};
