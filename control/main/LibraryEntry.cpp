#include "control/main/LibraryEntry.h"
#include "control/main/LumbrelMain.h"
#include "control/explorer/ViewDisk.h"
#include "control/main/ViewLogin.h"
#include "control/main/ViewUserInsert.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

const UINT kMainControlId = 12;
CLumbrelMain* g_lumbrelObject = nullptr;

// The module joined the framework's chain when it was loaded; joining again adds no entry, so
// the library's resources and classes are found from whichever host calls in.
void JoinModuleChain() { frame::RegisterModule(reinterpret_cast<HMODULE>(&__ImageBase)); }

CLumbrelMain* MakeMain(CWnd* host, int appType, LPCWSTR domain, LPCWSTR id, LPCWSTR password, DWORD style,
                       const CRect& rect) {
    JoinModuleChain();
    CLumbrelMain* main = new CLumbrelMain(host, appType);
    g_lumbrelObject = main;
    if (domain && id && password) main->SetUser(domain, id, password);
    // The object deletes itself when its window cannot be made, as when the window goes.
    if (!main->Create(nullptr, nullptr, style, rect, host, kMainControlId)) return nullptr;
    return main;
}

int HandOut(CRuntimeClass** cls, CRuntimeClass* view) {
    JoinModuleChain();
    if (cls) *cls = view;
    return 0;
}

}

extern "C" {

CLumbrelMain* GetLumbrel2(CWnd* host, int appType, LPCWSTR domain, LPCWSTR id, LPCWSTR password) {
    return MakeMain(host, appType, domain, id, password, WS_CHILD, CRect(0, 0, 10, 10));
}

CLumbrelMain* GetLumbrel(CWnd* host, int appType) {
    return MakeMain(host, appType, nullptr, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100));
}

// The explorer view is found by its class name, so that a host gets it once the library has it.
int InitDisk(CRuntimeClass** cls) { return HandOut(cls, RUNTIME_CLASS(CViewDisk)); }
int InitLogin(CRuntimeClass** cls) { return HandOut(cls, RUNTIME_CLASS(CViewLogin)); }
int InitInsert(CRuntimeClass** cls) { return HandOut(cls, RUNTIME_CLASS(CViewUserInsert)); }

}

STDAPI DllRegisterServer() { return S_OK; }
STDAPI DllUnregisterServer() { return S_OK; }

CLumbrelMain* GetLumbrelObject() { return g_lumbrelObject; }

void ForgetLumbrelObject(CLumbrelMain* main) {
    if (g_lumbrelObject == main) g_lumbrelObject = nullptr;
}
