#pragma once
// The system's and the module's versions, running a program to its end, and showing a web page.
#include "frame/Wnd.h"
#include <vector>

class CHtmlView;

// Registers the system's dialog class again under the name, for the module: the class of a
// program's main dialog, by which the other programs find it. True also when it is registered.
bool RegisterDialogClass(HINSTANCE instance, LPCWSTR className);
// The arguments of a command line split by the shell's rules, the program's own path first.
std::vector<CString> SplitCommandLine(LPCWSTR commandLine);
// The major version number the system reports.
int GetOSMajorVersion();
// A text of the version resource of the module (this code's own module when none is given),
// looked up under its first translation, with ',' turned into '.' and blanks dropped
// ("1, 0, 0, 1" gives "1.0.0.1"); empty when there is no such resource or value.
CString GetVersionText(LPCWSTR name, HMODULE module = nullptr);
// Starts the file through the shell (verb, parameters and folder), hidden, and waits until the
// started process has ended; 1 whether or not it could be started.
int RunAndWait(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder);
// With a parent: a visible HTML view filling the parent's client area (child id 1), sent to the
// address; the view deletes itself when its window is destroyed, so the parent's destruction frees
// it. Null when it cannot be created. Without a parent: the address opens in a new Internet Explorer
// window (target frame "_top" when none is given) and the result is null.
CHtmlView* OpenURL(CWnd* parent, LPCWSTR address, LPCWSTR targetFrame);
