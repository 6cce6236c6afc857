#pragma once
// The stand-in for qvcontrol that the host's and lumbrel's tests load: the library's exports, a
// hidden main control that answers the status question with a state the test sets, and three
// views that paint their names. Everything the host asks of it goes, one line each, to the file
// that the environment variable below names (UTF-8), so that tests in other processes read it too.
#include <windows.h>

#define FAKE_CONTROL_REPORT L"QV_FAKE_CONTROL_REPORT"

// Sent to the stand-in main control: wParam becomes the status word it answers.
#define WM_FAKE_SET_STATE (WM_APP + 0x51)
