// The module entry of qvcontrol.dll. The library joins the framework's module chain when it is
// loaded (its registration object runs before this entry), so that hosts find its templates,
// icons and runtime classes; the window classes it registered go when it is unloaded.
#include "frame/Frame.h"
#include "common/QuarvBase.h"

namespace {
bool IsInChain(HMODULE module) {
    HMODULE modules[64];
    int n = frame::GetModules(modules, 64);
    for (int i = 0; i < n && i < 64; ++i)
        if (modules[i] == module) return true;
    return false;
}
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        ::DisableThreadLibraryCalls(instance);
        return IsInChain(instance) ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
        ::UnregisterClassW(CLASS_LUMBREL_CONTROL, instance);
        ::UnregisterClassW(CLASS_LUMBREL_CONTROLX, instance);
        return TRUE;
    default: return TRUE;
    }
}
