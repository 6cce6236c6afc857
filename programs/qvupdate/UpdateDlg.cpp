#include "programs/qvupdate/UpdateDlg.h"
#include "programs/qvupdate/resource.h"
#include "common/InstallJournal.h"
#include "common/InstallValues.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/PrivateFolder.h"
#include "common/QuarvSettings.h"
#include "common/TextUtil.h"
#include "ui/DialogItem.h"
#include "ui/Skin.h"

namespace {

const UINT kLogLevel = 0x100;

// The about box: the program's icon, its name and the version line.
class CUpdateAboutDlg : public CDialog {
public:
    CUpdateAboutDlg() : CDialog(IDD_UPDATE_ABOUT) {}
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        CString version = CQuarvSettings::ReadVersion();
        SetDlgItemText(IDC_UPDATE_ABOUT_VERSION, version.IsEmpty() ? CString(L"Version") : L"Version " + version);
        return TRUE;
    }
};

}

BEGIN_MESSAGE_MAP(CUpdateDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_SHOWWINDOW()
    ON_WM_QUERYDRAGICON()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
    ON_MESSAGE(WM_QUARV_SOCKET, OnSocketEvent)
END_MESSAGE_MAP()

CUpdateDlg::CUpdateDlg(int mode, DWORD testFlag, CWnd* parent)
    : CDialog(IDD, parent),
      m_nMode(mode),
      m_nTestFlag(testFlag),
      m_download(*this, &CUpdateDlg::ThreadDownload, L"update download"),
      m_progress(*this, &CUpdateDlg::ThreadProgress, L"update progress"),
      m_wait(*this, &CUpdateDlg::ThreadWaitSetup, L"update wait") {
    m_hIcon = AfxGetApp()->LoadIcon(IDR_UPDATE_ICON);
}

CUpdateDlg::~CUpdateDlg() { StopWork(); }

void CUpdateDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_UPDATE_STATUS, m_strStatus);
}

bool CUpdateDlg::IsNativeX64() {
    SYSTEM_INFO info{};
    using NativeInfo = void(WINAPI*)(LPSYSTEM_INFO);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto native = kernel ? reinterpret_cast<NativeInfo>(reinterpret_cast<void*>(GetProcAddress(kernel, "GetNativeSystemInfo")))
                         : nullptr;
    if (native) native(&info);
    else GetSystemInfo(&info);
    return info.wProcessorArchitecture != PROCESSOR_ARCHITECTURE_INTEL &&
           info.wProcessorArchitecture != PROCESSOR_ARCHITECTURE_UNKNOWN;
}

BOOL CUpdateDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (CMenu* menu = GetSystemMenu(FALSE)) {
        CString about;
        about.LoadString(IDS_UPDATE_ABOUT);
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, IDM_UPDATE_ABOUT, about);
    }

    // Everything installed lies in the installation's folder, never in a folder a user setting names.
    m_strProgramFolder = ReadInstallFolder().c_str();
    if (!m_strProgramFolder.IsEmpty()) g_skin.Init(1, MakePath(PATH_LOCAL, m_strProgramFolder, CQuarvSettings::ReadSkin()));
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    m_texts.FillBuiltinTexts();
    SetWindowText(m_texts.GetText(9000) + (IsWebMode() ? L" Download........" : L" Update........"));

    // Without an installation there is no skin either: the dark labels of the web modes.
    m_labelColor = IsWebMode() || m_strProgramFolder.IsEmpty() ? RGB(64, 64, 64) : g_skin.GetColor(4020);
    for (int i = 0; i < 4; ++i) {
        AttachDialogItem(m_labels[i], this, IDC_UPDATE_FILE_LABEL + i);
        m_labels[i].SetTransparent(true).SetTextColor(m_labelColor);
    }
    SetLabel(0, m_texts.GetText(BUILTIN_CHECKING));
    SetLabel(2, CString());
    AttachDialogItem(m_fileBar, this, IDC_UPDATE_FILE_BAR);
    AttachDialogItem(m_totalBar, this, IDC_UPDATE_TOTAL_BAR);
    AttachDialogItem(m_button, this, IDOK);
    m_button.SetWindowText(m_texts.GetText(9104));
    m_button.setType(CQuarvButton::TYPE_HOT);
    m_button.setTextColor(m_labelColor);
    m_button.setBGTransparent(true);

    wchar_t temp[MAX_PATH + 1] = L"";
    DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    m_strTempFolder = length > 0 && length <= MAX_PATH ? temp : L"";

    if (m_strProgramFolder.IsEmpty()) {
        // Nothing could be installed, and no lumbrel is known to start again.
        Fail(BUILTIN_NO_FOLDER, L"install.ProgramFolder is not set: nothing is installed or started");
        return FALSE;  // the focus is on the button
    }

    m_socket.reset(new CQuarvSocket(this));
    m_socket->SetReceiveTimeout(60000);
    int result = m_socket->Create();
    if (result >= 0) result = m_socket->ConnectUpdate();
    // An asynchronous connect reports WSAEWOULDBLOCK and ends with FD_CONNECT.
    if (result < 0 && result != -WSAEWOULDBLOCK) {
        CString line;
        line.Format(L"the update server cannot be reached (%d)", result);
        Fail(BUILTIN_NO_SERVER, line);
        return FALSE;
    }
    m_socket->SetStatus(SOCK_STATUS_CONNECTED);
    return TRUE;
}

void CUpdateDlg::OnSysCommand(UINT id, LPARAM) {
    if ((id & 0xFFF0) >= IDM_UPDATE_ABOUT && (id & 0xFFF0) <= 31) {
        CUpdateAboutDlg about;
        about.DoModal();
        return;
    }
    Default();
}

void CUpdateDlg::OnShowWindow(BOOL show, UINT) {
    Default();
    // A failure told before the first showing: the activation that follows would put the focus
    // into the log, so the button takes it once the window is up.
    if (show && m_outcome == OUTCOME_FAILED)
        PostMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_button.GetSafeHwnd()), TRUE);
}

HCURSOR CUpdateDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

BOOL CUpdateDlg::OnEraseBkgnd(CDC*) {
    Default();
    return FALSE;
}

void CUpdateDlg::OnLButtonDown(UINT, CPoint point) { m_moveWnd.Start(this, point); }
void CUpdateDlg::OnLButtonUp(UINT, CPoint) { m_moveWnd.End(); }
void CUpdateDlg::OnMouseMove(UINT, CPoint point) { m_moveWnd.Move(point); }

// ---- The update server ----------------------------------------------------------------------

LRESULT CUpdateDlg::OnSocketEvent(WPARAM, LPARAM event) {
    if (!m_socket || m_outcome != OUTCOME_RUNNING) return 0;
    const int error = WSAGETSELECTERROR(event);
    switch (WSAGETSELECTEVENT(event)) {
    case FD_CONNECT:
        if (error) {
            CString line;
            line.Format(L"the update server cannot be reached (%d)", error);
            Fail(BUILTIN_NO_SERVER, line);
        } else {
            m_socket->SetStatus(SOCK_STATUS_CONNECTED);
        }
        break;
    case FD_READ:
        // A read may leave whole lines held: take them all now.
        while (m_outcome == OUTCOME_RUNNING && !m_bAnswered) {
            int n = m_socket->Receive(&m_reply);
            if (n <= 0) break;
            OnReply(m_reply);
        }
        break;
    case FD_CLOSE:
        if (!m_bAnswered) {
            CString line;
            line.Format(L"the update server closed the connection before it answered (%d)", error);
            Fail(BUILTIN_NO_SERVER, line);
        }
        break;
    default:
        break;
    }
    return 0;
}

void CUpdateDlg::OnReply(CQuarvParse& reply) {
    if (!reply.IsCommand("connect")) return;
    if (reply.Check("status", L"ok")) {
        if (reply.IsKey("os") && !reply.Check("os", L"linux")) SetPathSeparator(L'\\', PATH_SERVER);
        AddStatus(L"1. 업그래이드 시작.\r\n");
        SendCheck();
    } else if (reply.Check("status", L"no")) {
        m_bAnswered = true;
        m_outcome = OUTCOME_NOTHING;
        Finish(0);
    } else if (reply.Check("status", L"start")) {
        m_bAnswered = true;
        OnStart(reply);
    }
}

void CUpdateDlg::SendCheck() {
    m_request.SetCommand("connect");
    m_request.SetSubCommand("check");
    m_request.SetString("option", L"client");
    m_request.SetString("type", L"A");
    m_request.SetFlag(m_nTestFlag ? 0x10000001 : 0x10000000);
    m_request.SetString("code", L"U");
    m_request.SetString("version", CQuarvSettings::ReadVersion());
    m_request.SetString("lang", CQuarvSettings::ReadLanguage());
    m_request.SetString("domain", CQuarvSettings::ReadSaveDomain());
    // The package is the one for this machine's processor.
    m_request.SetString("arch", IsNativeX64() ? L"x64" : L"x32");
    m_request.Build();
    int result = m_socket->Send(&m_request);
    if (result < 0) {
        CString line;
        line.Format(L"the update check cannot be sent (%d)", result);
        Fail(BUILTIN_NO_SERVER, line);
    }
}

void CUpdateDlg::OnStart(CQuarvParse& reply) {
    m_strVersion = reply.GetString("version");
    m_strDigest = reply.GetString("digest");
    const LONGLONG size = reply.GetInt64("size");
    // The bars follow the package's own size, the one the check will hold it to.
    InterlockedExchange64(&m_nFileSize, size);
    InterlockedExchange64(&m_nTotalSize, size);
    InterlockedExchange64(&m_nFileDone, 0);
    InterlockedExchange64(&m_nTotalDone, 0);
    SetBars();
    UpdateProgress();
    if (size <= 0 || m_strDigest.GetLength() != 64) {
        Fail(BUILTIN_REFUSED, L"the update server names no usable size and digest of the package");
        return;
    }

    const bool x64 = IsNativeX64();
    m_strWebPath.Format(L"/download/update.php?type=%s&dir=%s", x64 ? L"x64" : L"x32", m_nTestFlag ? L"test" : L"lumbrel");
    CString host = CQuarvSettings::ReadWebHost();
    m_strWebHost = host.Find(L"://") >= 0 ? host : L"http://" + host;

    // A folder that only this user can open: nobody can plant or swap the package in it.
    std::wstring folder;
    DWORD error = 0;
    if (!CreatePrivateFolder(folder, &error)) {
        CString line;
        line.Format(L"no private download folder can be made (%lu)", error);
        Fail(BUILTIN_NO_DOWNLOAD, line);
        return;
    }
    m_strFolder = folder.c_str();
    const wchar_t* name = x64 ? L"setup_lumbrelUx64.exe" : L"setup_lumbrelU.exe";
    m_strPackage = MakePath(PATH_LOCAL, m_strFolder, name);
    // What each bar stands for: the package, and the version it brings.
    SetLabel(0, name);
    SetLabel(2, m_texts.GetText(9000) + L" " + m_strVersion);
    OnQuarvCommand(MM_DOWNLOAD, MM_START);
    OnQuarvCommand(MM_PROGRESS, MM_START);
}

// ---- Commands -------------------------------------------------------------------------------

LRESULT CUpdateDlg::OnQuarvCommand(WPARAM code, LPARAM argument) {
    switch (code) {
    case MM_DOWNLOAD:
        if (argument == MM_START) return m_download.StartOnce();
        if (argument == MM_END) {
            m_fetch.Abort();
            m_download.AskEnd(MM_END);
        }
        // The download thread failed and logged why.
        if (argument == MM_ERROR) Fail(BUILTIN_NO_DOWNLOAD, L"the package was not downloaded whole");
        return 0;
    case MM_PROGRESS:
        if (argument == MM_START) return m_progress.StartOnce();
        if (argument == MM_END) m_progress.Join();
        else UpdateProgress();  // the progress thread's tick
        return 0;
    case MM_REFRESH:
        if (argument == MM_START) {
            m_button.EnableWindow(FALSE);
            m_button.SetWindowText(CQuarvSettings::ReadVersion());
            return m_wait.StartOnce();
        }
        if (argument == MM_END || argument == MM_ERROR) m_wait.AskEnd(static_cast<WPARAM>(argument));
        return 0;
    case MM_FORWARD:
        if (argument == 0) return Install();
        return 0;
    case MM_STATUSTEXT: {
        // A worker's line, allocated for this message.
        std::unique_ptr<CString> line(reinterpret_cast<CString*>(argument));
        if (line) AddStatus(*line);
        return 0;
    }
    case MM_END:
        Finish(argument);
        return 0;
    default:
        return 0;
    }
}

// ---- Status and progress --------------------------------------------------------------------

void CUpdateDlg::AddStatus(LPCWSTR line) {
    // The log writer ends the line itself.
    CString logged(line);
    logged.TrimRight();
    WriteLog(kLogLevel, L"[MESSAGE] Update..%s.", logged.GetString());
    m_strStatus += line;
    if (m_hWnd) UpdateData(FALSE);
}

void CUpdateDlg::PostStatus(LPCWSTR line) {
    auto* text = new CString(line);
    if (!m_hWnd || !::PostMessageW(m_hWnd, WM_QUARV_COMMAND, MM_STATUSTEXT, reinterpret_cast<LPARAM>(text))) delete text;
}

namespace {

// Bars take 32-bit ranges: a larger size is scaled down by a power of two.
int BarShift(LONGLONG size) {
    int shift = 0;
    while ((size >> shift) > 0x7FFFFFFF) ++shift;
    return shift;
}

CString BytesText(LONGLONG done, LONGLONG size) { return GetSizeText(done, 2) + L"/" + GetSizeText(size, 2); }

}

void CUpdateDlg::SetBars() {
    const LONGLONG file = InterlockedCompareExchange64(&m_nFileSize, 0, 0);
    const LONGLONG total = InterlockedCompareExchange64(&m_nTotalSize, 0, 0);
    m_fileBar.SetRange32(0, static_cast<int>(file >> BarShift(file)));
    m_totalBar.SetRange32(0, static_cast<int>(total >> BarShift(total)));
}

void CUpdateDlg::UpdateProgress() {
    const LONGLONG fileDone = InterlockedCompareExchange64(&m_nFileDone, 0, 0);
    const LONGLONG fileSize = InterlockedCompareExchange64(&m_nFileSize, 0, 0);
    const LONGLONG totalDone = InterlockedCompareExchange64(&m_nTotalDone, 0, 0);
    const LONGLONG totalSize = InterlockedCompareExchange64(&m_nTotalSize, 0, 0);
    m_fileBar.SetPos(static_cast<int>(fileDone >> BarShift(fileSize)));
    m_labels[1].SetText(BytesText(fileDone, fileSize));
    m_totalBar.SetPos(static_cast<int>(totalDone >> BarShift(totalSize)));
    m_labels[3].SetText(BytesText(totalDone, totalSize));
}

void CUpdateDlg::SetLabel(int index, const CString& text) {
    // A label without a text is no label: hidden until the bar has one.
    m_labels[index].SetText(text);
    m_labels[index].ShowWindow(text.IsEmpty() ? SW_HIDE : SW_SHOW);
}

// ---- The end --------------------------------------------------------------------------------

void CUpdateDlg::Fail(int textNumber, LPCWSTR logLine) {
    WriteLog(kLogLevel, L"[E] Update failed: %s.", logLine);
    if (m_outcome != OUTCOME_RUNNING) return;
    m_outcome = OUTCOME_FAILED;
    m_nFailureText = textNumber;
    Finish(MM_ERROR);
}

void CUpdateDlg::Finish(LPARAM) {
    if (m_bEnding) return;
    m_bEnding = true;
    m_progress.Join();
    m_fetch.Abort();
    m_download.Join();
    m_wait.Join();
    if (m_socket) m_socket->Close();
    if (m_outcome == OUTCOME_RUNNING) {
        // The wait thread's end: the package's exit code decides.
        const LONG code = InterlockedCompareExchange(&m_nSetupExit, 0, 0);
        if (code == 0) {
            InterlockedExchange64(&m_nFileDone, InterlockedCompareExchange64(&m_nFileSize, 0, 0));
            m_outcome = OUTCOME_INSTALLED;
            AddStatus(L"5. 파일 설치 완료.\r\n");
        } else {
            CString line;
            if (code == STILL_ACTIVE) line = L"the setup did not end";
            else line.Format(L"the setup ended with %ld; the installation is as it was", code);
            WriteLog(kLogLevel, L"[E] Update failed: %s.", line.GetString());
            m_outcome = OUTCOME_FAILED;
            m_nFailureText = BUILTIN_NOT_INSTALLED;
            // A setup killed half-way leaves its journal: what it swapped in goes back now, not
            // only at the next start of lumbrel (a web-page update starts none).
            if (code != STILL_ACTIVE) UndoSetup();
        }
    }
    UpdateProgress();
    m_button.EnableWindow(TRUE);
    m_button.SetWindowText(m_texts.GetText(9112));

    if (m_outcome == OUTCOME_FAILED) {
        // The window stays with the reason until the user closes it.
        ShowFailure();
        return;
    }
    EndUpdater(IDOK);
}

void CUpdateDlg::UndoSetup() {
    std::wstring log;
    const int undone = UndoLeftJournal(m_strProgramFolder.GetString(), &log);
    if (undone > 0) WriteLog(kLogLevel, L"[M] After the failed setup: %s.", log.c_str());
    else if (undone < 0) WriteLog(kLogLevel, L"[E] After the failed setup: %s.", log.c_str());
}

void CUpdateDlg::ShowFailure() {
    CString text = m_texts.GetText(m_nFailureText);
    AddStatus(text + L"\r\n");
    if (CWnd* log = GetDlgItem(IDC_UPDATE_STATUS)) {
        // The window grows over the status log.
        CRect logRect, client, window;
        log->GetWindowRect(&logRect);
        ScreenToClient(&logRect);
        GetClientRect(&client);
        GetWindowRect(&window);
        const int grow = logRect.bottom + (logRect.left - client.left) - client.Height();
        if (grow > 0)
            SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + grow, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        log->ShowWindow(SW_SHOW);
    }
    // The log is read, not typed in: the focus stays on the button that closes.
    GotoDlgCtrl(&m_button);
    // Last: the reason above the bars tells that the window is complete.
    SetLabel(0, text);
}

void CUpdateDlg::OnOK() { EndUpdater(IDOK); }

void CUpdateDlg::OnCancel() { EndUpdater(IDCANCEL); }

void CUpdateDlg::EndUpdater(int result) {
    if (m_outcome == OUTCOME_RUNNING) {
        WriteLog(kLogLevel, L"[M] Update stopped by the user.");
        m_outcome = OUTCOME_FAILED;
        // Gone at once for the user: a read that waits for the server may hold the join a moment.
        ShowWindow(SW_HIDE);
    }
    StopWork();
    // lumbrel comes back in its mode; it asks for no update when this one installed nothing.
    if (!IsWebMode() && !m_strProgramFolder.IsEmpty()) {
        if (m_setup && WaitForSingleObject(m_setup.Get(), 0) == WAIT_TIMEOUT) {
            WriteLog(kLogLevel, L"[E] The setup still runs: lumbrel is not started.");
        } else {
            if (m_outcome != OUTCOME_INSTALLED) CQuarvSettings::WriteUpdateFailed(true);
            StartLumbrel();
        }
    }
    EndDialog(result);
}

void CUpdateDlg::StopWork() {
    m_bEnding = true;
    m_fetch.Abort();
    m_download.Join();
    m_progress.Join();
    m_wait.Join();
    if (m_socket) {
        m_socket->Close();
        m_socket.reset();
    }
    m_check.Close();
    // Lines the workers posted before they ended.
    MSG msg;
    while (m_hWnd && ::PeekMessageW(&msg, m_hWnd, WM_QUARV_COMMAND, WM_QUARV_COMMAND, PM_REMOVE)) {
        if (msg.wParam == MM_STATUSTEXT) delete reinterpret_cast<CString*>(msg.lParam);
    }
    if (!m_strFolder.IsEmpty() && !(m_setup && WaitForSingleObject(m_setup.Get(), 0) == WAIT_TIMEOUT)) {
        if (!RemovePrivateFolder(m_strFolder.GetString()))
            WriteLog(kLogLevel, L"[E] The download folder %s cannot be removed.", m_strFolder.GetString());
        m_strFolder.Empty();
    }
}

void CUpdateDlg::StartLumbrel() {
    CString program = MakePath(PATH_LOCAL, m_strProgramFolder, L"lumbrel.exe");
    CString line = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program, line.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, m_strProgramFolder, &startup, &info)) {
        DWORD error = GetLastError();
        WriteLog(kLogLevel, L"[E] %s cannot be started (%lu).", program.GetString(), error);
        return;
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    WriteLog(kLogLevel, L"[M] Started %s.", program.GetString());
}
