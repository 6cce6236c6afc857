#pragma once
// The question asked when a transferred item already exists at its destination: overwrite,
// resume or skip (save as is shown but not offered), and whether the answer holds for the rest
// of the queue. Modal, captionless, on the skin's background, dragged by its client area.
#include "control/transfer/SkinDialog.h"
#include "ui/LabelCtrl.h"

// The policy word: the low four bits the action, 0x1000 "ask again for the next one".
#define DUP_RESUME 0x1
#define DUP_SKIP 0x2
#define DUP_OVERWRITE 0x4
#define DUP_SAVEAS 0x8
#define DUP_ACTION_MASK 0xF
#define DUP_ASK 0x1000

class CFileExistsDialog : public CSkinDialog {
public:
    explicit CFileExistsDialog(CWnd* parent = nullptr);
    ~CFileExistsDialog() override;

    // The name shown (the item's or the reply's).
    void SetName(const CString& name) { m_strName = name; }
    const CString& GetName() const { return m_strName; }
    // The caller's policy on entry, the answer after IDOK (2 after Cancel).
    void SetPolicy(DWORD policy) { m_nPolicy = policy; }
    DWORD GetPolicy() const { return m_nPolicy; }
    // The same under the names other callers use.
    void SetOptions(DWORD options) { SetPolicy(options); }
    DWORD GetResult() const { return GetPolicy(); }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;

    CQuarvButton m_btnOK;
    CQuarvButton m_btnCancel;
    CLabelCtrl m_lblMessage;
    CString m_strName;
    CString m_strMessage;

protected:
    bool IsOnFace(int id) const override;
    void SetRoundRegion();
    void OnResume();
    void OnOverwrite();
    void OnSkip();
    void OnApplyAll();
    DECLARE_MESSAGE_MAP()

private:
    void Choose(DWORD action);

    DWORD m_nPolicy;
    CString m_strFirstName;
};

// Asks about one existing item: the dialog opens with the name and the policy, and on OK the
// policy becomes its answer. False (the policy untouched) for Cancel or a dialog that could not
// be shown.
bool AskFileExists(CWnd* parent, const CString& name, DWORD* policy);
