#pragma once
// The one entry point of every message box, so a test can answer boxes without a person.
#include "frame/FrameApi.h"

namespace frame {
// Answers a box instead of showing it; returns the button id (IDOK, IDYES, ...).
typedef int (*MessageBoxHook)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, void* context);
// Installs a hook (null removes it); the previous hook and context are returned through the pointers.
FRAME_API void SetMessageBoxHook(MessageBoxHook hook, void* context, MessageBoxHook* previous = nullptr,
                                 void** previousContext = nullptr);
FRAME_API int ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
}

FRAME_API int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);
FRAME_API int AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = 0);
