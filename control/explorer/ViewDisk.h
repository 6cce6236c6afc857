#pragma once
// The explorer view (template 129): the toolbar, the server side (the navigation bar over the
// server tree, and beside it the capacity chart, the server file list or, in place of the tree,
// the search form) above the local side (the local tree, and beside it the notice list or the
// local file list), the login line at the top and the status line at the bottom, laid out by
// eight nested splitters. The host makes it from InitDisk's runtime class; Create builds it all.
//
// It is the hub between the explorer controls, the dialogs and the main control: requests reach
// the main control as MM_SEND, the main control hands the replies back as MM_RECEIVE and the view
// picks its handler by the reply's command. Requests the view builds itself are built in
// m_pRequest; replies are copied into a record of their own, so that a reply is never sent back
// as a request; a request the view posts is a copy that stays unchanged until the main control
// has read it.
#include "control/explorer/BoardList.h"
#include "control/explorer/LocalFile.h"
#include "control/explorer/LocalTree.h"
#include "control/explorer/RemoteFile.h"
#include "control/explorer/RemoteTree.h"
#include "control/main/HostedFormView.h"
#include "ui/LabelCtrl.h"
#include "ui/Picture.h"
#include "ui/QuarvButton.h"
#include <deque>
#include <memory>

class CQuarvParse;
class CQuarvSplitter;
class CFormCapacity;
class CSearch;
class CRemotePane;
class CRemoteFilePane;
class CCopyMove;

class CViewDisk : public CHostedFormView {
    DECLARE_DYNCREATE(CViewDisk)
public:
    CViewDisk();
    ~CViewDisk() override;

    void OnInitialUpdate() override;

    // Shows 210 (server file list) or 0 (capacity chart) in the server's right-hand area.
    void ShowRemotePane(int id);
    // Shows 212 (local file list) or 8107 (notice list) in the local right-hand area.
    void ShowLocalPane(int id);
    // MM_SEARCH puts the search form in place of the server tree, MM_FOLDER the tree back.
    void ShowSearchPane(int code);
    void ResizeFolderInfo(DWORD flags, DWORD itemFlags, int relayout);
    void OnShowFolderInfo();
    // The folder-information label from a record; null: the item clicked last.
    void UpdateFolderInfo(CQuarvParse* record);
    void UpdateTexts();
    void UpdateLoginLine();
    // The toolbar's states for the control that took the focus (0: none).
    void OnSelectCtrl(int id);

    // Server replies the main control hands over; each returns 0.
    LRESULT OnFileReply(CQuarvParse* reply);
    LRESULT OnLoginReply(CQuarvParse* reply);
    LRESULT OnUserReply(CQuarvParse* reply);
    LRESULT OnShareReply(CQuarvParse* reply);
    LRESULT OnBoardReply(CQuarvParse* reply);
    // Status line: "first : second".
    void ShowErrorText(const CString& first, const CString& second);

    virtual LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);

    // Toolbar commands.
    void OnHome();
    void OnNewFolder();
    void OnDelete();
    void OnDownload();
    void OnUpload();
    void OnMail();
    void OnNotice();
    void OnOptions();
    void OnHelp();
    void OnConnect();
    void OnManager();

    // The drop rule of the server folder a shell drop or the Upload button would go into.
    static BOOL AcceptsDrop(const FILEITEMDATA* folder);
    // Queues shell paths for upload into the server list's current folder, as a drop does; the
    // number queued, or -1 when the destination refuses them.
    int QueueDroppedPaths(const std::vector<CString>& paths);

    // Readers for the host and the tests.
    CRemoteTree& GetRemoteTree() { return m_treeRemote; }
    CRemoteFile& GetRemoteFile() { return m_listRemote; }
    CLocalTree& GetLocalTree() { return m_treeLocal; }
    CLocalFile& GetLocalFile() { return m_listLocal; }
    CBoardList& GetBoardList() { return m_listBoard; }
    CFormCapacity* GetCapacityView() const { return m_pCapacityView; }
    CSearch* GetSearchView() const { return m_pSearchView; }
    CRemotePane* GetRemotePane() const { return m_pRemotePane; }
    CRemoteFilePane* GetLocalPane() const { return m_pLocalPane; }
    CCopyMove* GetCopyMove() const { return m_pCopyMove; }
    CQuarvSplitter* GetSplitter(int index) const;
    int GetFocusCtrl() const { return m_nFocusCtrl; }
    bool IsFolderInfoShown() const { return m_bShowFolderInfo; }
    bool IsLayoutReady() const { return m_bLayoutReady; }
    int GetLayoutCount() const { return m_nLayouts; }
    CQuarvParse* GetRequest() const { return m_pRequest; }
    CQuarvParse* GetReply() const { return m_pReply.get(); }

    enum { SPLIT_MAIN, SPLIT_REMOTE, SPLIT_REMOTETREE, SPLIT_REMOTEVIEW, SPLIT_LOCAL, SPLIT_LOCALTREE,
           SPLIT_LOCALVIEW, SPLIT_STATUS, SPLIT_COUNT };

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnDropFiles(HDROP drop);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    LRESULT OnReceive(CQuarvParse* reply);
    DECLARE_MESSAGE_MAP()

private:
    void CreateSplitters();
    void SkinButtons();
    void EmptyServerSide();
    void OnListingRequest(CQuarvParse* request);
    void OnRefresh(LPARAM bits);
    void OnServerCopyMove(WPARAM code);
    void OnDropCommand(WPARAM code);
    void OnPaneButton(bool remoteToo);
    void OnLocalFolder(WPARAM code, LPARAM argument);
    void OpenProperties(CWnd* parent, CQuarvParse* record, int mask, int start, bool setData);
    void AfterLogin();
    bool IsEmbedded() const;
    // Passes the reply copy on to the active form; dropped without one.
    void PassOn(WPARAM code);
    // Posts a copy of the record to the main control as MM_SEND; the copy lives until the main
    // control has handled the post.
    void PostToMain(CQuarvParse* record);
    // A copy of the record that stays unchanged while the last posts are read (the last 64
    // posts of the process are kept).
    static CQuarvParse* KeepPosted(CQuarvParse* record);
    LRESULT SendToMain(WPARAM code, LPARAM argument);
    void SetLocalFileTitle();
    CString RemoteLocationText();
    CString PicturePath(LPCWSTR file) const;

    CQuarvButton m_btnConnect;
    CQuarvButton m_btnMakeFolder;
    CQuarvButton m_btnDelete;
    CQuarvButton m_btnDownload;
    CQuarvButton m_btnUpload;
    CQuarvButton m_btnOptions;
    CQuarvButton m_btnManager;
    CQuarvButton m_btnHelp;
    CQuarvButton m_btnHome;
    CQuarvButton m_btnMail;
    CQuarvButton m_btnNotice;
    CRemoteTree m_treeRemote;
    CRemoteFile m_listRemote;
    CLocalTree m_treeLocal;
    CLocalFile m_listLocal;
    CBoardList m_listBoard;
    CLabelCtrl m_labelError;
    CLabelCtrl m_labelLogin;
    CLabelCtrl m_labelFolder;
    CLabelCtrl m_labelMessage;
    CLabelCtrl m_labelLocalFolder;
    CLabelCtrl m_labelLocalFile;
    CLabelCtrl m_labelShowInfo;

    CQuarvParse* m_pRequest;
    std::unique_ptr<CQuarvParse> m_pReply;
    CFormCapacity* m_pCapacityView;
    CSearch* m_pSearchView;
    CRemotePane* m_pRemotePane;
    CRemoteFilePane* m_pLocalPane;
    CCopyMove* m_pCopyMove;
    CQuarvSplitter* m_pSplitMain;
    CQuarvSplitter* m_pSplitRemote;
    CQuarvSplitter* m_pSplitRemoteTree;
    CQuarvSplitter* m_pSplitRemoteView;
    CQuarvSplitter* m_pSplitLocal;
    CQuarvSplitter* m_pSplitLocalTree;
    CQuarvSplitter* m_pSplitLocalView;
    CQuarvSplitter* m_pSplitStatus;
    CPicture m_bgLeft;
    CPicture m_bgMiddle;
    CPicture m_bgRight;
    std::unique_ptr<CBitmap> m_faces[22];
    int m_nFocusCtrl;
    bool m_bShowFolderInfo;
    bool m_bLayoutReady;
    bool m_bAddHistory;
    bool m_bComInitialized;
    bool m_bAdPending;
    int m_nLayouts;
};
