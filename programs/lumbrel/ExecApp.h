#pragma once
// The application object of lumbrel: one pass decides whether this start is the running copy,
// whether an update must be installed first, and otherwise runs the main tray dialog.
#include "frame/Frame.h"
#include "programs/lumbrel/SingleInstance.h"

#define CLASS_LUMBREL_EXEC L"ClassNameLumbrelExec"

class CExecApp : public CWinApp {
public:
    enum { LOGIN_TEXT_SIZE = 128 };  // 127 characters and the terminator
    enum : DWORD { HAND_OVER_WAIT = 60000 };

    CExecApp();
    ~CExecApp() override;
    // Always FALSE: the program ends when its last dialog closes.
    BOOL InitInstance() override;

    // Fills the three buffers from the switches /h /u /p (or -h -u -p, the letter in either case)
    // of the command line; a value longer than 127 characters is cut.
    void ParseCommandLine(LPCWSTR commandLine);
    // Wipes the password once it has been handed on.
    void ClearPassword();

    // "ClassNameLumbrelExec": a copy of the system's dialog class under that name.
    static bool RegisterExecClass(HINSTANCE instance);
    // Reads and removes the mark of a failed update ("program.UpdateFailed" "Y"); true when set.
    static bool TakeUpdateFailedMark();

    WCHAR m_szDomain[LOGIN_TEXT_SIZE];
    WCHAR m_szUserID[LOGIN_TEXT_SIZE];
    WCHAR m_szPassword[LOGIN_TEXT_SIZE];

private:
    CSingleInstance m_instance;
};

CExecApp* GetExecApp();
