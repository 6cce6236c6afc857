// The notice board: "board"/"list" (the newest notices for the explorer's list) and
// "board"/"check" (every notice for the board page). The client puts each row it receives at the
// top, so the notices go out oldest first, and no closing record follows (it would be a row).
#include "devserver/MainSession.h"
#include "devserver/Refusals.h"
#include "common/QuarvParse.h"
#include <algorithm>

namespace devserver {

namespace {

const int kDefaultRange = 5;

void SendNotice(MainSession& session, const char* sub, const Notice& n) {
    CQuarvParse r;
    r.SetCommand("board");
    r.SetSubCommand(sub);
    r.SetString("status", L"ok");
    r.SetInt("num", n.num);
    r.SetString("name", n.writer.c_str());
    r.SetString("title", n.title.c_str());
    r.SetString("date", n.date.c_str());
    r.SetInt("count", n.count);
    r.SetString("message", n.message.c_str());
    r.SetString("domain", n.domain.c_str());
    r.SetString("range", n.range.c_str());
    session.Send(r);
}

std::vector<Notice> NoticesByDate(MainSession& session) {
    std::vector<Notice> notices = session.state.store.Notices(session.user->domain);
    std::stable_sort(notices.begin(), notices.end(), [](const Notice& a, const Notice& b) {
        return a.date != b.date ? a.date < b.date : a.num < b.num;
    });
    return notices;
}

void OnList(MainSession& session, CQuarvParse& request) {
    std::vector<Notice> notices = NoticesByDate(session);
    int range = request.GetInt("range");
    if (range <= 0) range = kDefaultRange;
    size_t first = notices.size() > static_cast<size_t>(range) ? notices.size() - static_cast<size_t>(range) : 0;
    for (size_t i = first; i < notices.size(); ++i) SendNotice(session, "list", notices[i]);
}

// Every notice; the page shows the one whose "num" it asked for when that one arrives.
void OnCheck(MainSession& session, CQuarvParse&) {
    for (const Notice& n : NoticesByDate(session)) SendNotice(session, "check", n);
}

}  // namespace

bool HandleBoardRequest(MainSession& session, CQuarvParse& request) {
    if (!request.IsCommand("board")) return false;
    if (!request.IsSubCommand("list") && !request.IsSubCommand("check")) return false;
    if (!session.user) {
        CQuarvParse r;
        r.SetCommand("board");
        r.SetSubCommand(request.GetSubCommand());
        r.SetString("status", L"error");
        r.SetInt("num", kNotLoggedIn);
        session.Send(r);
        return true;
    }
    if (request.IsSubCommand("list")) OnList(session, request);
    else OnCheck(session, request);
    return true;
}

}
