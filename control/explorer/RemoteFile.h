#pragma once
// The remote file list (control 210 of the explorer view): the content of the server folder the
// remote tree selected (folder mode 2082) or the rows of a search (search mode 2081). Rows come
// from the server's "file" records through the explorer view; the list's requests go to its
// parent with WM_QUARV_COMMAND, its transfer items to the main control or the active form, or
// over the pipe to the small transfer program.
#include "frame/Frame.h"
#include "control/explorer/RemoteItem.h"
#include "ui/GradientHeaderCtrl.h"
#include <string>
#include <unordered_map>

class CRemoteFile : public CListCtrl {
    DECLARE_DYNAMIC(CRemoteFile)
public:
    enum { MODE_SEARCH = 2081, MODE_FOLDER = 2082 };

    CRemoteFile();
    ~CRemoteFile() override;

    // Folder mode, no rows, the four folder columns, the system image lists, the skin icons and
    // the header's font.
    void InitColumns();
    // The folder the rows lie in: a copy of the record (its nested record stays the owner's),
    // marked as a current folder.
    void SetParentItem(const FILEITEMDATA* record);
    FILEITEMDATA* GetParentItem() { return &m_parent; }
    // One server record: a row added or, in folder mode, the row of the same Name updated.
    // Closing records, refusals and records of other kinds add nothing.
    void AddRow(CQuarvParse* record);
    // The first row whose Name is the name (case counts); -1 for none.
    int FindRow(LPCWSTR name) const;
    // Folders first, then by name (search mode: by folder, then name), case ignored.
    void Sort();
    // Rows come in one record at a time: the list draws them once the records stop coming (the
    // listing's end, or a short quiet), not after each one.
    void EndRowBatch();
    static int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM list);
    // 2081 search, 2082 folder: the columns relabelled and the rows deleted.
    void SetMode(int mode);
    int GetMode() const { return m_nMode; }
    // Folder mode only: report view and icon view in turn.
    void ToggleView();
    void Relabel();
    // The transfer builder over the selected rows: 2104 move, 2105 copy into the target, anything
    // else a download. 0.
    int SetTransferData(FILEITEMDATA* target, int code);
    // Sends the asking window one MM_PICK record per selected file.
    void SetMailData(CWnd* asker);
    FILEITEMDATA* GetRowRecord(int row) const;

    // Members of the class that nothing calls.
    void SetParentPath(LPCWSTR path, DWORD flags);
    CString GetParentPath() const { return CString(m_parent.Path); }

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);
    afx_msg void OnClick(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnDblClick(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnRightClick(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnBeginLabelEdit(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnEndLabelEdit(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnBeginDrag(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnDeleteItem(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnDeleteAllItems(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    LRESULT OnSysKey(WPARAM key, LPARAM);
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    void OnProperty();
    void OnNewFolder();
    void OnMenuShare();
    void OnMenuDelete();
    void OnReload();
    void OnDownload();
    void OnStartRename();
    void OnSendMail();
    void Open(int row);
    void SetColumnTitles();
    void ClearDropHighlight();
    int HitTestMessagePos() const;
    void SendFocus();
    int ImageOf(const CString& kind, const CString& alias, int num) const;
    int RowOfRecord(const FILEITEMDATA* item) const;
    void IndexName(FILEITEMDATA* item);
    void UnindexName(FILEITEMDATA* item);

    CGradientHeaderCtrl m_header;
    // Name to the record of the first row of that Name: a listing of thousands of rows looks
    // each one up.
    std::unordered_map<std::wstring, FILEITEMDATA*> m_byName;
    CFont m_headerFont;
    FILEITEMDATA m_parent;
    CRequestRing m_requests;
    CQuarvParse m_reply;
    int m_nMode;
    int m_nRightClick;
    int m_nEditing;  // the row whose label is being edited
    bool m_bBatch;          // rows are being added with drawing off
    bool m_bRowsSinceTick;  // rows came since the batch timer last looked
    int m_nIcon2060, m_nIcon2070, m_nIcon2080;
};
