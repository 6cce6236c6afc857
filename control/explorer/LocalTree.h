#pragma once
// The local folder tree (control 211 of the explorer view): the folders of the shell namespace
// from the desktop down, each node listed when it is expanded and dropped when it is collapsed,
// so every expansion shows the disk as it is; nodes of removable and network drives without
// sub-folders are listed again on their next expansion. Selecting a node makes the view show it
// in the local list (MM_LOCALSELECT); nodes are dragged to the server controls and uploaded.
//
// Nodes own their LOCALITEMDATA (its option word: LOCAL_OPTION_FILES and
// LOCAL_OPTION_TREE_HIDDEN, 0 for every node of this tree).
#include "control/explorer/ExplorerIds.h"
#include "ui/DesktopFolder.h"
#include "ui/LocalItemData.h"  // and the file item record
#include "common/QuarvParse.h"

class CLocalTree : public CTreeCtrl {
public:
    CLocalTree() = default;
    ~CLocalTree() override;

    // Creates the tree (buttons and lines, no label editing) as the explorer view's child 211,
    // with the shell's small image list, in the view's font.
    BOOL CreateTree(CWnd* parent, const RECT& rect, UINT id = IDC_LOCAL_TREE);
    // The desktop's node at the root, selected; then expanded by Init.
    HTREEITEM InsertRoot();
    void Init();

    // The selected node's item, record and full path (empty when it has no file-system path).
    LOCALITEMDATA* GetSelectedLocalItem() const;
    FILEITEMDATA* GetSelectedRecord() const;
    CString GetSelectedPath() const;
    // Expands the selected node and selects its child with the item's path (nothing for an item
    // without a path).
    void SelectChildByPath(const LOCALITEMDATA* folder);
    // The node last selected, clicked or right-clicked.
    HTREEITEM GetCurrentNode() const { return m_hCurrent; }
    LOCALITEMDATA* GetNodeItem(HTREEITEM node) const;

    // The upload builder: the node dropped (for a drop from this tree) or else the current node,
    // as one "file" folder record for the server folder (target), into the transfer queue or,
    // embedded, the small transfer program's pipe. -1 without a target, -2 (after its message)
    // when the quota is full, else 0.
    int SetTransferData(const FILEITEMDATA* target, int code);

    // Nothing calls these yet: a copy of a node's list; a node for a list (from the desktop)
    // under the root; the tree-wide option word (masked with 0x63); a node's children removed.
    CItemIDList GetNodeList(HTREEITEM node) const;
    HTREEITEM InsertByIDList(LPCITEMIDLIST list);
    void SetOptions(DWORD options) { m_options = options & 0x63; }
    DWORD GetOptions() const { return m_options; }
    void DeleteChildren(HTREEITEM node);

protected:
    // The drive kind (GetDriveType) of a root such as "C:\".
    virtual UINT GetDriveKind(const CString& root) const;

    // Every message passes the drag-and-drop manager first.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);
    LRESULT OnListAgain(WPARAM, LPARAM node);
    // The menu's Delete, New Folder, Reload, Rename and Share do nothing in the tree.
    afx_msg void OnClick(NMHDR* header, LRESULT* result);
    afx_msg void OnRightClick(NMHDR* header, LRESULT* result);
    afx_msg void OnItemExpanding(NMHDR* header, LRESULT* result);
    afx_msg void OnItemExpanded(NMHDR* header, LRESULT* result);
    afx_msg void OnSelectionChanged(NMHDR* header, LRESULT* result);
    afx_msg void OnBeginDrag(NMHDR* header, LRESULT* result);
    afx_msg void OnDeleteNode(NMHDR* header, LRESULT* result);
    afx_msg void OnMenuUpload();
    afx_msg void OnMenuProperty();
    DECLARE_MESSAGE_MAP()

private:
    // Inserts a child node for an item of the parent's folder; null when it is left out.
    HTREEITEM InsertNode(HTREEITEM parent, IShellFolder* folder, LPCITEMIDLIST parentList, LPCITEMIDLIST child,
                    DWORD options, bool parentIsDesktop);
    // Lists a node's children from its folder; false when it cannot be bound or listed.
    bool FillNode(HTREEITEM node);
    void RefillOnExpand(HTREEITEM node);
    // Shows or hides a node's expand button.
    void SetButton(HTREEITEM node, bool button);
    HTREEITEM NodeUnderCursor() const;
    bool IsNode(HTREEITEM node) const;
    LRESULT HitTestAnswer(LPARAM question);

    CDesktopFolder m_desktop;
    HTREEITEM m_hCurrent = nullptr;
    HTREEITEM m_hPlaceholder = nullptr;
    CQuarvParse m_request;
    DWORD m_options = 0;
};
