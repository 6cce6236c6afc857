#pragma once
// Per-thread state of the framework: window creation in progress, the message
// being handled (for Default) and the temporary wrappers of foreign handles.
#include "frame/Object.h"
#include <unordered_map>

class CWnd;

namespace frame {

struct TempEntry {
    CObject* object;
    void (*release)(CObject*);  // detaches the handle, then deletes the wrapper
};

struct ThreadState {
    CWnd* wndInit = nullptr;
    HHOOK cbtHook = nullptr;
    MSG lastSent{};
    std::unordered_map<HWND, CWnd*> tempWnds;
    // One map per wrapper class, so that a handle wrapped as one class is never handed out as another.
    std::unordered_map<const CRuntimeClass*, std::unordered_map<void*, TempEntry>> temps;
};

FRAME_API ThreadState* GetThreadState();
FRAME_API void FreeThreadState();
// Takes the thread-local slot of the state; called when the library attaches.
void ReserveThreadSlot();
FRAME_API void DeleteTempObjects();

// The temporary wrapper of a handle without a permanent object on this thread.
template <class T, class H>
T* FromHandleTemp(H handle) {
    if (!handle) return nullptr;
    auto& map = GetThreadState()->temps[T::GetThisClass()];
    auto it = map.find(reinterpret_cast<void*>(handle));
    if (it != map.end()) return static_cast<T*>(it->second.object);
    T* wrapper = new T;
    wrapper->Attach(handle);
    map[reinterpret_cast<void*>(handle)] = TempEntry{wrapper, [](CObject* o) {
        T* t = static_cast<T*>(o);
        t->Detach();
        delete t;
    }};
    return wrapper;
}

}
