#pragma once
// The object through which a program uses qvcontrol: it loads the library from the folder of the
// module that runs this code, binds the exports by name, creates the main control and the three
// views as children of the host window, hands the windows back to the library, lays the host out
// for the view shown, asks the main control for its state and posts it commands.
// lumbrel's main dialog uses it with application type 1 or 5, the web control with 4 or 16.
#include "frame/Frame.h"

// The exports of qvcontrol (C linkage, the platform's C calling convention).
typedef CWnd*(__cdecl* QV_GETLUMBREL2)(CWnd* host, int appType, LPCWSTR domain, LPCWSTR userId, LPCWSTR password);
typedef int(__cdecl* QV_INITVIEW)(CRuntimeClass** viewClass);
typedef int(__cdecl* QV_SETCONFIG)(int slot, CWnd* wnd);

// Layouts of ShowView.
#define HOST_LAYOUT_EXPLORER 2
#define HOST_LAYOUT_INSERT 3
#define HOST_LAYOUT_LOGIN 4

// Targets of PostCommand.
#define HOST_TARGET_MAIN 1
#define HOST_TARGET_DISK 2
#define HOST_TARGET_LOGIN 4

// Status bits of the main connection that the host tests.
#define HOST_STATE_ACTIVE 0x62    // logged in, or a transfer running
#define HOST_STATE_TRANSFER 0x60  // a transfer running

class CControlHost {
public:
    CControlHost(CWnd* host, int appType);
    // Frees the library; its windows must be gone by then (they are children of the host window).
    virtual ~CControlHost();
    CControlHost(const CControlHost&) = delete;
    CControlHost& operator=(const CControlHost&) = delete;

    // Loads the library by its full path in this module's folder, after undoing what an
    // interrupted install left there. The setting "system.ProgramFolder" is not used.
    BOOL Load();
    // Load, then the main control, the three views and SetConfig, in that order; 0 when the
    // library cannot be loaded (nothing else is done), else 1, also when an export is missing.
    int LoadAll();
    int LoadAll(LPCWSTR domain, LPCWSTR userId, LPCWSTR password);
    int CreateMain(LPCWSTR domain, LPCWSTR userId, LPCWSTR password);
    CWnd* CreateView(LPCSTR exportName);
    int CreateDiskView();
    int CreateLoginView();
    int CreateInsertView();
    int SetConfig();

    // 1 for layouts 2, 3 and 4; 0 for any other (only the layout is remembered then).
    int ShowView(int layout);
    void ResizeView(int left, int top, int right, int bottom);
    // The main control's status word (sent MM_STATUS); the last answer when it is missing.
    int GetState();
    // Ends the main control (sent MM_END) and, in types 1 and 5, destroys the host window; 1 when
    // there is no main control.
    int Close();
    int PostCommand(int target, UINT code, LPARAM argument);

    // The tray menu's commands.
    void OnOpen();
    void ShowAbout();
    void OnLogin();
    void ShowTransfer();

    // The windows while they live (null before they exist and after they are gone).
    CWnd* GetMain() const { return Main(); }
    CWnd* GetDiskView() const { return DiskView(); }
    CWnd* GetLoginView() const { return LoginView(); }
    CWnd* GetInsertView() const { return InsertView(); }

    // Whether the library and every export were there; else what was missing, for the message.
    bool IsComplete() const { return m_hModule && m_strMissing.IsEmpty(); }
    // The library's full path; the name of the first export that was missing (empty when none);
    // the system's error number of the failed load or lookup.
    const CString& GetLibraryPath() const { return m_strLibrary; }
    const CString& GetMissingExport() const { return m_strMissing; }
    DWORD GetLoadError() const { return m_dwLoadError; }
    // Another file name in the same folder (the tests' stand-in library); a name with a folder in
    // it is refused.
    bool SetLibraryName(LPCWSTR name);

    int m_nState;
    int m_nLayout;
    int m_nAppType;
    HMODULE m_hModule;
    CWnd* m_pMain;
    CWnd* m_pInsertView;
    CWnd* m_pLoginView;
    CWnd* m_pDiskView;
    CWnd* m_pHost;

protected:
    // The desktop without the task bar.
    virtual CRect GetWorkArea() const;
    // The folder the library is loaded from: the folder of the module that runs this code.
    virtual CString GetLibraryFolder() const;

private:
    FARPROC FindProc(LPCSTR name);
    int CreateShownView(LPCSTR exportName, CWnd*& view, HWND& handle);
    // The export as its own type; the plain function type in between is the one a cast may take.
    template <class Function>
    Function FindExport(LPCSTR name) {
        return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(FindProc(name)));
    }
    bool IsEmbedded() const { return m_nAppType == 4 || m_nAppType == 16; }
    // The library's windows may free their objects when they are destroyed: a pointer is used only
    // while the window it was created with still belongs to it.
    static CWnd* Alive(CWnd* wnd, HWND handle);
    CWnd* Main() const { return Alive(m_pMain, m_hMainWnd); }
    CWnd* DiskView() const { return Alive(m_pDiskView, m_hDiskWnd); }
    CWnd* LoginView() const { return Alive(m_pLoginView, m_hLoginWnd); }
    CWnd* InsertView() const { return Alive(m_pInsertView, m_hInsertWnd); }
    static void ShowOnTop(CWnd* view);
    static void Hide(CWnd* view);

    CString m_strLibraryName;
    CString m_strLibrary;
    CString m_strMissing;
    DWORD m_dwLoadError;
    HWND m_hMainWnd = nullptr;
    HWND m_hDiskWnd = nullptr;
    HWND m_hLoginWnd = nullptr;
    HWND m_hInsertWnd = nullptr;
};
