// The capacities of the domain and of the user that the capacity view asks for.
#include "tests/devserver/DevServerFixtures.h"
#include "common/QuarvParse.h"

using namespace dstest;

// One request is sent on two sessions. Opened without an id and password, the session must be
// refused with 1201. Opened as kim, its replies are collected until the connection goes quiet, and
// there must be exactly two, the domain's "D" record ahead of the user's "U" record.
TEST_CASE("The capacity listing gives the domain's and the user's use and quota in megabytes") {
    Stand stand;
    CQuarvParse request;
    request.SetCommand("monitor");
    request.SetSubCommand("list");
    request.SetString("option", L"capacity");
    request.SetString("domain", L"demo");
    request.SetString("type", L"A");
    Session anonymous(stand, nullptr, nullptr);
    Record refused = anonymous.Ask(request);
    REQUIRE(refused);
    CHECK(refused->GetInt("num") == 1201);

    Session session(stand, L"kim", L"kim1234");
    std::vector<Record> replies = session.AskUntilQuiet(request);
    REQUIRE(replies.size() == 2);
    CHECK(replies[0]->GetString("type") == L"D");
    CHECK(replies[0]->GetString("quota") == L"10240");
    // A position above 0 means something stands before the bar, so the domain's use must be given
    // but its figure is left open, unlike the user's exact 1|1024.
    CHECK(replies[0]->GetString("size").Find(L"|10240") > 0);
    CHECK(replies[1]->GetString("type") == L"U");
    CHECK(replies[1]->GetString("size") == L"1|1024");
    CHECK(replies[1]->GetString("quota") == L"1024");
    for (const Record& reply : replies) {
        CHECK(reply->IsCommand("monitor"));
        CHECK(reply->Check("option", L"capacity"));
    }
}
