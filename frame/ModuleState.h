#pragma once
// The module chain: every EXE and DLL built on the framework, searched in order
// for resources (dialog templates, menus, bitmaps, icons, strings).
#include "frame/FrameApi.h"

namespace frame {
// One process-wide lock for the framework's shared tables (classes, modules, windows).
class FRAME_API GlobalLock {
public:
    GlobalLock();
    ~GlobalLock();
    GlobalLock(const GlobalLock&) = delete;
    GlobalLock& operator=(const GlobalLock&) = delete;
};

FRAME_API void RegisterModule(HMODULE module);
FRAME_API void UnregisterModule(HMODULE module);
// The registered modules in chain order; returns the count, fills up to max.
FRAME_API int GetModules(HMODULE* out, int max);
}

FRAME_API HINSTANCE AfxGetInstanceHandle();
FRAME_API HINSTANCE AfxGetResourceHandle();
FRAME_API void AfxSetResourceHandle(HINSTANCE resources);
// The first module of the chain that holds the resource; the resource handle when none does.
FRAME_API HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type);
