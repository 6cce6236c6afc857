#pragma once
// The application object of qvsmall: one instance, one modal main window.
#include "frame/Frame.h"

// Modes of the program (the /T= switch); the window always runs in mode 3.
#define SMALL_MODE_SMALL 3
#define SMALL_MODE_MAIL 12

class CSmallApp : public CWinApp {
public:
    CSmallApp();
    BOOL InitInstance() override;

    // Scans the switches "/x=value" or "-x=value" (the letter in either case).
    void ParseCommandLine(LPCWSTR commandLine);

    int m_nMode = 0;
    int m_nStarterType = 0;  // /P=: the peer type of the program that started this one
    int m_nUploadList = 0;   // /F=
    int m_nNumber = 0;       // /N=, /H= and /S= are kept and not used
    int m_nHandle = 0;
    int m_nSession = 0;
};

CSmallApp* GetSmallApp();
