/*
 * Keeps one ThreadState per thread behind a single TLS index and tears it down again.
 * GetThreadState creates the state on first use; the cleanup functions read the slot directly, so
 * they do not create a state just to empty it.
 */
#include "frame/ThreadState.h"
#include "frame/Wnd.h"

namespace {
DWORD g_tls = TLS_OUT_OF_INDEXES;

DWORD Slot() {
    // Allocated when the DLL attaches; this is only the fallback for early callers.
    if (g_tls == TLS_OUT_OF_INDEXES) g_tls = TlsAlloc();
    return g_tls;
}
}

namespace frame {

ThreadState* GetThreadState() {
    auto* ts = static_cast<ThreadState*>(TlsGetValue(Slot()));
    if (!ts) {
        ts = new ThreadState;
        TlsSetValue(Slot(), ts);
    }
    return ts;
}

void DeleteTempObjects() {
    auto* ts = static_cast<ThreadState*>(TlsGetValue(Slot()));
    if (!ts) return;
    // The maps are moved out first, so that a release which reaches the thread's temps again
    // cannot disturb the loop.
    auto maps = std::move(ts->temps);
    ts->temps.clear();
    for (auto& map : maps)
        for (auto& e : map.second) e.second.release(e.second.object);
}

void FreeThreadState() {
    auto* ts = static_cast<ThreadState*>(TlsGetValue(Slot()));
    if (!ts) return;
    CWnd::DeleteTempMap();
    // Has to run before the slot is cleared, because it finds the state through the slot.
    DeleteTempObjects();
    if (ts->cbtHook) UnhookWindowsHookEx(ts->cbtHook);
    TlsSetValue(Slot(), nullptr);
    delete ts;
}

void ReserveThreadSlot() { Slot(); }

bool IsNullThis(const void* self) { return self == nullptr; }

}
