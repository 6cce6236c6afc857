#pragma once
// The transfer options: the download folder, ending the program when uploads or downloads are
// done, the two start flags, and what to do when a file exists on the server or on this computer.
// Modal, captionless, on the skin's background, dragged by its client area; OK stores the
// settings, Cancel stores nothing.
#include "control/transfer/SkinDialog.h"
#include "ui/LabelCtrl.h"

class CTransferOptionDialog : public CSkinDialog {
public:
    explicit CTransferOptionDialog(CWnd* parent = nullptr);
    ~CTransferOptionDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

    // The entries of both duplicate lists, in order: ask, resume, overwrite, skip.
    static const int kEntryCount = 4;
    static int EntryText(int index);
    static DWORD EntryValue(int index);

    CQuarvButton m_btnOK;
    CQuarvButton m_btnCancel;
    CQuarvButton m_btnSelect;
    CLabelCtrl m_labels[5];
    CComboBox m_cbServerDup;
    CComboBox m_cbLocalDup;
    CString m_strDownloadFolder;

protected:
    // The folder browser; false when it was cancelled. Tests put their own choice in its place.
    virtual bool BrowseFolder(const CString& start, CString* chosen);

    bool IsOnFace(int id) const override;
    void OnSelectFolder();
    void SetTexts();
    void SetWindowShape();
    DECLARE_MESSAGE_MAP()

private:
    void FillList(CComboBox& list, DWORD value);
    // The selected entry's value; without a selection the stored one stays.
    static DWORD SelectedValue(const CComboBox& list, DWORD stored);
};
