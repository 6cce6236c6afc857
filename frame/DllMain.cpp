// The framework library's entry: the per-thread state goes with its thread.
#include "frame/ThreadState.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        frame::ReserveThreadSlot();
        break;
    case DLL_THREAD_DETACH:
        frame::FreeThreadState();
        break;
    case DLL_PROCESS_DETACH:
        // At process exit other threads are gone and their state with them; free only our own.
        if (!reserved) frame::FreeThreadState();
        break;
    default:
        break;
    }
    return TRUE;
}
