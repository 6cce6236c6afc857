#pragma once
// The remote folder tree (control 209 of the explorer view): the server's four areas (personal,
// administrator, department, shared with the user) filled lazily. Selecting a node asks for its
// whole content, expanding one for its sub-folders; the replies come back through the explorer
// view (AddNode per item, CountChildren at the end). Every request goes to the parent window
// with WM_QUARV_COMMAND; the tree never talks to the socket.
//
// Listing replies are taken in the order the requests went out: each item goes under the node
// whose listing it answers, whatever is selected when it arrives, and the end of a listing drops
// the children that the listing no longer names.
#include "frame/Frame.h"
#include "control/explorer/RemoteItem.h"
#include <deque>
#include <set>

class CRemotePane;

class CRemoteTree : public CTreeCtrl {
    DECLARE_DYNAMIC(CRemoteTree)
public:
    // Kinds (Flags & KIND_MASK) and the roots' slots.
    enum : DWORD { KIND_MASK = 0x0F900000 };
    enum { ROOT_PERSONAL, ROOT_ADMIN, ROOT_GROUP, ROOT_USER, ROOT_PC, ROOT_COUNT };

    CRemoteTree();
    ~CRemoteTree() override;

    // The shell's small image list and the indices of the folder and skin icons.
    void InitImages();
    // Deletes every node and inserts the four roots; the personal root becomes current, the
    // pending listings and the history are forgotten.
    void ResetRoots();
    // One item of a listing (or a made folder): inserted or updated under the node its listing
    // answers (the current node when no listing of the tree is pending). 0 for records that make
    // no node: not a folder or share, a closing record, no node to put it under.
    HTREEITEM AddNode(CQuarvParse* record);
    // At the end of a listing: the node's child count into its Parent field, its child button
    // shown only for a count above 0; children the listing did not name are deleted.
    void CountChildren();
    // The first child with this text, case ignored (empty node: the current node); 0 for none.
    HTREEITEM FindChild(HTREEITEM node, LPCWSTR text);
    // Takes the record's "name" as the node's text and Alias, and its path follows (the node's
    // and its loaded children's): 1, or 0 for no node.
    int RenameNode(HTREEITEM node, CQuarvParse* record);
    // Deletes every child of the node (empty: the current node); 1.
    int DeleteChildren(HTREEITEM node);
    // Opens the way to the node that shows the folder of the record and selects it.
    void SelectRecord(FILEITEMDATA* record);
    HTREEITEM GetCurrentNode() const { return m_hCurrent; }
    // The node's Path (empty node: the personal root's).
    CString GetNodePath(HTREEITEM node);
    CString GetSelectedPath();
    // Flags & KIND_MASK; personal for an empty node.
    DWORD GetKind(HTREEITEM node);
    HTREEITEM GetRootOfKind(DWORD kind);
    // The transfer builder: 2104 move, 2105 copy into the target, anything else a download. The
    // source is the node dragged from this tree when a drop from it is being acted on, else the
    // current node. 0.
    int SetTransferData(FILEITEMDATA* target, int code);

    // The record behind a node (null for none); the selected node's.
    FILEITEMDATA* GetNodeRecord(HTREEITEM node) const;
    FILEITEMDATA* GetSelectedRecord() const { return GetNodeRecord(GetSelectedItem()); }
    // Builds the listing request of a node ("option" "all" or "folder") in a request record of
    // its own and notes that the replies that follow answer it; null for a node of no area. The
    // caller hands the record on (the tree itself sends it with MM_REMOTELIST).
    CQuarvParse* PrepareListing(HTREEITEM node, BOOL all);
    // True when the listing being answered now is the one the file list shows (an "all" listing
    // that no later one replaced), or when no listing of the tree is pending: the explorer view
    // hands the items of a listing to the file list only then.
    BOOL IsShownListing() const;
    // The remote pane whose history names this tree's nodes: cleared when the roots are rebuilt,
    // purged of each node that goes.
    void SetHistory(CRemotePane* pane) { m_pHistory = pane; }

    // Members of the class that nothing calls.
    HTREEITEM GetRootOfNode(HTREEITEM node);
    void SetSelectedPath(LPCWSTR path);
    BOOL TestFlags(HTREEITEM node, DWORD mask);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);
    // Listing: selection and expansion.
    afx_msg void OnSelChanged(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnItemExpanding(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnItemExpanded(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnDeleteItem(NMHDR* nmhdr, LRESULT* result);
    // The user's hand: clicks, drags, label edits, keys.
    afx_msg void OnClick(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnRightClick(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnDblClick(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnBeginDrag(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnBeginLabelEdit(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnEndLabelEdit(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    LRESULT OnSysKey(WPARAM key, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    struct Listing {
        HTREEITEM node;
        BOOL all;
        std::set<HTREEITEM> named;  // children the replies named
    };

    // Commands.
    void OnProperty();
    void OnNewFolder();
    void OnShare();
    void OnDelete();
    void OnReload();
    void OnDownload();
    void OnStartRename();
    void OnSelectedCommand(void (CRemoteTree::*command)());

    HTREEITEM InsertRoot(int slot, const CString& text, int icon, DWORD flags, DWORD rights, LPCWSTR path);
    void RelabelRoots();
    CString RootText(int slot) const;
    void SetNodeImages(HTREEITEM node, const FILEITEMDATA& item);
    void SendListing(HTREEITEM node, BOOL all);
    // Quietly: expanded without asking the server.
    void OpenQuietly(HTREEITEM node);
    HTREEITEM WalkTo(HTREEITEM root, const FILEITEMDATA& wanted);
    void RepathChildren(HTREEITEM node);
    HTREEITEM HitTestMessagePos() const;
    void SetCurrent(HTREEITEM node) { m_hCurrent = node; }
    Listing* FrontListing();
    void ForgetNode(HTREEITEM node);
    bool IsInside(HTREEITEM node, HTREEITEM ancestor) const;
    FILEITEMDATA* TransferSource(HTREEITEM* node);

    CRequestRing m_requests;
    CQuarvParse m_reply;
    HTREEITEM m_hCurrent;
    HTREEITEM m_hRoots[ROOT_COUNT];
    HTREEITEM m_hPlaceholder;
    int m_nExpandRequest;
    std::deque<Listing> m_listings;
    CRemotePane* m_pHistory;
    HTREEITEM m_hMakeNode;  // the node of the last new folder asked for
    HTREEITEM m_hEditing;   // the node whose label is being edited
    bool m_bResetting;

    // Image indices in the system list.
    int m_nFolderClosed, m_nFolderOpen;
    int m_nIcon2010, m_nIcon2020, m_nIcon2030, m_nIcon2040, m_nIcon2050, m_nIcon2060, m_nIcon2070, m_nIcon2080;
};
