// The explorer view's toolbar: the commands, the focus rule that enables the buttons, the
// properties-dialog openers, shell drops and the cursor over the view.
#include "control/explorer/ViewDisk.h"
#include "control/explorer/DragDropManager.h"
#include "control/explorer/ViewDiskRes.h"
#include "control/dialogs/FolderNameDialog.h"
#include "control/dialogs/HelpWindow.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "control/pages/FormCapacity.h"
#include "control/pages/PropertyDialog.h"
#include "control/pages/SendMailDialog.h"
#include "control/transfer/TransferDlg.h"
#include "common/CommandCodes.h"
#include "common/PathUtil.h"
#include "common/QuarvParse.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocket.h"
#include "common/QuarvText.h"
#include <shellapi.h>

namespace {
// A test against this mask succeeds when at least one of its three bits (0x40, 0x20 or 0x02) is
// set in the socket's status word. MainStatus gives 0 without a socket, so that case counts as not
// logged in.
const DWORD kLoggedBits = 0x62;

DWORD MainStatus() {
    CQuarvSocket* socket = GetMainSocket();
    return socket ? socket->GetStatus(0) : 0;
}

// Asks the socket itself instead of testing the status bits. OnOptions and OnNotice ask again when
// they run, because a button's state dates from the last OnSelectCtrl and the MM_CLICK codes reach
// them without any button.
bool IsMainLogin() {
    CQuarvSocket* socket = GetMainSocket();
    return socket && socket->IsLogin();
}

// True when any one of the bits is set, not only when all are: Has(0x2000, 0x1002200) is true.
bool Has(DWORD word, DWORD bits) { return (word & bits) != 0; }

// Asks a control for one of its records by a synchronous MM_HITTEST; the question picks the
// selected record or the folder shown. The pointer refers to the control's data, so callers must
// not free it, and null means no window or no answer.
FILEITEMDATA* Ask(CWnd* control, LPARAM question) {
    if (!control || !control->GetSafeHwnd()) return nullptr;
    return reinterpret_cast<FILEITEMDATA*>(control->SendMessage(WM_QUARV_COMMAND, MM_HITTEST, question));
}
}

BOOL CViewDisk::AcceptsDrop(const FILEITEMDATA* folder) {
    if (!folder || !(MainStatus() & kLoggedBits)) return FALSE;
    const DWORD flags = folder->Flags;
    // Bits in 0xF0000 are accepted only with 0x80000 or 0x20000 among them: 0x10000 alone is
    // refused, 0x20000 goes on to the rights check.
    if (Has(flags, 0xF0000) && !Has(flags, 0xA0000)) return FALSE;
    // Reached with effect only when no bit of 0xF0000 is set. Such a folder with a bit of
    // 0xF900000 also needs 0x1000000: 0x100000 is refused and 0x1100000 passes. Flags outside both
    // groups depend on the rights alone.
    if (!Has(flags, 0xF0000) && Has(flags, 0xF900000) && !Has(flags, 0x1000000)) return FALSE;
    // The Upload button's right: the folder must take uploads.
    return (folder->Rights & FIR_WRITE) != 0;
}

// Recomputes the button states from the record of the focused control. With id 0 there is no
// record, so flags and rights are 0 and New Folder, Delete, Download and Upload all go off, while
// Options and Notice follow the login alone.
void CViewDisk::OnSelectCtrl(int id) {
    const DWORD status = MainStatus();
    const bool logged = (status & kLoggedBits) != 0;
    CWnd* control = id ? GetDlgItem(id) : nullptr;
    FILEITEMDATA* item = Ask(control, HITTEST_RECORD);
    const DWORD f = item ? item->Flags : 0, r = item ? item->Rights : 0;
    // Each side's record is the focused control's own when the focus is on that side, otherwise
    // the folder its file list shows. With the focus in a local control, the server record is
    // therefore the destination that an upload would go to.
    FILEITEMDATA* server = (id == IDC_VIEWDISK_REMOTETREE || id == IDC_VIEWDISK_REMOTEFILE)
                               ? item
                               : Ask(&m_listRemote, HITTEST_FOLDER);
    FILEITEMDATA* local = (id == IDC_VIEWDISK_LOCALTREE || id == IDC_VIEWDISK_LOCALFILE)
                              ? item
                              : Ask(&m_listLocal, HITTEST_FOLDER);
    const DWORD sf = server ? server->Flags : 0, sr = server ? server->Rights : 0;
    const DWORD lf = local ? local->Flags : 0, lr = local ? local->Rights : 0;
    const bool serverFocus = id == IDC_VIEWDISK_REMOTETREE || id == IDC_VIEWDISK_REMOTEFILE;
    const bool localFocus = id == IDC_VIEWDISK_LOCALTREE || id == IDC_VIEWDISK_LOCALFILE;

    m_btnConnect.enable(true);
    m_btnMakeFolder.enable(logged && Has(f, 0x1002200) && !Has(f, 0x50000) && !Has(f, 0x4000) && Has(r, 8));
    m_btnDelete.enable(logged && Has(f, 0x3300) && !Has(f, 0x70000) && !Has(f, 0x80000000) && !Has(f, 0x4000) &&
                       Has(r, 0x10));
    // Checks both ends: the selected server item must grant right 4, and so must the local folder
    // that receives it. Without a local folder lr is 0 and the button stays off.
    m_btnDownload.enable(serverFocus && logged && Has(f, 0x300) && !Has(f, 0x70000) && !Has(f, 0x80000000) &&
                         Has(r, 4) && !Has(lf, 0x4000) && Has(lr, 4));
    // The mirror of the download rule: the selected item is local, and the rights tested are those
    // of the server folder, which must grant right 2 and have no bit of 0x50000.
    m_btnUpload.enable(localFocus && logged && Has(f, 0x3000) && !Has(f, 0x4000) && !Has(f, 0x80000000) &&
                       Has(sr, 2) && !Has(sf, 0x50000));
    m_btnOptions.enable(logged);
    m_btnMail.enable(true);
    m_btnNotice.enable(IsMainLogin());

    ResizeFolderInfo(0xF900000, f, 0);
    // Remembered because the commands run later: without a drop, this control is the source of a
    // transfer, and it decides which side New Folder and Delete work on.
    m_nFocusCtrl = id;
    // A focused tree brings its file list into the area beside it, in place of the notice list or
    // the capacity chart.
    if (id == IDC_VIEWDISK_LOCALTREE) ShowLocalPane(IDC_VIEWDISK_LOCALFILE);
    if (id == IDC_VIEWDISK_REMOTETREE) ShowRemotePane(IDC_VIEWDISK_REMOTEFILE);
    // The active form is where PassOn delivers replies. With id 0 the previous one is kept.
    if (id) SetActiveForm(control);
}

void CViewDisk::OnHome() {
    if (m_pCapacityView && m_pCapacityView->GetSafeHwnd()) m_pCapacityView->SendMessage(WM_QUARV_COMMAND, MM_REFRESH, 0);
    m_listBoard.SendMessage(WM_QUARV_COMMAND, MM_REFRESH, 10);
    ShowLocalPane(IDC_VIEWDISK_BOARD);
    ShowRemotePane(0);
}

// Builds a "make" request whose path comes from the tree on the focused side; with the focus
// elsewhere no path is set. OnQuarvCommand checks the focus again when the posted copy arrives and
// sends it to the server only for a server control.
void CViewDisk::OnNewFolder() {
    CFolderNameDialog dialog(nullptr);
    if (dialog.DoModal() != IDOK) return;
    m_pRequest->Reset();
    m_pRequest->SetCommand("file");
    m_pRequest->SetSubCommand("make");
    m_pRequest->SetString("name", dialog.GetName());
    if (m_nFocusCtrl == IDC_VIEWDISK_LOCALFILE || m_nFocusCtrl == IDC_VIEWDISK_LOCALTREE)
        m_pRequest->SetString("path", m_treeLocal.GetSelectedPath());
    else if (m_nFocusCtrl == IDC_VIEWDISK_REMOTEFILE || m_nFocusCtrl == IDC_VIEWDISK_REMOTETREE)
        m_pRequest->SetString("path", m_treeRemote.GetSelectedPath());
    m_pRequest->Build();
    // Posted to the view itself as a copy of its own: m_pRequest may be rebuilt before it arrives.
    PostMessage(WM_QUARV_COMMAND, MM_MAKEFOLDER, reinterpret_cast<LPARAM>(KeepPosted(m_pRequest)));
}

// The focused control does the deleting. A record that reaches the view under the same code is
// passed to the main control by OnQuarvCommand.
void CViewDisk::OnDelete() {
    CWnd* control = m_nFocusCtrl ? GetDlgItem(m_nFocusCtrl) : nullptr;
    if (control) control->SendMessage(WM_QUARV_COMMAND, MM_DELETE, 0);
}

// A drop names its own source control; without one the focused control is the source. The order
// matters: the target must be known before SetTransferData gets it. Embedded, the main control is
// told before the data is set; otherwise MM_DOWNLOAD follows once the data is in place.
void CViewDisk::OnDownload() {
    const bool drop = CDragDropManager::Global.GetDropSource() != 0;
    const int source = drop ? CDragDropManager::Global.GetDropSource() : m_nFocusCtrl;
    if (IsEmbedded()) SendToMain(MM_PEER_SMALL, MM_START);
    if (!CDragDropManager::Global.GetTargetRecord()) CDragDropManager::Global.SetTarget(IDC_VIEWDISK_LOCALFILE);
    FILEITEMDATA* target = CDragDropManager::Global.GetTargetRecord();
    if (source == IDC_VIEWDISK_REMOTEFILE) m_listRemote.SetTransferData(target, MM_DOWNLOAD);
    else if (source == IDC_VIEWDISK_REMOTETREE) m_treeRemote.SetTransferData(target, MM_DOWNLOAD);
    if (!IsEmbedded()) SendToMain(MM_DOWNLOAD, 0);
    // Cleared so that the next button click falls back to its default target instead of reusing
    // this one.
    CDragDropManager::Global.ClearTarget();
}

// Works as OnDownload does with the sides exchanged: the local controls are the sources, and the
// server file list is the target when no drop has set one.
void CViewDisk::OnUpload() {
    const bool drop = CDragDropManager::Global.GetDropSource() != 0;
    const int source = drop ? CDragDropManager::Global.GetDropSource() : m_nFocusCtrl;
    if (IsEmbedded()) SendToMain(MM_PEER_SMALL, MM_START);
    if (!CDragDropManager::Global.GetTargetRecord()) CDragDropManager::Global.SetTarget(IDC_VIEWDISK_REMOTEFILE);
    FILEITEMDATA* target = CDragDropManager::Global.GetTargetRecord();
    if (source == IDC_VIEWDISK_LOCALFILE) m_listLocal.SetTransferData(target, MM_UPLOAD);
    else if (source == IDC_VIEWDISK_LOCALTREE) m_treeLocal.SetTransferData(target, MM_UPLOAD);
    if (!IsEmbedded()) SendToMain(MM_UPLOAD, 0);
    CDragDropManager::Global.ClearTarget();
}

void CViewDisk::OnMail() {
    CSendMailDialog dialog(&m_listRemote);
    dialog.SetFlag(1);
    dialog.DoModal();
}

void CViewDisk::OnHelp() { OpenHelp(this, CString()); }

// The dialog is modal, so the record given to Init must stay valid until it closes. A caller that
// passes false, or no record, gets a dialog without SetData.
void CViewDisk::OpenProperties(CWnd* parent, CQuarvParse* record, int mask, int start, bool setData) {
    CPropertyDialog dialog(parent);
    dialog.Init(this, record, mask, start);
    if (setData && record) dialog.SetData(record);
    dialog.DoModal();
}

void CViewDisk::OnOptions() {
    if (!IsMainLogin()) return;
    OpenProperties(this, &g_LoginInfo, 0x52400000, 0x40000000, true);
}

void CViewDisk::OnNotice() {
    if (!IsMainLogin()) return;
    m_pRequest->Reset();
    m_pRequest->SetCommand("board");
    m_pRequest->SetSubCommand("check");
    m_pRequest->SetString("range", L"0");
    m_pRequest->Build();
    OpenProperties(nullptr, m_pRequest, 0x2000, 0x2000, false);
}

// The same condition by which AfterLogin shows the button, tested here too because MM_CLICK_ADMIN
// arrives without the button.
void CViewDisk::OnManager() {
    if (g_LoginInfo.GetAuthor() != 1) return;
    OpenProperties(nullptr, nullptr, 0x200A0000, 0x20000000, false);
}

// Embedded, the view only posts MM_END to the main control. Otherwise it logs out, and does
// nothing when there is no login.
void CViewDisk::OnConnect() {
    if (IsEmbedded()) {
        CWnd* main = GetMainControl();
        if (main && main->GetSafeHwnd()) main->PostMessage(WM_QUARV_COMMAND, MM_END, MM_END);
        return;
    }
    CQuarvSocket* socket = GetMainSocket();
    if (!socket || !socket->IsLogin()) return;
    // Asked only while files are being transferred; any answer but Yes leaves the login and the
    // queue as they are.
    if (socket->IsTransferFile()) {
        CString text;
        text.Format(L"%s\r\n\r\n%s", GetLangText(9935).GetString(), GetLangText(9938).GetString());
        if (frame::ShowMessageBox(m_hWnd, text, GetLangText(9000), MB_YESNO | MB_ICONWARNING) != IDYES) return;
        // Yes stops the transfer before the logout: the running item is cancelled (MM_END with 0)
        // and the queue stopped, so nothing goes on over a connection that is about to close.
        CWnd* transfer = GetTransferDlg();
        if (transfer && transfer->GetSafeHwnd()) {
            transfer->SendMessage(WM_QUARV_COMMAND, MM_END, 0);
            if (CTransferDlg* dialog = DYNAMIC_DOWNCAST(CTransferDlg, transfer)) dialog->TransferControl(MM_END, nullptr);
        }
    }
    if (CWnd* host = GetHostWnd()) {
        if (host->GetSafeHwnd()) {
            CRect window;
            host->GetWindowRect(&window);
            CQuarvSettings settings;
            settings.SetMainWindowPos(window);
        }
    }
    // Posted, so this handler does not wait for the logout. The server lists and the notices are
    // emptied right away, without waiting for a reply.
    CWnd* main = GetMainControl();
    if (main && main->GetSafeHwnd()) main->PostMessage(WM_QUARV_COMMAND, MM_LOGOUT, 0);
    EmptyServerSide();
    m_listBoard.DeleteAllItems();
}

// A refused destination gives -1, while 0 means that it was accepted but none of the paths could
// be queued. OnDropFiles relies on the difference.
int CViewDisk::QueueDroppedPaths(const std::vector<CString>& paths) {
    FILEITEMDATA* folder = Ask(&m_listRemote, HITTEST_FOLDER);
    if (!AcceptsDrop(folder)) return -1;
    const CString target = MakePath(PATH_SERVER, folder->Path, folder->Name);
    int queued = 0;
    for (const CString& path : paths) {
        if (path.IsEmpty()) continue;
        WIN32_FIND_DATAW find{};
        // One lookup yields both the attributes and the size. A path that is not found is skipped
        // and not counted.
        HANDLE search = ::FindFirstFileW(path, &find);
        if (search == INVALID_HANDLE_VALUE) continue;
        ::FindClose(search);
        // With SHGFI_USEFILEATTRIBUTES the shell works from the name and the attributes passed in,
        // without opening the file. Only the icon index is used below.
        SHFILEINFOW info{};
        ::SHGetFileInfoW(path, find.dwFileAttributes, &info, sizeof(info),
                         SHGFI_SYSICONINDEX | SHGFI_ATTRIBUTES | SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
        const bool isFolder = (find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // The high half is widened before the shift, since a 32-bit value cannot be shifted by 32.
        // High 1 and low 0x10 give 0x100000010, or 4294967312 bytes. A folder counts as 0.
        const LONGLONG size = isFolder ? 0
                                       : static_cast<LONGLONG>((static_cast<ULONGLONG>(find.nFileSizeHigh) << 32) |
                                                               find.nFileSizeLow);
        // Splits at the last backslash: C:\Data\a.txt has it at index 7, giving the name a.txt and
        // the path C:\Data. Without a backslash the whole text is the name and the path is empty.
        const int slash = path.ReverseFind(L'\\');
        m_pRequest->Reset();
        m_pRequest->SetCommand("file");
        m_pRequest->SetString("name", slash >= 0 ? path.Mid(slash + 1) : path);
        m_pRequest->SetInt64("size", size);
        m_pRequest->SetInt("num", info.iIcon);
        m_pRequest->SetString("status", L"client");
        m_pRequest->SetString("type", isFolder ? L"D" : L"F");
        m_pRequest->SetString("path", slash >= 0 ? path.Left(slash) : CString());
        m_pRequest->SetString("target", target);
        m_pRequest->SetString("spath", folder->SP);
        m_pRequest->SetString("sid", folder->ID);
        m_pRequest->Build();
        // Sent, not posted: m_pRequest is reset for the next path as soon as this returns.
        SendToMain(MM_BACKUP, reinterpret_cast<LPARAM>(m_pRequest));
        ++queued;
    }
    return queued;
}

void CViewDisk::OnDropFiles(HDROP drop) {
    std::vector<CString> paths;
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Read whole, whatever its length.
        const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
        if (!length) continue;
        // The length reported by DragQueryFile leaves out the closing null, hence the extra
        // character.
        std::vector<wchar_t> buffer(length + 1, L'\0');
        ::DragQueryFileW(drop, i, buffer.data(), length + 1);
        paths.emplace_back(buffer.data());
    }
    const int queued = QueueDroppedPaths(paths);
    ::DragFinish(drop);
    // The upload starts only after every path is queued, and not at all when the folder refused
    // the drop.
    if (queued >= 0) SendToMain(MM_UPLOAD, 0);
}

void CViewDisk::OnMouseMove(UINT flags, CPoint point) {
    ::SetCursor(::LoadCursorW(nullptr, AcceptsDrop(Ask(&m_listRemote, HITTEST_FOLDER)) ? IDC_ARROW : IDC_NO));
    CHostedFormView::OnMouseMove(flags, point);
}

BOOL CViewDisk::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    // Returning TRUE keeps the default handling from replacing the cursor just set. Child windows
    // and the frame area go to the base class.
    if (wnd == this && hitTest == HTCLIENT) {
        ::SetCursor(::LoadCursorW(nullptr, AcceptsDrop(Ask(&m_listRemote, HITTEST_FOLDER)) ? IDC_ARROW : IDC_NO));
        return TRUE;
    }
    return CHostedFormView::OnSetCursor(wnd, hitTest, message);
}
