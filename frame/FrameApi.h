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

// FRAME_STATIC: the framework linked into the program itself (frame_static), for a program that
// must run alone from any folder.
#if defined(FRAME_STATIC)
#define FRAME_API
#elif defined(FRAME_BUILD)
#define FRAME_API __declspec(dllexport)
#else
#define FRAME_API __declspec(dllimport)
#endif

namespace frame {
// For the members that callers use through a possibly null pointer (pParent->GetSafeHwnd()): the
// compiler may drop a plain `this == nullptr` test, but not one behind a call it cannot see into.
FRAME_API bool IsNullThis(const void* self);
}
