/*
 * Runs a GUI program around one application object, which registers itself in g_app when it is
 * constructed. AfxWinMain stores the entry's arguments in it, calls InitInstance and, if that
 * succeeds, Run, which alternates idle work with batches of messages until WM_QUIT. Each message
 * is offered to PreTranslateMessage before it is translated and dispatched. The exit code comes
 * from ExitInstance, or is -1 when there is no application object or an exception escapes.
 */
#include "frame/WinApp.h"
#include "frame/ThreadState.h"
#include "frame/Exception.h"
#include "frame/ModuleState.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(LPCTSTR appName)
    : m_hInstance(GetModuleHandleW(nullptr)), m_pszAppName(appName), m_lpCmdLine(nullptr), m_nCmdShow(SW_SHOWNORMAL),
      m_pMainWnd(nullptr), m_nExitCode(0), m_nThreadID(GetCurrentThreadId()), m_msgCur{} {
    g_app = this;
}

CWinApp::~CWinApp() {
    // A later application object may have taken the pointer over, so only the registered one
    // clears it.
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return m_nExitCode; }

BOOL CWinApp::OnIdle(LONG count) {
    // The first idle pass after a batch frees the temporary wrappers, so a pointer from FromHandle
    // must not be kept from one message to the next.
    if (count == 0) {
        CWnd::DeleteTempMap();
        frame::DeleteTempObjects();
    }
    return FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
    return CWnd::WalkPreTranslateTree(nullptr, msg);
}

BOOL CWinApp::PumpMessage() {
    if (!::GetMessageW(&m_msgCur, nullptr, 0, 0)) {
        m_nExitCode = static_cast<int>(m_msgCur.wParam);
        return FALSE;
    }
    if (!AfxPreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageW(&m_msgCur);
    }
    return TRUE;
}

int CWinApp::Run() {
    LONG idle = 0;
    for (;;) {
        MSG peek;
        // Idle passes count up from 0 while the queue stays empty and OnIdle returns TRUE.
        while (!::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idle++)) break;
        }
        // WaitMessage does not wake for input that an earlier peek has already seen, so it is
        // called only when the queue is still empty.
        if (!::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE)) ::WaitMessage();
        do {
            if (!PumpMessage()) return ExitInstance();
        } while (::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE));
        idle = 0;
    }
}

HICON CWinApp::LoadIcon(UINT id) const { return LoadIcon(MAKEINTRESOURCEW(id)); }

HICON CWinApp::LoadIcon(LPCTSTR name) const {
    return ::LoadIconW(AfxFindResourceHandle(name, RT_GROUP_ICON), name);
}

HCURSOR CWinApp::LoadCursor(UINT id) const {
    return ::LoadCursorW(AfxFindResourceHandle(MAKEINTRESOURCEW(id), RT_GROUP_CURSOR), MAKEINTRESOURCEW(id));
}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

BOOL AfxPreTranslateMessage(MSG* msg) {
    if (g_app) return g_app->PreTranslateMessage(msg);
    return CWnd::WalkPreTranslateTree(nullptr, msg);
}

int AfxWinMain(HINSTANCE instance, HINSTANCE, LPWSTR cmdLine, int cmdShow) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_USEREX_CLASSES | ICC_COOL_CLASSES |
                                              ICC_LINK_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&icc);
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    app->m_hInstance = instance;
    app->m_lpCmdLine = cmdLine;
    app->m_nCmdShow = cmdShow;
    app->m_nThreadID = GetCurrentThreadId();
    int code = 0;
    try {
        if (!app->InitInstance()) {
            if (app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd()) app->m_pMainWnd->DestroyWindow();
            code = app->ExitInstance();
        } else {
            code = app->Run();
        }
    } catch (...) {
        frame::ReportCurrentException(L"The program's message loop");
        code = -1;
    }
    return code;
}
