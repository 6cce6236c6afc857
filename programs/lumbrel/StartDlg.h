#pragma once
// The start dialog: a borderless splash that asks the update server whether this version may run
// and where the main server is, and, when an update is due, fetches the updater, checks it and
// starts it. Its threads: the check (the update server's conversation) and the wait (30 seconds
// at most); both are joined before the dialog goes.
#include "frame/Frame.h"
#include "common/QuarvSocket.h"
#include "common/QuarvWait.h"
#include "ui/LabelCtrl.h"
#include "ui/Picture.h"
#include "ui/QuarvMoveWnd.h"

class CQuarvParse;

class CStartDlg : public CDialog {
public:
    enum : DWORD { WAIT_CHECK = 30000 };

    explicit CStartDlg(CWnd* parent = nullptr);
    ~CStartDlg() override;

    int GetUpdate() const { return m_bUpdate; }
    // Fetches the updater into a private folder, checks it against what the server announced and
    // starts it. When any step fails the reason is logged, the user told once, and the update flag
    // cleared: the program starts as it is. 0 always.
    int RunUpdater();
    BOOL PreTranslateMessage(MSG* msg) override;

    CPicture m_picture;
    CQuarvWait m_waitCheck;
    CQuarvMoveWnd m_moveWnd;
    CLabelCtrl m_label;
    HANDLE m_hThreadCheck;
    unsigned m_nThreadCheckID;
    HANDLE m_hThreadWait;
    unsigned m_nThreadWaitID;
    int m_bUpdate;
    int m_nUpdateText;

    // After a failed update the server's "start" is taken as "no", so the program starts.
    bool m_bSkipUpdate;
    // What the "start" answer announced of the updater: its size and SHA-256.
    long long m_nUpdateSize;
    CString m_strUpdateDigest;
    // The bound of the wait (tests shorten it).
    DWORD m_dwWaitCheck;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;
    virtual LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);

    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg LRESULT OnQuarvCommandMessage(WPARAM code, LPARAM argument);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    static unsigned __stdcall ThreadCheckUpdate(void* dialog);
    static unsigned __stdcall ThreadWait(void* dialog);
    // A thread's body, with nothing thrown past it.
    static unsigned RunThread(void* dialog, void (CStartDlg::*body)(), LPCWSTR name);
    void CheckUpdate();
    void Wait();
    // A "start" or "no" answer; true when the conversation is over.
    bool OnAnswer(CQuarvParse& reply);
    void FailUpdate(const CString& reason);
    void StopThreads();

    CQuarvSocket m_socket;
    CRITICAL_SECTION m_lock;  // the socket's creation against its close from the dialog
    volatile LONG m_nClosing;
};
