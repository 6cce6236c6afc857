#pragma once
// A main control that speaks to a devserver of the test's own: the requests the windows under
// test hand it with MM_SEND go out on a connection logged in as a seed user, and Deliver hands
// the replies on as the explorer view does ("view" and "check" to the active form as MM_RECEIVE).
//
//     qvctl::LiveMain main(L"kim", L"kim1234");
//     ... the window sends MM_SEND ...
//     auto replies = main.Deliver();
#include "tests/control/ControlFixtures.h"
#include "tests/devserver/DevServerFixtures.h"
#include <vector>

namespace qvctl {

class LiveMain {
public:
    LiveMain(const wchar_t* id, const wchar_t* pw);
    ~LiveMain();

    // Reads every reply to what was sent so far (a keep-alive's answer marks the end) and hands
    // each "file" reply of a listing kind to the active form. Returns them all.
    std::vector<dstest::Record> Deliver();

    qvtest::ScratchRegistry registry;
    dstest::Stand stand;
    CStandIn window{Role::MainControl};
    dstest::Session session;

private:
    int m_marker = 0;
};

}
