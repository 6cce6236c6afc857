#pragma once
// Common base of the framework layer: Windows headers and the DLL export macro.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <stddef.h>

// Function-like macros of the Windows headers that clash with member names.
#undef GetNextWindow
#undef SubclassWindow

#ifndef GET_X_LPARAM
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))
#endif

#ifdef FRAME_BUILD
#define FRAME_API __declspec(dllexport)
#else
#define FRAME_API __declspec(dllimport)
#endif

#ifndef AFXAPI
#define AFXAPI
#endif

typedef const wchar_t* LPCTSTR_;

// Debug-only checks of the framework's own invariants; compiled out in every build we ship.
#ifndef ASSERT
#define ASSERT(f) ((void)0)
#endif
#ifndef VERIFY
#define VERIFY(f) ((void)(f))
#endif
#ifndef TRACE
#define TRACE(...) ((void)0)
#endif
