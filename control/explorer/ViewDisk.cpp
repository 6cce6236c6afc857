// The explorer view: construction, layout, texts and the swaps of its right-hand areas.
#include "control/explorer/ViewDisk.h"
#include "control/explorer/CopyMove.h"
#include "control/explorer/CopyMoveRes.h"
#include "control/explorer/DragDropManager.h"
#include "control/explorer/RemoteFilePane.h"
#include "control/explorer/RemotePane.h"
#include "control/explorer/Search.h"
#include "control/explorer/SearchRes.h"
#include "control/explorer/ViewDiskRes.h"
#include "control/main/ControlGlobals.h"
#include "control/main/ControlIcon.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "control/pages/FormCapacity.h"
#include "control/pages/FormCapacityRes.h"
#include "common/CommandCodes.h"
#include "common/DrawUtil.h"
#include "common/FileInfo.h"
#include "common/PathUtil.h"
#include "common/QuarvParse.h"
#include "common/QuarvSettings.h"
#include "common/QuarvText.h"
#include "common/TextUtil.h"
#include "ui/QuarvSplitter.h"
#include "ui/Skin.h"
#include "ui/SystemImageList.h"
#include <objbase.h>

namespace {
// A COLORREF is stored as 0x00BBGGRR, so this is red 248, green 251, blue 255: a white with a
// faint blue tint.
const COLORREF kFace = 0xFFFBF8;
// Used twice: as the top value of the main splitter's rectangle and as the height of the
// background strip in OnEraseBkgnd. Both have to change together, or the panes and the toolbar
// picture no longer meet.
const int kToolbarHeight = 70;
const int kFolderInfoHeight = 38;
// ResizeFolderInfo lays the server side out when its flags share at least one bit with this mask;
// the callers here that want a layout pass the whole mask.
const DWORD kAreaKinds = 0xF900000;

// One toolbar button with its two picture files. The button is a pointer to member, so one static
// table serves whichever view object applies it with this->*.
struct Face {
    CQuarvButton CViewDisk::*button;
    const wchar_t* normal;
    const wchar_t* disabled;
};
}

IMPLEMENT_DYNCREATE(CViewDisk, CHostedFormView)

BEGIN_MESSAGE_MAP(CViewDisk, CHostedFormView)
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_DROPFILES()
    ON_WM_MOUSEMOVE()
    ON_WM_KEYDOWN()
    ON_WM_SETCURSOR()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_VIEWDISK_HOME, OnHome)
    ON_BN_CLICKED(IDC_VIEWDISK_MAKEFOLDER, OnNewFolder)
    ON_BN_CLICKED(IDC_VIEWDISK_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_VIEWDISK_DOWNLOAD, OnDownload)
    ON_BN_CLICKED(IDC_VIEWDISK_UPLOAD, OnUpload)
    ON_BN_CLICKED(IDC_VIEWDISK_MAIL, OnMail)
    ON_BN_CLICKED(IDC_VIEWDISK_NOTICE, OnNotice)
    ON_BN_CLICKED(IDC_VIEWDISK_OPTIONS, OnOptions)
    ON_BN_CLICKED(IDC_VIEWDISK_HELP, OnHelp)
    ON_BN_CLICKED(IDC_VIEWDISK_CONNECT, OnConnect)
    ON_BN_CLICKED(IDC_VIEWDISK_MANAGER, OnManager)
    ON_STN_CLICKED(IDC_VIEWDISK_SHOWINFO, OnShowFolderInfo)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
END_MESSAGE_MAP()

CViewDisk::CViewDisk()
    : CHostedFormView(IDD_VIEWDISK), m_pRequest(nullptr), m_pReply(std::make_unique<CQuarvParse>()),
      m_pCapacityView(nullptr), m_pSearchView(nullptr), m_pRemotePane(nullptr), m_pLocalPane(nullptr),
      m_pCopyMove(nullptr), m_pSplitMain(nullptr), m_pSplitRemote(nullptr), m_pSplitRemoteTree(nullptr),
      m_pSplitRemoteView(nullptr), m_pSplitLocal(nullptr), m_pSplitLocalTree(nullptr), m_pSplitLocalView(nullptr),
      m_pSplitStatus(nullptr), m_nFocusCtrl(0), m_bShowFolderInfo(true), m_bLayoutReady(false), m_bAddHistory(true),
      m_bComInitialized(false), m_bAdPending(false), m_nLayouts(0) {
    // Only a successful initialisation is undone (S_FALSE counts: it was already initialised).
    m_bComInitialized = SUCCEEDED(::CoInitialize(nullptr));
}

CViewDisk::~CViewDisk() {
    // The registry entry is cleared only while it still names this view, so a view registered
    // later keeps its own entry.
    if (GetViewDisk() == this) SetViewDisk(nullptr);
    delete m_pRequest;
    CQuarvSplitter* splitters[] = {m_pSplitMain,  m_pSplitRemote,    m_pSplitRemoteTree, m_pSplitRemoteView,
                                   m_pSplitLocal, m_pSplitLocalTree, m_pSplitLocalView,  m_pSplitStatus};
    // Deleting null is harmless, so a view destroyed before CreateSplitters ran passes through
    // here as well.
    for (CQuarvSplitter* splitter : splitters) delete splitter;
    // The title bars' windows went with the view's; their objects are the view's to free.
    m_treeRemote.SetHistory(nullptr);
    // The tree used this pane as its history, which is why that link was cut first. The capacity
    // and search forms are not deleted here, because a form view deletes itself once its window is
    // destroyed.
    delete m_pRemotePane;
    delete m_pLocalPane;
    if (m_pCopyMove) {
        // The window is destroyed while the dialog object is still complete, so the dialog's own
        // handlers and overrides still run. The handle test covers a dialog whose Create failed in
        // OnInitialUpdate: there the object exists without a window.
        if (m_pCopyMove->GetSafeHwnd()) m_pCopyMove->DestroyWindow();
        delete m_pCopyMove;
    }
    if (m_bComInitialized) ::CoUninitialize();
}

void CViewDisk::OnDestroy() {
    ::KillTimer(m_hWnd, 1);
    // The active form may be a window inside this view. It is released before the base class
    // handles the message, while handles and parent links can still be asked for, so that the
    // registry does not keep a form whose window is going away.
    if (GetActiveForm() && GetActiveForm()->GetSafeHwnd() && ::IsChild(m_hWnd, GetActiveForm()->GetSafeHwnd()))
        SetActiveForm(nullptr);
    // Compared by pointer, because IsChild does not report a popup that is merely owned by the
    // view.
    if (m_pCopyMove && GetActiveForm() == m_pCopyMove) SetActiveForm(nullptr);
    // The splitters' windows are children of the view: they go with it, the objects stay for the destructor.
    CHostedFormView::OnDestroy();
}

void CViewDisk::DoDataExchange(CDataExchange* dx) {
    CFormView::DoDataExchange(dx);
    // The controls are bound in the first exchange, which CFormView::OnInitialUpdate triggers.
    // After that m_bInitialized is set and later exchanges stop here, since a control object that
    // already has its window must not be attached again.
    if (m_bInitialized) return;
    Exchange(dx,
             {{IDC_VIEWDISK_CONNECT, &m_btnConnect},       {IDC_VIEWDISK_MAKEFOLDER, &m_btnMakeFolder},
              {IDC_VIEWDISK_DELETE, &m_btnDelete},         {IDC_VIEWDISK_DOWNLOAD, &m_btnDownload},
              {IDC_VIEWDISK_UPLOAD, &m_btnUpload},         {IDC_VIEWDISK_OPTIONS, &m_btnOptions},
              {IDC_VIEWDISK_MANAGER, &m_btnManager},       {IDC_VIEWDISK_HELP, &m_btnHelp},
              {IDC_VIEWDISK_REMOTETREE, &m_treeRemote},    {IDC_VIEWDISK_REMOTEFILE, &m_listRemote},
              {IDC_VIEWDISK_LOCALTREE, &m_treeLocal},      {IDC_VIEWDISK_LOCALFILE, &m_listLocal},
              {IDC_VIEWDISK_ERROR, &m_labelError},         {IDC_VIEWDISK_LOGIN, &m_labelLogin},
              {IDC_VIEWDISK_FOLDERINFO, &m_labelFolder},   {IDC_VIEWDISK_BOARD, &m_listBoard},
              {IDC_VIEWDISK_HOME, &m_btnHome},             {IDC_VIEWDISK_MAIL, &m_btnMail},
              {IDC_VIEWDISK_NOTICE, &m_btnNotice},         {IDC_VIEWDISK_MESSAGE, &m_labelMessage},
              {IDC_VIEWDISK_LOCALFOLDERTITLE, &m_labelLocalFolder}, {IDC_VIEWDISK_LOCALFILETITLE, &m_labelLocalFile},
              {IDC_VIEWDISK_SHOWINFO, &m_labelShowInfo}},
             {});
}

CString CViewDisk::PicturePath(LPCWSTR file) const {
    return MakePath(PATH_LOCAL, CQuarvSettings::ReadProgramFolder(), CQuarvSettings::ReadSkin(), file);
}

bool CViewDisk::IsEmbedded() const {
    const int type = GetAppType();
    return type == APP_TYPE_WEB || type == APP_TYPE_WEB_VEMBROK;
}

// The order of the steps matters. The base call binds the controls, the forms and title bars have
// to exist before CreateSplitters adds them as panes, and the start layout needs the finished
// splitters. Sizes that arrive in the meantime are ignored by OnSize until m_bLayoutReady is set.
void CViewDisk::OnInitialUpdate() {
    // 1. The form, the icon, the registry, the drag manager and the request record.
    CFormView::OnInitialUpdate();
    // Has to follow the base call: set earlier, it would make DoDataExchange skip the binding, and
    // the control calls below would work on objects without windows.
    m_bInitialized = 1;
    SetControlIcon(this);
    SetViewDisk(this);
    CDragDropManager::Global.Reset();
    if (!m_pRequest) m_pRequest = new CQuarvParse;
    DragAcceptFiles(TRUE);

    // 2. The explorer controls.
    m_listLocal.InitColumns();
    CSystemImageList::Global.SetTreeCtrl(&m_treeLocal);
    m_treeLocal.Init();
    m_listBoard.Init();
    m_listBoard.SetExtendedStyle(m_listBoard.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_listRemote.InitColumns();
    m_treeRemote.InitImages();
    m_treeRemote.ResetRoots();
    OnSelectCtrl(0);

    // 3. The labels' colours.
    CLabelCtrl* status[] = {&m_labelError, &m_labelMessage};
    for (CLabelCtrl* label : status)
        label->SetBkColor(g_skin.GetColor(2271), g_skin.GetColor(2272), CLabelCtrl::GRADIENT_ACROSS)
            .SetTextColor(g_skin.GetColor(2270))
            .SetFontBold(true);
    m_labelLogin.SetTextColor(g_skin.GetColor(2260))
        .SetFontBold(true)
        .SetBkColor(g_skin.GetColor(2261), g_skin.GetColor(2262), CLabelCtrl::GRADIENT_ACROSS);
    m_labelFolder.SetBkColor(::GetSysColor(COLOR_INFOBK)).SetTextColor(::GetSysColor(COLOR_INFOTEXT));
    CLabelCtrl* titles[] = {&m_labelLocalFolder, &m_labelLocalFile};
    for (CLabelCtrl* label : titles)
        label->SetBkColor(g_skin.GetColor(2241), g_skin.GetColor(2242), CLabelCtrl::GRADIENT_DOWN)
            .SetTextColor(g_skin.GetColor(2240));

    // 4. The capacity and search forms; a form that cannot be made is left out quietly.
    m_pCapacityView = new CFormCapacity;
    m_pCapacityView->SetBkColor(0xFEFEFE);
    // The 100 by 100 rectangle is a placeholder, as it is for the other windows created here; the
    // splitters give the panes their real places.
    if (!m_pCapacityView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), this, IDD_FORMCAPACITY))
        m_pCapacityView = nullptr;  // a failed form view frees itself
    m_pSearchView = static_cast<CSearch*>(RUNTIME_CLASS(CSearch)->CreateObject());
    if (m_pSearchView) {
        if (m_pSearchView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), this, IDD_SEARCH))
            m_pSearchView->ShowWindow(SW_HIDE);
        else
            m_pSearchView = nullptr;
    }

    // 5. The two title bars.
    LPCTSTR paneClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(nullptr, IDC_ARROW),
                                            static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)),
                                            ::LoadIconW(nullptr, IDI_APPLICATION));
    m_pRemotePane = new CRemotePane;
    m_pRemotePane->Create(paneClass, L"REMOTE_FOLDER_TITLE", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), this, 0);
    m_pRemotePane->UpdateWindow();
    m_pRemotePane->ShowWindow(SW_SHOW);
    // The tree keeps a pointer to the pane, so the pane has to outlive that link; the destructor
    // resets it before deleting the pane.
    m_treeRemote.SetHistory(m_pRemotePane);
    m_pLocalPane = new CRemoteFilePane;
    m_pLocalPane->Create(paneClass, L"REMOTE_FILE_TITLE", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), this, 0);
    m_pLocalPane->UpdateWindow();
    m_pLocalPane->ShowWindow(SW_SHOW);
    m_pLocalPane->SetCaption(GetLangText(5000));

    // 6. The local titles.
    m_labelLocalFolder.SetText(L"  " + GetLangText(9890));
    m_labelLocalFile.SetText(GetLangText(9700));
    m_labelShowInfo.SetWindowText(L"");

    // 7. The splitters.
    CreateSplitters();

    // 8. The toolbar's faces and the background.
    SkinButtons();

    // 9. Type 16 has no toolbar.
    CQuarvButton* buttons[] = {&m_btnConnect, &m_btnMakeFolder, &m_btnDelete, &m_btnDownload,
                               &m_btnUpload,  &m_btnOptions,    &m_btnManager, &m_btnHelp,
                               &m_btnHome,    &m_btnMail,       &m_btnNotice};
    // CreateSplitters matches this by giving the main splitter of this type no top margin, so the
    // panes take up the toolbar's room.
    if (GetAppType() == APP_TYPE_WEB_VEMBROK)
        for (CQuarvButton* button : buttons) button->ShowWindow(SW_HIDE);

    // 10. The local list shows the local tree's folder; sizes lay the splitters out from now on.
    m_listLocal.SetParentItem(m_treeLocal.GetSelectedRecord());
    // From here on OnSize may lay out the panes, as they are all in place. Setting this before
    // CreateSplitters would let an early size message reach a half-built nest.
    m_bLayoutReady = true;

    // 11. Embedded, the Manager button takes the Connect button's place.
    if (IsEmbedded()) {
        // Type 16 passes through here too, but MoveWindow does not change visibility, so the
        // Manager button hidden in step 9 stays hidden there.
        CRect place;
        GetChildRect(this, &m_btnConnect, &place);
        m_btnConnect.ShowWindow(SW_HIDE);
        m_btnManager.MoveWindow(&place);
    }

    // 12. The copy and move dialog, hidden until a drop.
    m_pCopyMove = new CCopyMove(this);
    // If Create fails the object is kept without a window, so code that uses the dialog has to
    // check its handle and not just the pointer.
    if (m_pCopyMove->Create(IDD_COPYMOVE, this)) m_pCopyMove->ShowWindow(SW_HIDE);

    // 13. Texts and the start layout: the chart, no information pane, the notices.
    UpdateTexts();
    ShowRemotePane(0);
    ResizeFolderInfo(0, 0, 0);
    ShowLocalPane(IDC_VIEWDISK_BOARD);
    CRect client;
    GetClientRect(&client);
    // With an empty client area there is nothing to lay out yet; since m_bLayoutReady is already
    // set, the first real OnSize does it instead.
    if (client.Width() > 0 && client.Height() > 0) {
        SetScrollSizes(MM_TEXT, client.Size());
        m_pSplitMain->FitToParent();
        ++m_nLayouts;
    }
}

// Builds the nest in three stages: the splitter objects, their windows, then the panes. The main
// splitter holds a remote and a local part, and each of these holds a tree splitter and a view
// splitter, whose panes are a title with its content below. The desktop layout adds the login line
// and the status splitter around them.
void CViewDisk::CreateSplitters() {
    const bool vembrok = GetAppType() == APP_TYPE_WEB_VEMBROK;
    // Every splitter lays its panes out in the view's client coordinates: the view is the parent
    // each one measures in, nested or not; the nesting is in the panes.
    if (vembrok) m_pSplitMain = new CQuarvSplitter(this, 1, 2, 3, CRect(0, 0, 0, 0));
    else m_pSplitMain = new CQuarvSplitter(this, 1, 4, 3, CRect(2, kToolbarHeight, 2, 2));
    // The third argument equals the number of AddPane calls made for that splitter below: four or
    // two for the main one by type, three for m_pSplitRemoteView and two for the others. A pane
    // added or removed means changing it as well.
    m_pSplitLocal = new CQuarvSplitter(this, 2, 2, 3);
    m_pSplitLocalView = new CQuarvSplitter(this, 0x201, 2, 0);
    m_pSplitRemote = new CQuarvSplitter(this, 2, 2, 3);
    m_pSplitRemoteView = new CQuarvSplitter(this, 0x201, 3, 0);
    m_pSplitStatus = new CQuarvSplitter(this, 2, 2, 2);
    m_pSplitLocalTree = new CQuarvSplitter(this, 0x201, 2, 0);
    m_pSplitRemoteTree = new CQuarvSplitter(this, 0x201, 2, 0);
    CQuarvSplitter* order[] = {m_pSplitMain,       m_pSplitLocal,  m_pSplitLocalView, m_pSplitRemote,
                               m_pSplitRemoteView, m_pSplitStatus, m_pSplitLocalTree, m_pSplitRemoteTree};
    // The windows are made before any pane is added, so a nested splitter already has a window
    // when it becomes a pane of another.
    for (CQuarvSplitter* splitter : order)
        splitter->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 40, 200, 200), this, 2);

    CWnd* capacity = m_pCapacityView;
    m_pSplitStatus->AddPane(0, &m_labelError, 30, 32);
    m_pSplitStatus->AddPane(1, &m_labelMessage, 70, 16);
    m_pSplitRemoteTree->AddPane(0, m_pRemotePane, 25, 64);
    m_pSplitRemoteTree->AddPane(1, &m_treeRemote, 25, 16);
    // Despite its name, m_pLocalPane belongs to the server side: it is the title bar above the
    // server's file area, and its caption shows the server location or the chart's title.
    m_pSplitRemoteView->AddPane(0, m_pLocalPane, 25, 64);
    // The pane numbers are fixed points for other methods. ResizeFolderInfo sets the height of
    // pane 1 here and ShowRemotePane swaps pane 2, while ShowLocalPane and ShowSearchPane swap
    // pane 1 of their splitters. Renumbering a pane means changing those calls too.
    m_pSplitRemoteView->AddPane(1, &m_labelFolder, 1, 64);
    // Without a capacity form the server list holds its place.
    m_pSplitRemoteView->AddPane(2, capacity ? capacity : static_cast<CWnd*>(&m_listRemote), 50, 16);
    m_pSplitRemote->AddPane(0, m_pSplitRemoteTree, 30, 32);
    m_pSplitRemote->AddPane(1, m_pSplitRemoteView, 70, 16);
    m_pSplitLocalTree->AddPane(0, &m_labelLocalFolder, 25, 64);
    m_pSplitLocalTree->AddPane(1, &m_treeLocal, 70, 16);
    m_pSplitLocalView->AddPane(0, &m_labelLocalFile, 25, 64);
    m_pSplitLocalView->AddPane(1, &m_listBoard, 70, 16);
    m_pSplitLocal->AddPane(0, m_pSplitLocalTree, 30, 32);
    m_pSplitLocal->AddPane(1, m_pSplitLocalView, 70, 16);
    if (vembrok) {
        m_pSplitMain->AddPane(0, m_pSplitRemote, 35, 16);
        m_pSplitMain->AddPane(1, m_pSplitLocal, 35, 16);
        m_labelLogin.ShowWindow(SW_HIDE);
        m_labelError.ShowWindow(SW_HIDE);
        m_labelMessage.ShowWindow(SW_HIDE);
        // In this type the status splitter is not a pane of the main one, so nothing would move it
        // from its starting rectangle; it is hidden together with its two labels.
        m_pSplitStatus->ShowWindow(SW_HIDE);
    } else {
        m_pSplitMain->AddPane(0, &m_labelLogin, 33, 64);
        m_pSplitMain->AddPane(1, m_pSplitRemote, 35, 16);
        m_pSplitMain->AddPane(2, m_pSplitLocal, 35, 16);
        m_pSplitMain->AddPane(3, m_pSplitStatus, 33, 64);
        m_listRemote.ShowWindow(SW_HIDE);
        m_labelFolder.ShowWindow(SW_HIDE);
        // ShowRemotePane(0) returns at once when the capacity form is visible. Hiding it here lets
        // the start layout run through that method, which also folds the information pane and sets
        // the caption.
        if (capacity) capacity->ShowWindow(SW_HIDE);
        m_listLocal.ShowWindow(SW_HIDE);
    }
}

// Each table row takes two neighbouring slots of m_faces, normal first and disabled second. The
// third row, Delete, gets slots 4 and 5, and the eleven rows fill slots 0 to 21, so a new row
// needs room for two more bitmaps.
void CViewDisk::SkinButtons() {
    static const Face kFaces[] = {
        {&CViewDisk::m_btnOptions, L"m_option0.bmp", L"m_option1.bmp"},
        {&CViewDisk::m_btnConnect, L"m_login0.bmp", L"m_login1.bmp"},
        {&CViewDisk::m_btnDelete, L"m_delete0.bmp", L"m_delete1.bmp"},
        {&CViewDisk::m_btnDownload, L"m_download0.bmp", L"m_download1.bmp"},
        {&CViewDisk::m_btnHelp, L"m_help0.bmp", L"m_help1.bmp"},
        {&CViewDisk::m_btnMakeFolder, L"m_make0.bmp", L"m_make1.bmp"},
        {&CViewDisk::m_btnUpload, L"m_upload0.bmp", L"m_upload1.bmp"},
        {&CViewDisk::m_btnManager, L"m_manager0.bmp", L"m_manager1.bmp"},
        {&CViewDisk::m_btnHome, L"m_home0.bmp", L"m_home1.bmp"},
        {&CViewDisk::m_btnMail, L"m_mail0.bmp", L"m_mail1.bmp"},
        {&CViewDisk::m_btnNotice, L"m_notice0.bmp", L"m_notice1.bmp"},
    };
    const COLORREF caption = g_skin.GetColor(1000);
    int slot = 0;
    for (const Face& face : kFaces) {
        CQuarvButton& button = this->*face.button;
        button.setType(CQuarvButton::TYPE_HOT);
        button.setTextColor(caption);
        // The button draws from the handles; the view keeps the bitmaps for its life.
        m_faces[slot] = CPicture::GetBitmap(PicturePath(face.normal));
        m_faces[slot + 1] = CPicture::GetBitmap(PicturePath(face.disabled));
        // A picture that could not be loaded gives a null handle instead of stopping the loop, so
        // the other buttons still get their faces.
        HBITMAP normal = m_faces[slot] ? static_cast<HBITMAP>(m_faces[slot]->GetSafeHandle()) : nullptr;
        HBITMAP disabled = m_faces[slot + 1] ? static_cast<HBITMAP>(m_faces[slot + 1]->GetSafeHandle()) : nullptr;
        button.setBitmapHandle(normal, disabled, RGB(255, 255, 255));
        slot += 2;
    }
    m_bgLeft.Load(PicturePath(L"bg1.bmp"));
    m_bgMiddle.Load(PicturePath(L"bg2.bmp"));
    m_bgRight.Load(PicturePath(L"bg3.bmp"));
    for (const Face& face : kFaces) {
        CQuarvButton& button = this->*face.button;
        button.setTextStyle(CQuarvButton::TEXT_UNDER);
        button.setBGTransparent(true);
    }
}

// The position in the array is the meaning of the index, so its order has to agree with the
// callers' indexes. An index out of range gives null, and so does a valid one before
// CreateSplitters has run.
CQuarvSplitter* CViewDisk::GetSplitter(int index) const {
    CQuarvSplitter* splitters[SPLIT_COUNT] = {m_pSplitMain,  m_pSplitRemote,    m_pSplitRemoteTree, m_pSplitRemoteView,
                                              m_pSplitLocal, m_pSplitLocalTree, m_pSplitLocalView,  m_pSplitStatus};
    return index >= 0 && index < SPLIT_COUNT ? splitters[index] : nullptr;
}

CString CViewDisk::RemoteLocationText() {
    CString text = GetLangText(9897);
    // Without a selected item the text is just the leading label, and the handle test keeps the
    // tree from being asked before it has a window.
    if (m_treeRemote.GetSafeHwnd() && m_treeRemote.GetSelectedItem()) text += m_treeRemote.GetSelectedPath();
    return text;
}

void CViewDisk::SetLocalFileTitle() {
    m_labelLocalFile.SetText(GetLangText(9897) + m_treeLocal.GetSelectedPath());
}

// Swaps the server list and the capacity chart in pane 2 of m_pSplitRemoteView; any other id
// changes nothing. The old content is hidden first and the new one shown after the layout, so it
// appears at its final size.
void CViewDisk::ShowRemotePane(int id) {
    if (!m_pSplitRemoteView) return;
    if (id == IDC_VIEWDISK_REMOTEFILE) {
        // An already visible list ends the call here, so the caption is not rebuilt either; a
        // caller that needs a new location text has to set it separately.
        if (m_listRemote.IsWindowVisible()) return;
        if (m_pCapacityView) m_pCapacityView->ShowWindow(SW_HIDE);
        m_pSplitRemoteView->ReplacePane(2, &m_listRemote);
        ResizeFolderInfo(kAreaKinds, 0, 1);
        m_pLocalPane->SetCaption(RemoteLocationText());
        m_listRemote.ShowWindow(SW_SHOW);
        // Shown without room of its own: the title bar's folder-information button takes the
        // clicks in its place, and the label would only cover the title.
        m_labelShowInfo.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    } else if (id == 0) {
        if (m_pCapacityView && m_pCapacityView->IsWindowVisible()) return;
        // Without a capacity form there is nothing to swap in, and the server list keeps the pane
        // it was given in CreateSplitters.
        if (!m_pCapacityView) return;
        m_listRemote.ShowWindow(SW_HIDE);
        m_labelShowInfo.ShowWindow(SW_HIDE);
        m_pSplitRemoteView->ReplacePane(2, m_pCapacityView);
        // The chart has no folder information, but ResizeFolderInfo takes the pane's height from
        // this flag. It is set to false for that one call and then restored: a user who had the
        // pane open sees height 0 beside the chart and 38 again when the list returns.
        const bool shown = m_bShowFolderInfo;
        m_bShowFolderInfo = false;
        ResizeFolderInfo(kAreaKinds, 0, 1);
        m_bShowFolderInfo = shown;
        m_pLocalPane->SetCaption(GetLangText(5000));
        m_pCapacityView->ShowWindow(SW_SHOW);
        m_pCapacityView->UpdateWindow();
    }
}

// The local file list and the notice board share pane 1 of m_pSplitLocalView. Each branch sets
// colours, weight, alignment and text of the title in full, so nothing of the other look remains
// after a swap.
void CViewDisk::ShowLocalPane(int id) {
    if (!m_pSplitLocalView) return;
    CRect client;
    if (id == IDC_VIEWDISK_LOCALFILE) {
        if (m_listLocal.IsWindowVisible()) return;
        m_listBoard.ShowWindow(SW_HIDE);
        m_pSplitLocalView->ReplacePane(1, &m_listLocal);
        m_pSplitLocalView->GetClientRect(&client);
        // The splitter is laid out again at its unchanged size: the aim is to give the newly
        // inserted window the pane's rectangle, which no size message would trigger here.
        m_pSplitLocalView->RecalcLayout(client.Width(), client.Height());
        m_labelLocalFile.SetBkColor(g_skin.GetColor(2241), g_skin.GetColor(2242), CLabelCtrl::GRADIENT_DOWN)
            .SetTextColor(g_skin.GetColor(2240))
            .SetFontBold(false);
        m_labelLocalFile.SetAlignment(CLabelCtrl::ALIGN_LEFT);
        SetLocalFileTitle();
        m_listLocal.ShowWindow(SW_SHOW);
    } else if (id == IDC_VIEWDISK_BOARD) {
        if (m_listBoard.IsWindowVisible()) return;
        m_listLocal.ShowWindow(SW_HIDE);
        m_pSplitLocalView->ReplacePane(1, &m_listBoard);
        m_pSplitLocalView->GetClientRect(&client);
        m_pSplitLocalView->RecalcLayout(client.Width(), client.Height());
        m_labelLocalFile.SetBkColor(g_skin.GetColor(2243), g_skin.GetColor(2244), CLabelCtrl::GRADIENT_DOWN)
            .SetTextColor(g_skin.GetColor(2240))
            .SetFontBold(true);
        m_labelLocalFile.SetAlignment(CLabelCtrl::ALIGN_CENTER);
        m_labelLocalFile.SetText(GetLangText(9700));
        m_listBoard.ShowWindow(SW_SHOW);
    }
}

void CViewDisk::ShowSearchPane(int code) {
    if (!m_pSplitRemoteTree) return;
    if (code != MM_SEARCH && code != MM_FOLDER) return;
    // Both modes work with the server list, so it replaces the chart before the left side is
    // swapped.
    if (!m_listRemote.IsWindowVisible()) ShowRemotePane(IDC_VIEWDISK_REMOTEFILE);
    CRect client;
    if (code == MM_SEARCH) {
        // Without a search form the tree stays in its pane and the list keeps its mode, because
        // SetMode below is not reached.
        if (!m_pSearchView) return;
        m_treeRemote.ShowWindow(SW_HIDE);
        m_pSplitRemoteTree->ReplacePane(1, m_pSearchView);
        m_pSplitRemoteTree->GetClientRect(&client);
        m_pSplitRemoteTree->RecalcLayout(client.Width(), client.Height());
        m_pSearchView->ShowWindow(SW_SHOW);
    } else {
        if (m_pSearchView) m_pSearchView->ShowWindow(SW_HIDE);
        m_pSplitRemoteTree->ReplacePane(1, &m_treeRemote);
        m_pSplitRemoteTree->GetClientRect(&client);
        m_pSplitRemoteTree->RecalcLayout(client.Width(), client.Height());
        m_treeRemote.ShowWindow(SW_SHOW);
    }
    // The list's mode is the command code itself, so MM_SEARCH and MM_FOLDER are the two values it
    // can receive from here.
    m_listRemote.SetMode(code);
}

// Does two independent jobs. The first sets the height of the information pane and lays the
// splitter out, and needs both a kind bit in flags and relayout. The second rewrites the pane's
// text when itemFlags has either of the two bits of 0x1000200; one of them is enough.
void CViewDisk::ResizeFolderInfo(DWORD flags, DWORD itemFlags, int relayout) {
    if ((flags & kAreaKinds) && relayout && m_pSplitRemoteView) {
        m_pSplitRemoteView->SetPaneSize(1, 0, m_bShowFolderInfo ? kFolderInfoHeight : 0);
        CRect client;
        m_pSplitRemoteView->GetClientRect(&client);
        m_pSplitRemoteView->RecalcLayout(client.Width(), client.Height());
    }
    if (itemFlags & 0x1000200) UpdateFolderInfo(nullptr);
}

void CViewDisk::OnShowFolderInfo() {
    // Remembers the user's choice for the view's life; ShowRemotePane restores the same flag after
    // it has folded the pane for the chart.
    m_bShowFolderInfo = !m_bShowFolderInfo;
    ResizeFolderInfo(kAreaKinds, 0, 1);
}

void CViewDisk::UpdateFolderInfo(CQuarvParse* record) {
    // Null stands for the current selection, which lets the language and layout code refresh the
    // text without having a record at hand.
    if (!record) record = &g_selectedItem;
    CString first, second;
    if (record->IsKey("info")) {
        // The nested record returned by GetInfo is owned here and freed at the end of the block.
        // Its presence selects this form of the text, with folder size and file and folder counts;
        // a record without "info" shows its "dept" and its own size instead.
        std::unique_ptr<CQuarvParse> info(record->GetInfo());
        CFileInfo details;
        if (info) details.Copy(info.get());
        CString sizes;
        // Format is variadic and cannot check types: the text must take a string and two integers
        // in this order, in each language. GetString passes plain pointers, and the temporary
        // strings behind them live until the call ends.
        sizes.Format(GetLangText(5053), GetSizeText(details.GetFolderSize(), SIZE_AUTO).GetString(),
                     details.GetFileCount(), details.GetFolderCount());
        first.Format(GetLangText(9003), details.GetString("spath").GetString(), L"N",
                     record->GetString("name").GetString());
        second.Format(GetLangText(9004), sizes.GetString(), GetRightsText(record->GetInt("author")).GetString());
    } else {
        first.Format(GetLangText(9003), record->GetString("dept").GetString(), L"N",
                     record->GetString("name").GetString());
        second.Format(GetLangText(9004), GetSizeText(record->GetInt64("size"), SIZE_KILO).GetString(),
                      GetRightsText(record->GetInt("author")).GetString());
    }
    CString text;
    text.Format(L"%s\r\n%s", first.GetString(), second.GetString());
    m_labelFolder.SetText(text);
    m_labelFolder.Invalidate();
}

// Domain, users, department, job title and name of the one logged in.
void CViewDisk::UpdateLoginLine() {
    int limit = 0, users = 0;
    g_LoginInfo.GetUCount(limit, users);
    CString login;
    // The language text has to take a string, an integer and then three strings, in this order; a
    // translation that reorders the plain placeholders would read the wrong arguments.
    login.Format(GetLangText(9002), g_LoginInfo.GetDomainName().GetString(), users,
                 g_LoginInfo.GetDeptName().GetString(), g_LoginInfo.GetDutyName().GetString(),
                 g_LoginInfo.GetName().GetString());
    m_labelLogin.SetText(login);
}

void CViewDisk::UpdateTexts() {
    SetWindowText(GetLangText(9000));
    UpdateLoginLine();
    // The titles depend on which content is showing, so visibility decides between a location and
    // a fixed title. The pane pointers are tested because they are null until OnInitialUpdate has
    // created them.
    if (m_pLocalPane)
        m_pLocalPane->SetCaption(m_listRemote.IsWindowVisible() ? RemoteLocationText() : GetLangText(5000));
    if (m_listLocal.IsWindowVisible()) SetLocalFileTitle();
    else m_labelLocalFile.SetText(GetLangText(9700));
    m_labelLocalFolder.SetText(L"  " + GetLangText(9890));
    if (m_pRemotePane) m_pRemotePane->SetTitle(GetLangText(9890));
    UpdateFolderInfo(nullptr);
    SetTexts({{IDC_VIEWDISK_CONNECT, 9102},
              {IDC_VIEWDISK_MAKEFOLDER, 9105},
              {IDC_VIEWDISK_DELETE, 9106},
              {IDC_VIEWDISK_DOWNLOAD, 9108},
              {IDC_VIEWDISK_UPLOAD, 9109},
              {IDC_VIEWDISK_OPTIONS, 9110},
              {IDC_VIEWDISK_HELP, 9111},
              {IDC_VIEWDISK_MANAGER, 9099},
              {IDC_VIEWDISK_HOME, 9096},
              {IDC_VIEWDISK_NOTICE, 9097},
              {IDC_VIEWDISK_MAIL, 9098},
              {IDC_VIEWDISK_MESSAGE, 9005}});
    CWnd* windows[] = {&m_listLocal, &m_treeLocal, &m_listRemote, &m_treeRemote,
                       m_pCapacityView, &m_listBoard, m_pLocalPane, m_pSearchView};
    // The children translate themselves on this message. Forms that could not be created are null
    // and are skipped; m_pRemotePane is not in the list because its title was set directly above.
    for (CWnd* window : windows)
        if (window && window->GetSafeHwnd()) window->SendMessage(WM_QUARV_COMMAND, MM_LANGUAGE, MM_REFRESH);
    Invalidate();
}

void CViewDisk::OnSize(UINT type, int cx, int cy) {
    // The scroll range is made equal to the new client size before the base class sees the
    // message. With the old range, narrowing the view from 800 to 600 pixels would leave 200 to
    // scroll and bring up a scroll bar.
    SetScrollSizes(MM_TEXT, CSize(cx, cy));
    CHostedFormView::OnSize(type, cx, cy);
    // Sizes that arrive while the view is still being built stop here; OnInitialUpdate does the
    // first layout itself.
    if (m_bLayoutReady && m_pSplitMain && m_pSplitMain->GetSafeHwnd()) {
        m_pSplitMain->FitToParent();
        ++m_nLayouts;
        Invalidate();
    }
}

BOOL CViewDisk::OnEraseBkgnd(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kFace);
    // This type has no toolbar, so the plain fill is its whole background.
    if (GetAppType() == APP_TYPE_WEB_VEMBROK) return TRUE;
    m_bgLeft.Draw(dc, CPoint(0, 0));
    m_bgMiddle.Draw(dc, 17, 0, client.right - 17, kToolbarHeight);
    // Drawn last, so it lies on top wherever the middle strip reaches its place. In a view 800
    // pixels wide it starts at x 786.
    m_bgRight.Draw(dc, CPoint(client.right - 14, 0));
    // TRUE tells Windows that the background is done, which keeps the default erase from painting
    // over it.
    return TRUE;
}

void CViewDisk::OnKeyDown(UINT key, UINT repeat, UINT flags) { CHostedFormView::OnKeyDown(key, repeat, flags); }
