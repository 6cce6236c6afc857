#pragma once
// The application object of qvupdate: one updater at a time, one modal window.
#include "frame/Frame.h"

// Modes (the -t switch): 1 started by lumbrel, which it starts again at the end; 4 and 16 started
// from a web page ("Download" caption, dark labels, nothing started at the end).
#define UPDATE_MODE_PROGRAM 1
#define UPDATE_MODE_WEB 4
#define UPDATE_MODE_WEB_SERVICE 16

// The test flag (-m=test): the check asks for the test packages.
#define UPDATE_TEST_FLAG 0x10000000

class CUpdateApp : public CWinApp {
public:
    CUpdateApp();
    BOOL InitInstance() override;

    // Scans the arguments that begin with "-": the second character (lower case only) is the
    // option, the value begins at the fourth (the third separates, whatever it is).
    void ParseCommandLine(LPCWSTR commandLine);

    int m_nMode = UPDATE_MODE_PROGRAM;
    DWORD m_nTestFlag = 0;
};
