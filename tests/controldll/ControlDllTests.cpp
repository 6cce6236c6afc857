// qvcontrol.dll loaded by name from the program folder, its exports bound by name, the main
// control and the views made through them in a host window, and a login by typing and clicking
// up to the explorer layout.
#include "tests/support/server/ServerStand.h"
#include "common/CommandCodes.h"
#include "common/QuarvSettings.h"
#include <string>
#include <vector>

namespace {

// Control numbers of the login view, as the host sees them.
const int kDomainEdit = 8000;
const int kIdEdit = 222;
const int kPasswordEdit = 223;

// These three types stand in for the library's declarations. The compiler can't check a pointer
// cast from GetProcAddress, so a changed parameter, return type or calling convention of an export
// has to be changed here by hand.
typedef CWnd* (*GetLumbrel2Proc)(CWnd*, int, LPCWSTR, LPCWSTR, LPCWSTR);
typedef int (*InitViewProc)(CRuntimeClass**);
typedef int (*SetConfigProc)(int, CWnd*);

// Cuts the running module's path before its last backslash, so C:\bin\tests.exe gives C:\bin. The
// result has no trailing backslash, and callers add one before the file name.
std::wstring ProgramFolder() {
    wchar_t module[MAX_PATH] = {0};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring folder(module);
    return folder.substr(0, folder.rfind(L'\\'));
}

// The host window: the parent of the library's windows; it shows the layout it is asked for.
class CHost : public CWnd {
public:
    CHost() {
        REQUIRE(CreateEx(0, nullptr, L"Lumbrel", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_VISIBLE,
                         50, 50, 336, 428, nullptr, nullptr));
    }
    // Records the argument of each MM_SHOW in order of arrival, which is how the login test learns
    // the layout reached. Layout 2 also hides the login view. Every code gets the answer 0.
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument) {
        if (code == MM_SHOW) layouts.push_back(static_cast<int>(argument));
        if (code == MM_SHOW && argument == 2 && login) login->ShowWindow(SW_HIDE);
        return 0;
    }
    std::vector<int> layouts;
    // Null until the test has made the views; a request for layout 2 before then is recorded but
    // hides nothing.
    CWnd* login = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHost, CWnd)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
END_MESSAGE_MAP()

void Type(CWnd* parent, int id, const wchar_t* text) {
    HWND control = ::GetDlgItem(parent->GetSafeHwnd(), id);
    REQUIRE_MESSAGE(control, "no control " << id);
    qvtest::TypeText(control, text);
}

}

TEST_CASE("The library's exports are found by their plain names") {
    HMODULE library = ::LoadLibraryW((ProgramFolder() + L"\\qvcontrol.dll").c_str());
    REQUIRE(library);
    const char* names[] = {"GetLumbrel2",  "GetLumbrel",        "InitDisk",          "InitLogin",      "InitInsert",
                           "SetConfig",    "DllRegisterServer", "DllUnregisterServer", "SetMainControl", "GetMainControl",
                           "SetViewDisk",  "GetViewDisk",       "SetViewUserInsert", "GetViewUserInsert", "SetViewLogin",
                           "GetViewLogin", "SetActiveForm",     "GetActiveForm",     "SetHostWnd",     "GetHostWnd",
                           "SetTransferDlg", "GetTransferDlg",  "SetAppType",        "GetAppType",     "SetMainSocket",
                           "GetMainSocket", "SetTransferSocket", "GetTransferSocket"};
    auto exported = [library](const char* name) { return ::GetProcAddress(library, name) != nullptr; };
    for (const char* name : names) CHECK_MESSAGE(exported(name), name);
    // A C export under the 32-bit __cdecl convention may carry a leading underscore, and a host
    // binding by plain name would miss it.
    CHECK_FALSE(exported("_GetLumbrel2"));
    // The library is in the framework's module chain once, whatever is called.
    CHECK(qvtest::ModuleChainCount(library) == 1);
    auto initLogin = reinterpret_cast<InitViewProc>(reinterpret_cast<void*>(::GetProcAddress(library, "InitLogin")));
    CRuntimeClass* cls = nullptr;
    CHECK(initLogin(&cls) == 0);
    REQUIRE(cls);
    CHECK(std::string(cls->m_lpszClassName) == "CViewLogin");
    // Counted again because a call into an export must not link the module into the chain a second
    // time.
    CHECK(qvtest::ModuleChainCount(library) == 1);
    auto getTransferSocket = reinterpret_cast<void* (*)()>(reinterpret_cast<void*>(::GetProcAddress(library, "GetTransferSocket")));
    const bool noSocket = getTransferSocket() == nullptr;
    CHECK(noSocket);
    // Unlike the other exports bound here, this one is __stdcall. On 32-bit x86 the callee then
    // clears the stack, so the cast has to name the convention.
    auto registerServer = reinterpret_cast<HRESULT(__stdcall*)()>(reinterpret_cast<void*>(::GetProcAddress(library, "DllRegisterServer")));
    const HRESULT registered = registerServer();
    CHECK(registered == S_OK);
    ::FreeLibrary(library);
    // The handle serves only as a value to compare from here on. The bound pointers and cls point
    // into the unloaded module and must not be used any more.
    CHECK(qvtest::ModuleChainCount(library) == 0);
}

TEST_CASE("[pipes] A host loads the library, makes the main control and the views, and a user logs in up to the explorer layout") {
    qvtest::ServerStand stand;
    qvtest::MessageBoxRecorder boxes;
    // Both settings are written before the library is loaded and its views are made; the "Domain"
    // caption checked below depends on the language.
    CQuarvSettings::WriteProgramFolder(ProgramFolder().c_str());
    CQuarvSettings::WriteLanguage(L"English (US)");
    HMODULE library = ::LoadLibraryW((ProgramFolder() + L"\\qvcontrol.dll").c_str());
    REQUIRE(library);
    auto bind = [library](const char* name) { return reinterpret_cast<void*>(::GetProcAddress(library, name)); };
    auto getLumbrel2 = reinterpret_cast<GetLumbrel2Proc>(bind("GetLumbrel2"));
    auto setConfig = reinterpret_cast<SetConfigProc>(bind("SetConfig"));
    const bool bound = getLumbrel2 && setConfig;
    REQUIRE(bound);
    {
        // The inner block ends the host's life before FreeLibrary, so no window of the library
        // outlives the code that handles its messages.
        CHost host;
        CWnd* main = getLumbrel2(&host, 1, nullptr, nullptr, nullptr);
        REQUIRE(main);
        CHECK(::GetParent(main->GetSafeHwnd()) == host.GetSafeHwnd());
        wchar_t cls[64] = {0};
        ::GetClassNameW(main->GetSafeHwnd(), cls, 64);
        CHECK(std::wstring(cls) == L"ClassNameLumbrelControl");
        CHECK_FALSE(main->IsWindowVisible());

        // Filled in the order of inits: 0 is the explorer, 1 the login view, 2 the sign-up view.
        CWnd* views[3] = {};
        const char* inits[] = {"InitDisk", "InitLogin", "InitInsert"};
        for (int i = 0; i < 3; ++i) {
            INFO(inits[i]);
            CRuntimeClass* viewClass = nullptr;
            auto init = reinterpret_cast<InitViewProc>(bind(inits[i]));
            const bool found = init != nullptr;
            REQUIRE(found);
            CHECK(init(&viewClass) == 0);
            REQUIRE(viewClass);
            CWnd* view = static_cast<CWnd*>(viewClass->CreateObject());
            REQUIRE(view);
            CCreateContext context;
            context.m_pNewViewClass = viewClass;
            CRect client;
            host.GetClientRect(&client);
            // The rectangle holds edges, not a size: a client area of 320 by 390 gives (2, 2, 331,
            // 405), a view 329 wide and 403 high that reaches past the client area. All three
            // views get the child number 1, so they are told apart by pointer.
            REQUIRE(view->Create(nullptr, nullptr, WS_CHILD, CRect(2, 2, client.right + 11, client.bottom + 15), &host, 1,
                                 &context));
            view->ShowWindow(SW_SHOW);
            views[i] = view;
        }
        REQUIRE(views[1]);
        REQUIRE(views[2]);
        host.login = views[1];
        // Slots follow the registry's order, not that of views: sign-up, views[2], goes to slot 3
        // and login, views[1], to slot 4.
        const int slots[] = {2, 3, 4};
        CHECK(setConfig(1, main) == 0);
        CHECK(setConfig(slots[0], views[0]) == 0);
        CHECK(setConfig(slots[1], views[2]) == 0);
        CHECK(setConfig(slots[2], views[1]) == 0);
        CHECK(setConfig(5, nullptr) == 0);
        CHECK(setConfig(6, &host) == 0);
        // With no flags set, this call moves, resizes and raises the login view at once. The
        // explorer view stays shown beneath it.
        views[1]->SetWindowPos(&CWnd::wndTop, 0, 0, 330, 400, 0);
        views[2]->ShowWindow(SW_HIDE);

        // The login view shows the texts of the language files.
        wchar_t caption[64] = {0};
        ::GetDlgItemTextW(views[1]->GetSafeHwnd(), 224, caption, 64);
        CHECK(std::wstring(caption) == L"Domain");

        Type(views[1], kDomainEdit, L"demo");
        Type(views[1], kIdEdit, L"kim");
        Type(views[1], kPasswordEdit, L"kim1234");
        HWND button = ::GetDlgItem(views[1]->GetSafeHwnd(), IDOK);
        ::SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        ::SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        // The click returns before the login is known to be done, so messages are pumped for up to
        // ten seconds. Only the last layout has to be 2; earlier requests may differ.
        REQUIRE(qvtest::PumpUntil([&] { return !host.layouts.empty() && host.layouts.back() == 2; }, 10000));
        CHECK(main->SendMessage(WM_QUARV_COMMAND, MM_STATUS, 0) == 2);
        CHECK(stand.server.RequestCount("login") == 1);
        CHECK(boxes.boxes.empty());

        // The host ends the main control before it goes.
        main->SendMessage(WM_QUARV_COMMAND, MM_END, 0);
        CHECK(main->SendMessage(WM_QUARV_COMMAND, MM_STATUS, 0) == 0);
        // The server counts the request when its thread reads it, after the listings of the view.
        CHECK(qvtest::PumpUntil([&] { return stand.server.RequestCount("logout") == 1; }, 5000));
        host.DestroyWindow();
        // Lets messages still queued after the destruction run while the library is loaded.
        qvtest::Pump(100);
    }
    ::FreeLibrary(library);
}
