#pragma once
// Fixtures of the control library's window tests.
//
// CStandIn plays a window that the window under test talks to: the main control, the explorer
// view, the host window or the active form. It is a real, hidden top-level window (controls under
// test may be its children), registered in the window registry for its role while it lives, that
// records every WM_QUARV_COMMAND it receives, sent or posted, and answers from a table:
//   - a command keeps its code and argument; when the argument is a record (the code is one of
//     recordCodes and the argument is not a small number) it also keeps a copy of the record as
//     it was when it arrived and that copy's line; MM_STATUSTEXT keeps a copy of its text;
//   - Answer(code, value) or Answer(code, handler) sets what the message returns (0 otherwise).
//
//     qvctl::CStandIn main(qvctl::Role::MainControl);
//     ... the window under test sends or posts MM_SEND to GetMainControl() ...
//     REQUIRE(qvtest::PumpUntil([&] { return main.Count(MM_SEND) == 1; }, 2000));
//     CHECK(main.Last(MM_SEND)->record->IsSubCommand("list"));
//
// A devserver of the test's own: qvtest::ServerStand (tests/support/server/ServerStand.h).
#include "tests/support/server/ServerStand.h"
#include "common/CommandCodes.h"
#include "common/QuarvParse.h"
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qvctl {

enum class Role { MainControl, ExplorerView, HostWindow, ActiveForm };

class CStandIn : public CWnd {
public:
    struct Command {
        WPARAM code = 0;
        LPARAM argument = 0;
        std::unique_ptr<CQuarvParse> record;  // the argument's record as it arrived
        std::string line;                     // that record's line
        std::wstring text;                    // the argument's text (MM_STATUSTEXT)
    };
    using Handler = std::function<LRESULT(WPARAM code, LPARAM argument)>;

    explicit CStandIn(Role role, bool visible = false, int width = 640, int height = 480);
    ~CStandIn() override;

    void Answer(WPARAM code, LRESULT value);
    void Answer(WPARAM code, Handler handler);

    int Count(WPARAM code) const;
    // The last command of that code, or null.
    const Command* Last(WPARAM code) const;
    // The lines of the records that came with that code, in order.
    std::vector<std::string> Lines(WPARAM code) const;

    std::vector<Command> commands;
    std::set<WPARAM> recordCodes;

protected:
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);
    DECLARE_MESSAGE_MAP()

private:
    Role m_role;
    std::map<WPARAM, Handler> m_answers;
};

}
