// The login data on lumbrel's command line, and the mark a failed update leaves for the next start.
#include "tests/support/TestSupport.h"
#include "programs/lumbrel/ExecApp.h"
#include "common/QuarvSettings.h"
#include <string>

using qvtest::Narrow;

TEST_CASE("the switches /h /u /p fill the login buffers, in either case and with either switch character") {
    struct Row {
        const char* name;
        const wchar_t* line;
        const char *domain, *user, *password;
    };
    // At 200 characters the value is well over the 127 that the last check of this case expects to
    // be kept.
    std::wstring longValue(200, L'x');
    std::wstring longLine = L"lumbrel.exe /h" + longValue;
    const Row rows[] = {
        {"all three", L"lumbrel.exe /hcompany /ujohn /psecret", "company", "john", "secret"},
        {"upper case and dashes", L"lumbrel.exe /Hcompany -ujohn -Psecret", "company", "john", "secret"},
        {"the web control's form", L"\"C:\\Program Files\\Lumbrel\\lumbrel.exe\" -hdemo -ukim -pkim1234", "demo", "kim", "kim1234"},
        {"a switch alone leaves its buffer", L"lumbrel.exe /h /ujohn /p", "", "john", ""},
        {"a later repeat replaces", L"lumbrel.exe /hfirst /Hsecond", "second", "", ""},
        {"a quoted value with a blank", L"lumbrel.exe \"/hmy company\" \"/pa b\"", "my company", "", "a b"},
        {"other arguments are ignored", L"lumbrel.exe hdemo /xdemo --hdemo //udemo /t=1", "", "", ""},
        {"the program's own path is no switch", L"-hpath.exe /ukim", "", "kim", ""},
        {"nothing", L"lumbrel.exe", "", "", ""},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        // A new application for each row, so that no buffer still holds what an earlier row put
        // there.
        CExecApp app;
        app.ParseCommandLine(row.line);
        CHECK(Narrow(app.m_szDomain) == row.domain);
        CHECK(Narrow(app.m_szUserID) == row.user);
        CHECK(Narrow(app.m_szPassword) == row.password);
    }
    // A value longer than the buffer is cut to 127 characters.
    CExecApp app;
    app.ParseCommandLine(longLine.c_str());
    // Comparing as a string stops at the first null, so this also shows that the cut value is
    // terminated after its 127 characters.
    CHECK(std::wstring(app.m_szDomain) == std::wstring(127, L'x'));
}

TEST_CASE("the password buffer is wiped once it has been handed on") {
    CExecApp app;
    app.ParseCommandLine(L"lumbrel.exe /hdemo /ukim /pkim1234");
    // Without this the loop below would also pass on a buffer that was never filled.
    REQUIRE(std::wstring(app.m_szPassword) == L"kim1234");
    app.ClearPassword();
    // The whole array is looked at, not the string: a clear that only zeroed the first character
    // would leave "im1234" behind it.
    for (WCHAR c : app.m_szPassword) CHECK(c == 0);
    CHECK(std::wstring(app.m_szDomain) == L"demo");
}

TEST_CASE("the mark of a failed update counts only as \"Y\" and is removed by the start that reads it") {
    struct Row {
        const char* name;
        const wchar_t* mark;  // null: none
        bool taken;
    };
    const Row rows[] = {
        {"set", L"Y", true},
        {"cleared by the updater", L"N", false},
        {"none", nullptr, false},
    };
    // Shared by the rows, so each must leave no mark behind. The last one writes nothing and finds
    // none only because the "N" before it was removed as well.
    qvtest::ScratchRegistry registry;
    for (const Row& row : rows) {
        INFO(row.name);
        CQuarvSettings settings;
        if (row.mark) REQUIRE(settings.SetRegistry(L"", L"program.UpdateFailed", row.mark) == 1);
        CHECK(CExecApp::TakeUpdateFailedMark() == row.taken);
        CString left;
        // Reading must fail here for "N" too: the mark is removed whatever its value was.
        CHECK_FALSE(settings.GetRegistry(L"", L"program.UpdateFailed", left));
        // The next start takes nothing.
        CHECK_FALSE(CExecApp::TakeUpdateFailedMark());
    }
}
