// The library's entry points as a host calls them: the main control made or refused, the views'
// classes handed out, the module chain left as it was, and the login record each start leaves.
#include "tests/control/HostFixtures.h"
#include "control/main/LibraryEntry.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "common/QuarvSettings.h"

namespace {

// The tests compare this number only with an earlier reading of their own, so its absolute value
// does not matter.
int ModuleCount() {
    HMODULE modules[64];
    return frame::GetModules(modules, 64);
}

}

TEST_CASE("[pipes] Every entry point leaves the module chain as it was: the library is in it once") {
    qvhost::ClientStand stand(false);
    HMODULE self = ::GetModuleHandleW(nullptr);
    // Read after the stand is made, so anything the stand itself adds to the chain is already part
    // of the baseline.
    const int before = ModuleCount();
    REQUIRE(qvtest::ModuleChainCount(self) == 1);

    CRuntimeClass* cls = nullptr;
    struct Call {
        const char* name;
        int (*run)(CRuntimeClass**);
    };
    const Call calls[] = {{"InitDisk", &InitDisk}, {"InitLogin", &InitLogin}, {"InitInsert", &InitInsert}};
    for (const Call& call : calls) {
        INFO(call.name);
        CHECK(call.run(&cls) == 0);
        // Checked after each call rather than once after the loop, so that the INFO name tells
        // which entry point changed the chain.
        CHECK(ModuleCount() == before);
    }
    // The count is read while the host is still alive, so it shows what loading adds. An entry
    // left behind by a host's destruction shows in the next round, and for the third round in the
    // count after the registration calls.
    for (int round = 0; round < 3; ++round) {
        qvhost::CTestHost host;
        REQUIRE(host.Load(APP_TYPE_DESKTOP));
        CHECK(ModuleCount() == before);
    }
    CHECK(DllRegisterServer() == S_OK);
    CHECK(DllUnregisterServer() == S_OK);
    CHECK(ModuleCount() == before);
    // An equal total could hide one entry lost and another gained, so the library's own entry is
    // counted again.
    CHECK(qvtest::ModuleChainCount(self) == 1);
}

TEST_CASE("The view entry points hand out the classes and make nothing") {
    struct Row {
        const char* name;
        int (*run)(CRuntimeClass**);
        const char* className;  // null: the library has no such view
    };
    const Row rows[] = {
        {"InitLogin", &InitLogin, "CViewLogin"},
        {"InitInsert", &InitInsert, "CViewUserInsert"},
        {"InitDisk", &InitDisk, "CViewDisk"},
    };
    // Taken before the first call and compared after the last, so it covers both calls of each
    // row, the one with a null argument too.
    const int windows = CWnd::GetPermanentCount();
    for (const Row& row : rows) {
        INFO(row.name);
        // Starts as a value that is neither null nor a class, so a null found afterwards can only
        // have been written by the call.
        CRuntimeClass* cls = reinterpret_cast<CRuntimeClass*>(0x10);
        CHECK(row.run(&cls) == 0);
        if (row.className) {
            REQUIRE(cls);
            CHECK(std::string(cls->m_lpszClassName) == row.className);
            CHECK(cls->IsDerivedFrom(RUNTIME_CLASS(CFormView)));
        } else {
            CHECK(cls == nullptr);
        }
        CHECK(row.run(nullptr) == 0);  // no place to put it: nothing happens
    }
    CHECK(CWnd::GetPermanentCount() == windows);
}

TEST_CASE("A main control whose window cannot be made is freed and not handed out") {
    qvhost::ClientStand stand(false);
    // The count is compared with this reading and not with zero, so instances that exist before
    // the case do not matter.
    const int alive = CLumbrelMain::GetInstanceCount();
    // A child window needs a parent: without a host nothing can be made.
    CHECK(GetLumbrel2(nullptr, APP_TYPE_DESKTOP, L"demo", L"kim", L"kim1234") == nullptr);
    CHECK(GetLumbrel(nullptr, APP_TYPE_DESKTOP) == nullptr);
    CHECK(CLumbrelMain::GetInstanceCount() == alive);
    CHECK(GetLumbrelObject() == nullptr);
    CHECK(GetMainControl() == nullptr);
}

TEST_CASE("[pipes] The login record after a start: the host's login data wins over the saved automatic login") {
    struct Row {
        const char* name;
        int appType;
        const wchar_t* given;  // the user handed to GetLumbrel2, or none
        bool autoLogin;
        const wchar_t* expectedId;
    };
    // Each row saves lee's login. Without a given user, lee is expected only when automatic login
    // is on; with kim given, the ID is kim although automatic login is on for lee.
    const Row rows[] = {
        {"desktop, no data, no automatic login", APP_TYPE_DESKTOP, nullptr, false, L""},
        {"desktop, no data, automatic login", APP_TYPE_DESKTOP, nullptr, true, L"lee"},
        {"desktop with login data", APP_TYPE_DESKTOP_USER, L"kim", true, L"kim"},
        {"embedded with login data", APP_TYPE_WEB, L"kim", true, L"kim"},
        {"embedded vembrok with login data", APP_TYPE_WEB_VEMBROK, L"kim", true, L"kim"},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        qvhost::ClientStand stand(false);
        qvhost::SaveLogin(L"lee", L"demo", L"lee1234", row.autoLogin);
        // The login record is global and outlives a row: without the reset, kim left by the third
        // row could satisfy the fourth. Saving and resetting both come before Load, which is the
        // start under test.
        g_LoginInfo.Reset();
        qvhost::CTestHost host;
        const wchar_t* password = row.given ? L"kim1234" : nullptr;
        const wchar_t* domain = row.given ? L"demo" : nullptr;
        REQUIRE(host.Load(row.appType, domain, row.given, password));
        CHECK(qvtest::Narrow(g_LoginInfo.GetID()) == qvtest::Narrow(row.expectedId));
        if (row.given) CHECK(g_LoginInfo.GetPW() == L"kim1234");
        if (row.appType == APP_TYPE_WEB || row.appType == APP_TYPE_WEB_VEMBROK) {
            // Embedded starts log in at once; the flag says so.
            CHECK(g_LoginInfo.GetFlag() == 3);
        }
        // These are checked inside the loop body, while this row's host still exists.
        CHECK(GetLumbrelObject() == host.main);
        CHECK(GetMainControl() == host.main);
        CHECK(GetAppType() == row.appType);
        CHECK(GetHostWnd() == &host);
    }
}
