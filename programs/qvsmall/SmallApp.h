#pragma once
// The application object of qvsmall: one instance, one modal main window.
#include "frame/Frame.h"

// Modes of the program (the /T= switch); the window always runs in mode 3.
#define SMALL_MODE_SMALL 3
#define SMALL_MODE_MAIL 12

class CSmallApp : public CWinApp {
public:
    CSmallApp();
    ~CSmallApp() override;
    BOOL InitInstance() override;

    // Scans the switches "/x=value" or "-x=value" (the letter in either case).
    void ParseCommandLine(LPCWSTR commandLine);

    int m_nMode = 0;
    int m_nStarterType = 0;  // /P=: the peer type of the program that started this one
    int m_nUploadList = 0;   // /F=: read the upload list at start
    CString m_strUploadList; // the upload list's path, fixed by /F=
    int m_nNumber = 0;       // /N=, /H= and /S= are kept and not used
    int m_nHandle = 0;
    int m_nSession = 0;

private:
    // One qvsmall per user: held from before the window lookup to the end.
    HANDLE m_hMutex = nullptr;
};

CSmallApp* GetSmallApp();

// The name of the mutex that one running qvsmall of this user holds.
CString SmallMutexName();
