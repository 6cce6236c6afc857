// The web server's address from the installation's value.
#include "tests/support/MachineValues.h"
#include "tests/support/TestSupport.h"
#include "programs/shared/WebServer.h"

TEST_CASE("the web server's address is the installation's host with a scheme and no trailing slash") {
    qvtest::ScratchMachineRegistry machine;
    struct Row {
        const wchar_t* value;  // null: not set
        const char* address;
    };
    const Row rows[] = {
        {nullptr, "http://www.norvane.com"},
        {L"127.0.0.1", "http://127.0.0.1"},
        {L"web.example.com/", "http://web.example.com"},
        {L"https://web.example.com//", "https://web.example.com"},
        {L"  http://web.example.com  ", "http://web.example.com"},
    };
    for (const Row& row : rows) {
        INFO(qvtest::Narrow(row.value ? row.value : L"(none)"));
        // Null is passed on as it is, so the first row checks the default host.
        REQUIRE(qvtest::SetInstallValue(L"install.WebHost", row.value));
        CHECK(qvtest::Narrow(GetWebServerAddress()) == row.address);
    }
}
