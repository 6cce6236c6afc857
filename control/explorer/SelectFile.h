#pragma once
// The modal "Select File" dialog: the user walks the folders of the personal area on the server
// and picks files, which go to the parent one record each (MM_PICK). While it is open the dialog
// is the active form: the "file"/"view" replies of its listings reach it as MM_RECEIVE rows.
#include "frame/Frame.h"
#include "common/QuarvParse.h"
#include "common/Stack.h"
#include "control/explorer/FileItemData.h"
#include "ui/LabelCtrl.h"
#include "ui/QuarvButton.h"
#include <memory>

class CSelectFile : public CDialog {
public:
    explicit CSelectFile(CWnd* parent = nullptr);
    ~CSelectFile() override;

    // Type 1 opens a folder: the given row's folder below the current one, or without a row the
    // current one again. Type 2 picks the selected files. Type 4 goes to the path (a folder the
    // user came from); an empty path does nothing.
    void SendData(int type, FILEITEMDATA* item = nullptr);
    void SendData(int type, const CString& path);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);
    afx_msg void OnDblclkList(NMHDR* header, LRESULT* result);
    afx_msg void OnBack();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    enum { OPEN_FOLDER = 1, PICK = 2, GO_BACK = 4 };

    // One row from one reply; replies of other kinds add nothing.
    void AddRow(CQuarvParse* reply);
    void SendRequest(const CString& path);
    void PickSelection();
    void ClearList();
    void UpdateButtons();
    void SetRootFolder();

    CLabelCtrl m_lblHint;
    CLabelCtrl m_lblPath;
    CQuarvButton m_btnOK;
    CQuarvButton m_btnCancel;
    CQuarvButton m_btnUp;
    CQuarvButton m_btnBack;
    CListCtrl m_list;
    CStack m_history;
    FILEITEMDATA m_folder;  // the folder shown; Path is its full server path
    CQuarvParse m_request;  // every request, and the copy of every reply
    std::unique_ptr<CBitmap> m_bmpUp;
    std::unique_ptr<CBitmap> m_bmpBack;
};
