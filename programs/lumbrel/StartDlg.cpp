/*
 * Shows a topmost splash while one thread talks to the update server and another waits, with a
 * time limit, for that talk to end. The check thread stores the answer in the dialog's members and
 * then signals m_waitCheck; the wait thread turns the signal into a posted MM_END and a timeout
 * into MM_KEEPALIVE. The dialog's own thread acts on those messages: MM_END may run the updater
 * first, and both close the dialog. StopThreads has to join both threads before the window and the
 * members they use are gone.
 */
#include "programs/lumbrel/StartDlg.h"
#include "programs/lumbrel/resource.h"
#include "programs/shared/HttpFetch.h"
#include "programs/shared/WebServer.h"
#include "common/HostName.h"
#include "common/Log.h"
#include "common/PackageCheck.h"
#include "common/PathUtil.h"
#include "common/PrivateFolder.h"
#include "common/QuarvParse.h"
#include "common/QuarvSettings.h"
#include "common/QuarvText.h"
#include <process.h>

BEGIN_MESSAGE_MAP(CStartDlg, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommandMessage)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CStartDlg::CStartDlg(CWnd* parent)
    : CDialog(IDD_START, parent), m_waitCheck(1), m_hThreadCheck(nullptr), m_nThreadCheckID(0), m_hThreadWait(nullptr),
      m_nThreadWaitID(0), m_bUpdate(0), m_nUpdateText(0), m_bSkipUpdate(false), m_nUpdateSize(-1),
      m_dwWaitCheck(WAIT_CHECK), m_nClosing(0) {
    ::InitializeCriticalSection(&m_lock);
}

CStartDlg::~CStartDlg() {
    // After a normal close OnDestroy has already joined the threads; their handles are null then
    // and are passed over. The call must precede the deletion of m_lock, which StopThreads enters.
    StopThreads();
    ::DeleteCriticalSection(&m_lock);
}

void CStartDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_START_TEXT, m_label);
}

BOOL CStartDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_picture.Load(MakePath(PATH_LOCAL, CQuarvSettings::ReadProgramFolder(), CQuarvSettings::ReadSkin(), L"bg_start.gif"));
    if (CWnd* ok = GetDlgItem(IDOK)) ok->ShowWindow(SW_HIDE);
    // Centred on the whole desktop, not the work area.
    CRect desktop;
    CWnd::GetDesktopWindow()->GetWindowRect(&desktop);
    // On a desktop of 1920 by 1080 the top left corner comes to (1920 - 421) / 2 = 749 and (1080 -
    // 83) / 2 = 498.
    SetWindowPos(&CWnd::wndTopMost, (desktop.Width() - 421) / 2, (desktop.Height() - 83) / 2, 421, 83, SWP_SHOWWINDOW);
    // The text blinks between red and the picture's light face behind it.
    m_label.SetBkColor(RGB(242, 247, 255));
    m_label.SetTransparent(true);
    m_label.SetText(GetLangText(1190));
    m_label.SetTextColor(RGB(255, 0, 0));
    m_label.SetBlinkText(true);
    m_label.SetAlignment(CLabelCtrl::ALIGN_CENTER);

    // Armed before either thread runs, so that an end signal given early is not lost.
    m_waitCheck.Reset();
    m_hThreadCheck = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &ThreadCheckUpdate, this, 0, &m_nThreadCheckID));
    m_hThreadWait = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &ThreadWait, this, 0, &m_nThreadWaitID));
    // Without the wait thread nobody would post the closing command, so the dialog posts it to
    // itself and closes without an update. A check thread that fails to start needs no such step:
    // the wait then times out.
    if (!m_hThreadWait) PostMessage(WM_QUARV_COMMAND, MM_KEEPALIVE, 0);
    return TRUE;
}

void CStartDlg::OnOK() { CDialog::OnOK(); }

// Enter and Escape would reach the dialog as IDOK and IDCANCEL and close it before the check has
// ended, so both are dropped here.
BOOL CStartDlg::PreTranslateMessage(MSG* msg) {
    if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

BOOL CStartDlg::OnEraseBkgnd(CDC* dc) {
    Default();
    m_picture.Draw(dc);
    return TRUE;
}

void CStartDlg::OnLButtonDown(UINT, CPoint point) { m_moveWnd.Start(this, point); }
void CStartDlg::OnMouseMove(UINT, CPoint point) { m_moveWnd.Move(point); }
void CStartDlg::OnLButtonUp(UINT, CPoint) { m_moveWnd.End(); }

LRESULT CStartDlg::OnQuarvCommandMessage(WPARAM code, LPARAM argument) { return OnQuarvCommand(code, argument); }

LRESULT CStartDlg::OnQuarvCommand(WPARAM code, LPARAM) {
    switch (code) {
    // The updater runs by a direct call, not a posted one, so m_bUpdate already shows whether it
    // failed when OnOK closes the dialog.
    case MM_END:
        // The user is not asked: updates are always installed.
        if (m_bUpdate && CQuarvSettings().GetAutoUpdate()) OnQuarvCommand(MM_PROGRESS, 0);
        OnOK();
        break;
    case MM_KEEPALIVE: OnOK(); break;
    case MM_PROGRESS: RunUpdater(); break;
    default: break;
    }
    return 0;
}

void CStartDlg::OnDestroy() {
    StopThreads();
    CDialog::OnDestroy();
}

// The flag and the close share one hold of the lock that CheckUpdate takes to create the socket.
// Either the socket exists already and is closed here, or CheckUpdate enters later, sees the flag
// and creates none; otherwise a socket created after the close could hold up the join below.
void CStartDlg::StopThreads() {
    // The check may be blocked in a read of the update server: closing its socket ends it.
    ::EnterCriticalSection(&m_lock);
    ::InterlockedExchange(&m_nClosing, 1);
    m_socket.Close();
    ::LeaveCriticalSection(&m_lock);
    m_waitCheck.Notify();
    for (HANDLE* thread : {&m_hThreadCheck, &m_hThreadWait}) {
        if (!*thread) continue;
        ::WaitForSingleObject(*thread, INFINITE);
        ::CloseHandle(*thread);
        *thread = nullptr;
    }
}

unsigned CStartDlg::RunThread(void* dialog, void (CStartDlg::*body)(), LPCWSTR name) {
    // An exception leaving a thread's entry function would end the process. A check that stops
    // this way has not signalled m_waitCheck, so the dialog closes by the timeout.
    try {
        (static_cast<CStartDlg*>(dialog)->*body)();
    } catch (...) {
        WriteLog(LOG_LEVEL, L"[E] The update %s stopped on an exception.", name);
    }
    return 0;
}

unsigned __stdcall CStartDlg::ThreadCheckUpdate(void* dialog) { return RunThread(dialog, &CStartDlg::CheckUpdate, L"check"); }
unsigned __stdcall CStartDlg::ThreadWait(void* dialog) { return RunThread(dialog, &CStartDlg::Wait, L"wait"); }

// The message is posted because StopThreads, on the dialog's thread, waits for this thread without
// limit: a sent message could leave each waiting for the other.
void CStartDlg::Wait() {
    m_waitCheck.Wait(m_dwWaitCheck);
    // A dialog that is closing hears nothing more.
    if (::InterlockedCompareExchange(&m_nClosing, 0, 0)) return;
    ::PostMessageW(m_hWnd, WM_QUARV_COMMAND, m_waitCheck.IsTimeout() ? MM_KEEPALIVE : MM_END, 0);
}

void CStartDlg::CheckUpdate() {
    CQuarvParse reply, request;
    ::EnterCriticalSection(&m_lock);
    int created = ::InterlockedCompareExchange(&m_nClosing, 0, 0) ? SOCK_ERROR_CREATE : m_socket.Create();
    ::LeaveCriticalSection(&m_lock);
    // Without a connection the wait runs out and the program starts as it is.
    if (created < 0 || m_socket.ConnectUpdate() < 0) {
        m_socket.Close();
        return;
    }
    m_socket.SetStatus(SOCK_STATUS_CONNECTED);
    // The server's "ok" is answered with the version request, and the loop reads on for "start" or
    // "no". It also ends when Receive brings no further record.
    while (m_socket.Receive(&reply) > 0) {
        if (!reply.IsCommand("connect")) continue;
        if (reply.Check("status", L"ok")) {
            request.Reset();
            request.SetCommand("connect");
            request.SetSubCommand("check");
            request.SetString("option", L"client");
            request.SetString("version", CQuarvSettings::ReadVersion());
            request.SetString("domain", CQuarvSettings::ReadSaveDomain());
            request.SetString("code", L"U");
            request.SetString("lang", CQuarvSettings::ReadLanguage());
            request.SetString("owner", L"DlgStart");
            request.Build();
            m_socket.Send(&request);
        } else if ((reply.Check("status", L"start") || reply.Check("status", L"no")) && OnAnswer(reply)) {
            break;
        }
    }
    m_socket.Close();
    // Comes after OnAnswer has filled the members, so the dialog's thread finds them complete. A
    // conversation that broke off without an answer signals too; m_bUpdate is then still 0 and
    // MM_END just closes the dialog.
    m_waitCheck.Notify();
}

bool CStartDlg::OnAnswer(CQuarvParse& reply) {
    // Only a plain host becomes the main server, only a web address the advertisement.
    CString address = reply.GetString("address"), message = reply.GetString("message");
    if (IsPlainHostName(address)) CQuarvSettings::WriteServer(address);
    else WriteLog(LOG_LEVEL, L"[E] The update server's address is not a host name: the stored one is kept.");
    if (IsHttpAddress(message)) CQuarvSettings::WriteAdURL(message);
    else if (!message.IsEmpty()) WriteLog(LOG_LEVEL, L"[E] The update server's message is not a web address: ad.URL is kept.");

    bool start = reply.Check("status", L"start") != FALSE;
    // An answer without "size" leaves -1, the value the constructor set. The stored type is not
    // touched on this path; FailUpdate writes it if the updater then cannot be started.
    if (start && !m_bSkipUpdate) {
        m_nUpdateText = reply.GetInt("num");
        m_nUpdateSize = reply.IsKey("size") ? reply.GetInt64("size") : -1;
        m_strUpdateDigest = reply.GetString("digest");
        m_bUpdate = 1;
        WriteLog(LOG_LEVEL, L"Update Start..%d.", m_nUpdateText);
        return true;
    }
    if (start) WriteLog(LOG_LEVEL, L"[M] The last update failed: this start goes on without one.");
    CQuarvSettings::WriteType(L"lumbrel");
    return true;
}

void CStartDlg::FailUpdate(const CString& reason) {
    WriteLog(LOG_LEVEL, L"[E] The update is not installed: %s", reason.GetString());
    m_bUpdate = 0;
    CQuarvSettings::WriteType(L"lumbrel");
    MessageBox(GetLangText(1191), GetLangText(9000), MB_OK | MB_ICONWARNING);
}

int CStartDlg::RunUpdater() {
    std::wstring folder;
    DWORD error = 0;
    if (!CreatePrivateFolder(folder, &error)) {
        CString reason;
        reason.Format(L"no private folder for the updater, Error : %lu", error);
        FailUpdate(reason);
        return 0;
    }
    std::wstring target = folder + L"\\qvupdate.exe";
    CString path;
    path.Format(L"/download/update.php?type=%s&dir=%s", L"update", L"lumbrel");
    CHttpFetch fetch(GetWebServerAddress(), 80, path, target.c_str());
    int fetched = fetch.Download();
    CString reason;
    if (fetched < 0) {
        reason.Format(L"the download failed: %s", fetch.GetLogText().c_str());
    } else {
        // Held from its check until it runs: what was checked is what starts.
        CPackageCheck check;
        int result = check.Check(target.c_str(), m_nUpdateSize, m_strUpdateDigest);
        CKernelHandle process;
        if (result == PACKAGE_OK) result = check.Start(L"-t=1", folder.c_str(), SW_SHOWNORMAL, process);
        if (result == PACKAGE_OK) {
            WriteLog(LOG_LEVEL, L"[M] The updater runs: %s", check.GetLogText().c_str());
            return 0;
        }
        reason.Format(L"the updater did not pass its check: %s", check.GetLogText().c_str());
    }
    FailUpdate(reason);
    // The check object went out of scope with the block above, so it no longer holds the file.
    // After a successful start the folder stays, since the updater runs from it.
    RemovePrivateFolder(folder);
    return 0;
}
