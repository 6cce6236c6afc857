#pragma once
// Whether a process at the other end of a pipe is one of this installation's programs, run by
// the same user as this process.
#include "frame/String.h"
#include <vector>

// The folder of the module that holds this code (the program, or the library a host loaded),
// without a trailing separator; empty when it cannot be read.
CString GetModuleFolder();
// The full path of the process's program file; empty when it cannot be read.
CString GetProcessImagePath(HANDLE process);
// The TOKEN_USER of the process's token; false when it cannot be read.
bool GetProcessUser(HANDLE process, std::vector<BYTE>& tokenUser);
bool GetProcessUser(DWORD processId, std::vector<BYTE>& tokenUser);

// Libraries of this installation that run a pipe endpoint inside another program (a web
// browser hosting the embedded client); a null entry ends the list.
extern const wchar_t* const g_peerHostModules[];

// True when the process runs as this process's user and its program file lies in the folder of
// this module, or it has loaded one of the host libraries from that folder. Otherwise false,
// with the reason in why.
bool IsInstallationProcess(DWORD processId, CString* why, const wchar_t* const* hostModules = g_peerHostModules);
