#pragma once
// The application object, its message loop and the program's entry.
#include "frame/Wnd.h"

class FRAME_API CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL OnIdle(LONG count);
    // Gets and handles one message; FALSE on WM_QUIT.
    virtual BOOL PumpMessage();

    HICON LoadIcon(UINT id) const;
    HICON LoadIcon(LPCTSTR name) const;
    HCURSOR LoadCursor(UINT id) const;
    HCURSOR LoadStandardCursor(LPCTSTR name) const { return ::LoadCursorW(nullptr, name); }
    HICON LoadStandardIcon(LPCTSTR name) const { return ::LoadIconW(nullptr, name); }

    HINSTANCE m_hInstance;
    LPCTSTR m_pszAppName;
    LPTSTR m_lpCmdLine;
    int m_nCmdShow;
    CWnd* m_pMainWnd;
    int m_nExitCode;
    DWORD m_nThreadID;

protected:
    MSG m_msgCur;
};

FRAME_API CWinApp* AfxGetApp();
FRAME_API CWnd* AfxGetMainWnd();
// Offers a message to the application's and the windows' PreTranslateMessage.
FRAME_API BOOL AfxPreTranslateMessage(MSG* msg);
// The body of the program's entry: InitInstance, then the message loop.
FRAME_API int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR cmdLine, int cmdShow);
