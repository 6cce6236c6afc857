#pragma once
// The local file list (control 212 of the explorer view): the items of the local shell folder
// that the local tree selected, with name, size, type and date. The view hands it the folder to
// show (FillFolder, SetParentItem); from it the user opens folders, renames, deletes and makes
// folders, shows property sheets, drags rows (the drag-and-drop manager) and uploads the
// selection into a server folder (SetTransferData).
//
// Rows own their LOCALITEMDATA; the current-folder record is the list's own copy of the folder's
// record. Local commands act only inside a folder of the file system, never on a relative path.
#include "control/explorer/ExplorerIds.h"
#include "ui/DesktopFolder.h"
#include "ui/GradientHeaderCtrl.h"
#include "ui/LocalItemData.h"  // and the file item record
#include "common/QuarvParse.h"
#include <memory>
#include <vector>

class CLocalFile : public CListCtrl {
public:
    CLocalFile() = default;
    ~CLocalFile() override;

    // Creates the list as a report list with label editing, as the explorer view's child 212, in the
    // view's font.
    BOOL CreateList(CWnd* parent, const RECT& rect, UINT id = IDC_LOCAL_FILE);
    // The four columns (texts 9801-9804), the shell's image lists and the header's font.
    void InitColumns();
    // Shows the children of a shell folder; the folder item is copied, for refills. The number
    // of rows, or -1 when the folder cannot be bound or listed (the rows then stay).
    int FillFolder(const LOCALITEMDATA* folder);
    // Lists the folder shown again from the disk.
    int Refill();
    // Takes a copy of the shown folder's record as the current-folder record: its Path the
    // folder's full path, no Name, the current-folder bit set.
    void SetParentItem(const FILEITEMDATA* folder);
    // The current-folder record, or null before SetParentItem.
    FILEITEMDATA* GetCurrentFolder() const { return m_folder.get(); }
    // Report view and large-icon view, in turn.
    void ToggleView();

    // The upload builder: each selected file or folder as a "file" record for the server folder
    // (target), into the transfer queue or, embedded, the small transfer program's pipe. -1
    // without a target, -2 (after its message) when the quota is full, else 0.
    int SetTransferData(const FILEITEMDATA* target, int code);

    // The commands of the keys and the context menu.
    void DeleteSelected();
    void NewFolder();
    void ShowProperties(int row);
    // Begins editing the label of the row last right-clicked.
    void RenameClicked();
    // The explorer view refills the list from the tree's folder.
    void AskReload();

    // A row's item (null for none, or for a row without shell data).
    LOCALITEMDATA* GetRowItem(int row) const;
    int GetClickedRow() const { return m_nClicked; }

    // Nothing calls these yet. A row for a server record ("name", "size", "date", "status"), its
    // icon and type from the name alone; and whether the shell has a property sheet for a row.
    int AddServerRow(const CQuarvParse* record);
    BOOL HasPropertySheet(int row) const;

protected:
    // Every message passes the drag-and-drop manager first.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);
    // Clicks, keys, label editing, drags and rows going.
    afx_msg void OnClick(NMHDR* header, LRESULT* result);
    afx_msg void OnDoubleClick(NMHDR* header, LRESULT* result);
    afx_msg void OnRightClick(NMHDR* header, LRESULT* result);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    LRESULT OnSysKeyDown(WPARAM key, LPARAM data);
    afx_msg void OnEndLabelEdit(NMHDR* header, LRESULT* result);
    afx_msg void OnBeginDrag(NMHDR* header, LRESULT* result);
    afx_msg void OnDeleteRow(NMHDR* header, LRESULT* result);
    afx_msg void OnMenuCommand(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    struct Filling;
    // Appends one shell item of the folder; false (nothing inserted) when its facts cannot be had.
    bool InsertShellItem(std::unique_ptr<LOCALITEMDATA> item, Filling& filling);
    // The row under the last message's position, -1 for none.
    int RowUnderCursor() const;
    void ClearDropHighlight();
    LRESULT HitTestAnswer(LPARAM question);
    // The full path of the current folder; empty when it has none in the file system.
    CString GetFolderPath() const;
    std::vector<int> GetSelectedRows() const;
    // Puts up a message box (language text with the given text in place of its "%s").
    int Tell(int text, const CString& detail, int caption, UINT type);

    std::unique_ptr<FILEITEMDATA> m_folder;
    std::unique_ptr<LOCALITEMDATA> m_folderItem;
    CQuarvParse m_request;
    CDesktopFolder m_desktop;
    CGradientHeaderCtrl m_header;
    CFont m_headerFont;
    int m_nClicked = -1;
};
