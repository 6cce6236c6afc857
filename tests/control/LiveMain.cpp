#include "tests/control/LiveMain.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"

namespace qvctl {

LiveMain::LiveMain(const wchar_t* id, const wchar_t* pw) : session(stand, id, pw) {
    g_LoginInfo.Reset();
    g_LoginInfo.SetString("id", id);
    window.Answer(MM_SEND, [this](WPARAM, LPARAM argument) -> LRESULT {
        auto* record = reinterpret_cast<CQuarvParse*>(argument);
        CHECK(session.SendRecord(*record));
        return 0;
    });
}

LiveMain::~LiveMain() { g_LoginInfo.Reset(); }

std::vector<dstest::Record> LiveMain::Deliver() {
    CQuarvParse noop;
    noop.SetCommand("noop");
    // A new number for each call, 7001 and then 7002, tells this marker's echo from an earlier
    // one.
    noop.SetInt("count", 7000 + ++m_marker);
    REQUIRE(session.SendRecord(noop));
    std::vector<dstest::Record> replies;
    for (;;) {
        dstest::Record reply = session.Next();
        REQUIRE_MESSAGE(reply, "a reply after " << replies.size());
        if (reply->IsCommand("noop") && reply->GetInt("count") == 7000 + m_marker) return replies;
        if (reply->IsCommand("file") && (reply->IsSubCommand("view") || reply->IsSubCommand("check")))
            if (CWnd* form = GetActiveForm()) form->SendMessage(WM_QUARV_COMMAND, MM_RECEIVE, reinterpret_cast<LPARAM>(reply.get()));
        replies.push_back(std::move(reply));
    }
}

}
