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

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace frame {
// The running program (the host's EXE when a library of ours lives in a foreign program).
FRAME_API HINSTANCE GetProgramInstance();
// The module that registered the window class: `first` when it has the class (or the class is
// global), else the first module of the chain that has it; `first` when none has.
FRAME_API HINSTANCE FindClassInstance(LPCWSTR className, HINSTANCE first);
}

// The instance of the module whose code asks: the program in an EXE, the library itself in a DLL,
// so that a control living in a host program finds its own classes and resources.
inline HINSTANCE AfxGetInstanceHandle() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }
FRAME_API HINSTANCE AfxGetResourceHandle();
FRAME_API void AfxSetResourceHandle(HINSTANCE resources);
// The first module of the chain that holds the resource; the resource handle when none does.
FRAME_API HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type);
