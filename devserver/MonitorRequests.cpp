// "monitor"/"list" with "option" "capacity": the disk use of the user's domain (type "D") and of
// the user (type "U"), each as "size" "used|quota" and "quota", in megabytes.
#include "devserver/Areas.h"
#include "devserver/MainSession.h"
#include "devserver/Refusals.h"
#include "common/QuarvParse.h"
#include <string>

namespace devserver {

namespace {

const long long kMegabyte = 1024 * 1024;

void SendCapacity(MainSession& session, const wchar_t* type, long long usedBytes, long long quota) {
    CQuarvParse r;
    r.SetCommand("monitor");
    r.SetSubCommand("list");
    r.SetString("option", L"capacity");
    r.SetString("status", L"ok");
    r.SetString("type", type);
    // Rounds up, so that a single byte already shows as 1: 1048576 bytes give 1, 1048577 give 2,
    // and 0 stays 0.
    const long long used = (usedBytes + kMegabyte - 1) / kMegabyte;
    // With 2 megabytes used of a quota of 500 the text is "2|500".
    r.SetString("size", (std::to_wstring(used) + L"|" + std::to_wstring(quota)).c_str());
    r.SetString("quota", std::to_wstring(quota).c_str());
    session.Send(r);
}

}  // namespace

// True means that a reply was sent, be it a refusal; false lets HandleMainRequest try the board
// requests next.
bool HandleMonitorRequest(MainSession& session, CQuarvParse& request) {
    if (!request.IsCommand("monitor") || !request.IsSubCommand("list") || !request.Check("option", L"capacity"))
        return false;
    if (!session.user) {
        CQuarvParse r;
        r.SetCommand("monitor");
        r.SetSubCommand("list");
        r.SetString("status", L"error");
        r.SetInt("num", kNotLoggedIn);
        session.Send(r);
        return true;
    }
    const Store& store = session.state.store;
    long long domainBytes = 0;
    // The domain's use is added up from its users on each request, one UsedBytes call per user.
    for (const User* user : store.Users(session.user->domain)) domainBytes += UsedBytes(store, *user);
    const Domain* domain = store.FindDomain(session.user->domain);
    // The reply for the domain goes out before the one for the user. A domain that is not found
    // reports a quota of 0.
    SendCapacity(session, L"D", domainBytes, domain ? domain->quota : 0);
    SendCapacity(session, L"U", UsedBytes(store, *session.user), session.user->quota);
    return true;
}

}
