// The login view in a host window, against a devserver: typing, clicking, what it stores and
// what reaches the server.
#include "tests/control/HostFixtures.h"
#include "control/main/LoginInfo.h"
#include "control/main/ViewLoginRes.h"
#include "control/main/WindowRegistry.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocket.h"

TEST_CASE("A user logs in by typing and clicking") {
    qvhost::ClientStand stand;
    qvhost::CTestHost host;
    REQUIRE(host.Load(APP_TYPE_DESKTOP));
    qvhost::HoldForScreenshot();
    REQUIRE(qvhost::LoginByTyping(host, L"demo", L"kim", L"kim1234"));
    CHECK(host.Status() == SOCK_STATUS_LOGIN);
    CHECK(stand.server.server.RequestCount("login") == 1);
}
