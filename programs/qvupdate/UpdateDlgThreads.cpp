// The updater's threads (download, progress, setup wait) and the install between them.
#include "programs/qvupdate/UpdateDlg.h"
#include "common/InstallJournal.h"
#include "common/Log.h"

namespace {

const UINT kLogLevel = 0x100;

// How long the marker may outlive the start of the wait (the first two seconds included).
const DWORD kMarkerWaitMs = 60000;

}

// ---- Worker ---------------------------------------------------------------------------------

CUpdateWorker::CUpdateWorker(CUpdateDlg& dialog, Body body, LPCWSTR name) : m_dialog(dialog), m_body(body) {
    SetName(name);
}

CUpdateWorker::~CUpdateWorker() { Stop(); }

void CUpdateWorker::Run() {
    (m_dialog.*m_body)(*this);
    InterlockedExchange(&m_nRunning, 0);
}

int CUpdateWorker::StartOnce() {
    if (IsRunning()) return 0;
    // Joined before it starts again, so that the thread object is free.
    Stop();
    InterlockedExchange(&m_nEndAsked, 0);
    InterlockedExchange(&m_nRunning, 1);
    if (!Start()) {
        InterlockedExchange(&m_nRunning, 0);
        WriteLog(kLogLevel, L"[E] The thread %s cannot be created (%lu).", GetName(), GetLastError());
        return SOCK_ERROR_THREAD;
    }
    return 0;
}

void CUpdateWorker::AskEnd(WPARAM code) {
    // A thread without its queue yet sees the flag instead.
    InterlockedExchange(&m_nEndAsked, 1);
    if (GetThreadID()) PostThreadMessageW(GetThreadID(), WM_QUARV_COMMAND, code, 0);
}

void CUpdateWorker::Join() {
    AskEnd(MM_END);
    Stop();
}

bool CUpdateWorker::WaitForEnd(DWORD milliseconds, HANDLE object, bool* signalled) {
    if (signalled) *signalled = false;
    const DWORD begin = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT ||
                (msg.message == WM_QUARV_COMMAND && (msg.wParam == MM_END || msg.wParam == MM_ERROR)))
                InterlockedExchange(&m_nEndAsked, 1);
        }
        if (InterlockedCompareExchange(&m_nEndAsked, 0, 0) || IsStopping()) return true;
        const DWORD elapsed = GetTickCount() - begin;
        if (elapsed >= milliseconds) return false;
        HANDLE handles[2] = {GetStopEvent(), object};
        const DWORD count = object ? 2 : 1;
        DWORD result = MsgWaitForMultipleObjects(count, handles, FALSE, milliseconds - elapsed, QS_POSTMESSAGE);
        if (object && result == WAIT_OBJECT_0 + 1) {
            if (signalled) *signalled = true;
            return false;
        }
    }
}

// ---- Download -------------------------------------------------------------------------------

namespace {

struct DownloadCounters {
    volatile LONGLONG* file;
    volatile LONGLONG* total;
};

void CountBytes(long long bytes, long long, void* context) {
    auto* counters = static_cast<DownloadCounters*>(context);
    InterlockedExchange64(counters->file, bytes);
    InterlockedExchange64(counters->total, bytes);
}

}

void CUpdateDlg::ThreadDownload(CUpdateWorker&) {
    PostStatus(L"2. 파일 다운로드.\r\n");
    WriteLog(kLogLevel, L"[M] Downloading %s%s into %s.", m_strWebHost.GetString(), m_strWebPath.GetString(),
             m_strPackage.GetString());
    DownloadCounters counters{&m_nFileDone, &m_nTotalDone};
    m_fetch.SetProgress(&CountBytes, &counters);
    // A package may take long on a slow line; a server silent for 15 s is gone.
    m_fetch.SetTimeouts(30000, 15000, 1800000);
    // The web server's port is 80 for every program of the client.
    int result = m_fetch.Fetch(m_strWebHost, 80, m_strWebPath, m_strPackage);
    if (result < 0) {
        WriteLog(kLogLevel, L"[E] The package was not downloaded: %s.", m_fetch.GetLogText().c_str());
        // A stop asked by the window needs no answer.
        if (result != HTTP_FETCH_E_ABORTED) ::PostMessageW(m_hWnd, WM_QUARV_COMMAND, MM_DOWNLOAD, MM_ERROR);
        return;
    }
    WriteLog(kLogLevel, L"[M] Downloaded %d bytes.", result);
    PostStatus(L"3. 다운로드 완료\r\n");
    ::PostMessageW(m_hWnd, WM_QUARV_COMMAND, MM_FORWARD, 0);
}

// ---- Progress -------------------------------------------------------------------------------

void CUpdateDlg::ThreadProgress(CUpdateWorker& worker) {
    // The window redraws the bars from the counters ten times a second.
    while (!worker.WaitForEnd(100)) ::PostMessageW(m_hWnd, WM_QUARV_COMMAND, MM_PROGRESS, 0);
}

// ---- Install --------------------------------------------------------------------------------

int CUpdateDlg::Install() {
    WriteLog(kLogLevel, L"[MESSAGE] Execute Path = %s.", m_strPackage.GetString());
    SetLabel(0, m_texts.GetText(9909));
    // Held from here until the process exists: what was checked is what starts.
    int result = m_check.Check(m_strPackage, InterlockedCompareExchange64(&m_nFileSize, 0, 0), m_strDigest);
    if (result != PACKAGE_OK) {
        Fail(BUILTIN_REFUSED, CString(L"the package is refused: ") + m_check.GetLogText().c_str());
        return result;
    }
    // An install that was stopped half-way is undone before this one begins.
    std::wstring journal;
    int undone = UndoLeftJournal(m_strProgramFolder.GetString(), &journal);
    if (undone != 0) WriteLog(kLogLevel, L"[M] A left install: %s", journal.c_str());
    if (undone < 0) {
        m_check.Close();
        Fail(BUILTIN_NOT_INSTALLED, L"an earlier install that was stopped half-way cannot be undone");
        return undone;
    }
    CKernelHandle process;
    DWORD processId = 0;
    result = m_check.Start(nullptr, m_strTempFolder, SW_HIDE, process, &processId);
    std::wstring startLog = m_check.GetLogText();
    m_check.Close();
    if (result != PACKAGE_OK) {
        Fail(BUILTIN_NOT_INSTALLED, CString(L"the package cannot be started: ") + startLog.c_str());
        return result;
    }
    WriteLog(kLogLevel, L"[M] The setup runs (process %lu).", processId);
    m_setup = std::move(process);
    return static_cast<int>(OnQuarvCommand(MM_REFRESH, MM_START));
}

// ---- Setup wait -----------------------------------------------------------------------------

void CUpdateDlg::ThreadWaitSetup(CUpdateWorker& worker) {
    const DWORD begin = GetTickCount();
    const CString marker = m_strTempFolder + L"lumbrel.ca_";
    const HANDLE process = m_setup.Get();
    if (worker.WaitForEnd(2000)) return;
    bool ended = process == nullptr, warned = false;
    for (;;) {
        // The process's end is seen at once; the marker is looked at every 101 ms.
        if (worker.WaitForEnd(101, ended ? nullptr : process)) return;
        if (!ended && WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
            ended = true;
            DWORD code = 1;
            if (!GetExitCodeProcess(process, &code)) code = 1;
            InterlockedExchange(&m_nSetupExit, static_cast<LONG>(code));
            WriteLog(kLogLevel, L"[M] The setup ended with %lu.", code);
            // A failed setup removes its marker too, but its end is the answer.
            if (code != 0) {
                ::PostMessageW(m_hWnd, WM_QUARV_COMMAND, MM_END, MM_ERROR);
                return;
            }
        }
        const bool markerThere = GetFileAttributesW(marker) != INVALID_FILE_ATTRIBUTES;
        if (ended && !markerThere) {
            if (worker.WaitForEnd(500)) return;
            ::PostMessageW(m_hWnd, WM_QUARV_COMMAND, MM_END, 0);
            return;
        }
        if (GetTickCount() - begin >= kMarkerWaitMs) {
            // Files are never swapped under a running setup: its end is waited for, the marker not.
            if (ended) {
                WriteLog(kLogLevel, L"[E] The marker %s is still there after %lu s.", marker.GetString(), kMarkerWaitMs / 1000);
                if (worker.WaitForEnd(500)) return;
                ::PostMessageW(m_hWnd, WM_QUARV_COMMAND, MM_END, MM_ERROR);
                return;
            }
            if (!warned) WriteLog(kLogLevel, L"[E] The setup still runs after %lu s.", kMarkerWaitMs / 1000);
            warned = true;
        }
    }
}
