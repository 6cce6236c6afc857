/*
 * Keeps the process-wide module list and the current resource handle, both under one critical
 * section. RegisterModule and UnregisterModule maintain the list; the class and resource searches
 * copy it with GetModules and query Windows after the lock is released. Each search tries a
 * preferred module first and returns it again when nothing matches.
 */
#include "frame/ModuleState.h"
#include <vector>
#include <algorithm>

namespace {
// Initialised where it lives (a critical section must never be copied), and never deleted: modules
// that unload after the framework's statics are gone still take it.
struct FrameLock {
    CRITICAL_SECTION cs;
    FrameLock() { InitializeCriticalSection(&cs); }
    FrameLock(const FrameLock&) = delete;
    FrameLock& operator=(const FrameLock&) = delete;
};

CRITICAL_SECTION& Lock() {
    // Created on first use, so static constructors in other files can take the lock whatever the
    // order of initialisation.
    static FrameLock* lock = new FrameLock;
    return lock->cs;
}

std::vector<HMODULE>& Modules() {
    static std::vector<HMODULE> modules;
    return modules;
}

HINSTANCE g_resources = nullptr;

// Follows e_lfanew from the image base to the PE header, whose DLL flag is clear in a program.
bool IsExe(HMODULE m) {
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(m);
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const BYTE*>(m) + dos->e_lfanew);
    return (nt->FileHeader.Characteristics & IMAGE_FILE_DLL) == 0;
}
}

namespace frame {

GlobalLock::GlobalLock() { EnterCriticalSection(&Lock()); }
GlobalLock::~GlobalLock() { LeaveCriticalSection(&Lock()); }

void RegisterModule(HMODULE module) {
    GlobalLock lock;
    auto& m = Modules();
    if (std::find(m.begin(), m.end(), module) != m.end()) return;
    // The program comes first, then the libraries in load order.
    if (IsExe(module)) m.insert(m.begin(), module);
    else m.push_back(module);
}

void UnregisterModule(HMODULE module) {
    GlobalLock lock;
    auto& m = Modules();
    m.erase(std::remove(m.begin(), m.end(), module), m.end());
    // A handle to a module that is going away must not be used for later lookups.
    if (g_resources == module) g_resources = nullptr;
}

int GetModules(HMODULE* out, int max) {
    GlobalLock lock;
    auto& m = Modules();
    int n = static_cast<int>(m.size());
    for (int i = 0; i < n && i < max; ++i) out[i] = m[static_cast<size_t>(i)];
    // The full count is returned even when it exceeds max, so callers bound their loops by both.
    return n;
}

}

namespace frame {

HINSTANCE GetProgramInstance() { return GetModuleHandleW(nullptr); }

HINSTANCE FindClassInstance(LPCWSTR className, HINSTANCE first) {
    WNDCLASSW wc;
    if (!className || ::GetClassInfoW(first, className, &wc)) return first;
    HMODULE modules[64];
    int n = GetModules(modules, 64);
    for (int i = 0; i < n && i < 64; ++i)
        if (modules[i] != first && ::GetClassInfoW(modules[i], className, &wc)) return modules[i];
    return first;
}

}

HINSTANCE AfxGetResourceHandle() {
    frame::GlobalLock lock;
    // Until a handle is set, or after its module has gone, the program's own resources are used.
    return g_resources ? g_resources : GetModuleHandleW(nullptr);
}

void AfxSetResourceHandle(HINSTANCE resources) {
    frame::GlobalLock lock;
    g_resources = resources;
}

HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type) {
    HINSTANCE first = AfxGetResourceHandle();
    // The resource handle takes priority over chain order, so setting it lets one module's
    // resources override the others.
    if (FindResourceW(first, name, type)) return first;
    HMODULE modules[64];
    int n = frame::GetModules(modules, 64);
    for (int i = 0; i < n && i < 64; ++i)
        if (modules[i] != first && FindResourceW(modules[i], name, type)) return modules[i];
    return first;
}
