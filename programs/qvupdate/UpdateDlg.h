#pragma once
// The updater's one window: it asks the update server once more, downloads the setup package
// that fits the processor into a private folder, checks it, runs it hidden, waits for its end and
// its marker, and at the end starts lumbrel again (mode 1). Two progress bars, a hidden status
// log that the window shows when the update cannot finish.
#include "frame/Frame.h"
#include "common/BuiltinText.h"
#include "common/PackageCheck.h"
#include "common/QuarvParse.h"
#include "common/QuarvSocket.h"
#include "common/QuarvThread.h"
#include "programs/shared/HttpFetch.h"
#include "ui/LabelCtrl.h"
#include "ui/QuarvButton.h"
#include "ui/QuarvMoveWnd.h"
#include <memory>

class CUpdateDlg;

// One of the window's three threads. The window steers it with the thread message
// WM_QUARV_COMMAND (MM_END or MM_ERROR) and joins it before anything it touches goes.
class CUpdateWorker : public CQuarvThread {
public:
    using Body = void (CUpdateDlg::*)(CUpdateWorker& worker);
    CUpdateWorker(CUpdateDlg& dialog, Body body, LPCWSTR name);
    ~CUpdateWorker() override;

    void Run() override;
    // Starts the thread unless it runs: 0, or -1802 when it cannot be created.
    int StartOnce();
    bool IsRunning() const { return InterlockedCompareExchange(const_cast<volatile LONG*>(&m_nRunning), 0, 0) != 0; }
    // Posts the code (MM_END or MM_ERROR) to the thread; the thread ends soon after.
    void AskEnd(WPARAM code);
    // Asks the thread to end and waits for it.
    void Join();

    // On the thread: waits up to the time for the window's MM_END or MM_ERROR (or a stop) and
    // tells whether it came. With an object, returns early when it is signalled too (*signalled).
    bool WaitForEnd(DWORD milliseconds, HANDLE object = nullptr, bool* signalled = nullptr);

private:
    CUpdateDlg& m_dialog;
    Body m_body;
    volatile LONG m_nRunning = 0;
    volatile LONG m_nEndAsked = 0;
};

class CUpdateDlg : public CDialog {
public:
    enum { IDD = 102 };

    // How the run ended.
    enum Outcome {
        OUTCOME_RUNNING = 0,
        OUTCOME_INSTALLED,  // the setup ended with 0
        OUTCOME_NOTHING,    // the server has nothing to install
        OUTCOME_FAILED,     // nothing or not everything installed; m_nFailureText says why
    };

    CUpdateDlg(int mode, DWORD testFlag, CWnd* parent = nullptr);
    ~CUpdateDlg() override;

    // Thread bodies (each runs on its CUpdateWorker).
    void ThreadDownload(CUpdateWorker& worker);
    void ThreadProgress(CUpdateWorker& worker);
    void ThreadWaitSetup(CUpdateWorker& worker);

    // True when this Windows runs on a 64-bit x64 processor, also for a 32-bit program.
    static bool IsNativeX64();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);
    afx_msg LRESULT OnSocketEvent(WPARAM socket, LPARAM event);
    DECLARE_MESSAGE_MAP()

private:
    bool IsWebMode() const { return m_nMode == 4 || m_nMode == 16; }
    void OnReply(CQuarvParse& reply);
    void SendCheck();
    void OnStart(CQuarvParse& reply);
    // MM_FORWARD: the downloaded package checked, started hidden, and handed to the wait thread.
    int Install();
    // A status line: logged and appended to the status log. Any thread may call it: a worker's
    // line travels to the window as MM_STATUSTEXT.
    void AddStatus(LPCWSTR line);
    void PostStatus(LPCWSTR line);
    void UpdateProgress();
    void SetLabel(int index, const CString& text);
    void SetBars();
    // Stops the download early: nothing installed, the text says why.
    void Fail(int textNumber, LPCWSTR logLine);
    void Finish(LPARAM argument);
    void ShowFailure();
    // Puts back what a failed setup left swapped in the installation folder.
    void UndoSetup();
    // Ends every thread and closes the socket; the private folder goes once no setup runs in it.
    void StopWork();
    void EndUpdater(int result);
    void StartLumbrel();

    int m_nMode;
    DWORD m_nTestFlag;
    HICON m_hIcon = nullptr;
    CBuiltinText m_texts;
    CQuarvButton m_button;
    CProgressCtrl m_fileBar;
    CProgressCtrl m_totalBar;
    CLabelCtrl m_labels[4];  // 1002 to 1005
    CString m_strStatus;
    CQuarvMoveWnd m_moveWnd;
    COLORREF m_labelColor = 0;

    std::unique_ptr<CQuarvSocket> m_socket;
    CQuarvParse m_reply;
    CQuarvParse m_request;
    CUpdateWorker m_download;
    CUpdateWorker m_progress;
    CUpdateWorker m_wait;

    // The bars' counters, written by the download thread and read by the window. 64-bit: the
    // package's announced size.
    volatile LONGLONG m_nFileDone = 0;
    volatile LONGLONG m_nFileSize = 0;
    volatile LONGLONG m_nTotalDone = 0;
    volatile LONGLONG m_nTotalSize = 0;

    CString m_strProgramFolder;  // "install.ProgramFolder": target, skin, lumbrel.exe
    CString m_strVersion;        // the announced version
    CString m_strDigest;         // the announced SHA-256
    CString m_strTempFolder;     // with its trailing separator: the setup's folder and marker
    CString m_strFolder;         // the private download folder
    CString m_strPackage;        // the package's full path in it
    CString m_strWebHost;        // scheme and host of the web server
    CString m_strWebPath;        // the package's path and query there
    CHttpFetch m_fetch;
    CPackageCheck m_check;
    CKernelHandle m_setup;       // the running package, handed to the wait thread
    volatile LONG m_nSetupExit = STILL_ACTIVE;  // the package's exit code once it ended

    Outcome m_outcome = OUTCOME_RUNNING;
    int m_nFailureText = 0;
    bool m_bAnswered = false;  // "no" or "start" came
    bool m_bEnding = false;
};
