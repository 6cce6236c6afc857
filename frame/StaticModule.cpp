// Compiled into a program that links the framework statically (qv_static_program): what the
// framework's DLL entry does for the programs that share it. A TLS callback sees every thread's
// end, so the thread state of a worker goes with its thread as it does with the DLL.
#include "frame/ThreadState.h"

namespace {

void NTAPI FrameThreadCallback(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_PROCESS_ATTACH) frame::ReserveThreadSlot();
    else if (reason == DLL_THREAD_DETACH) frame::FreeThreadState();
}

}

// The loader calls every pointer of the .CRT$XL? sections that the runtime's TLS directory spans.
extern "C" __attribute__((section(".CRT$XLF"), used)) const PIMAGE_TLS_CALLBACK g_frameThreadCallback =
    FrameThreadCallback;
