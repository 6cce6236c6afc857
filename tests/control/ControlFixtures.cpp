/*
 * Puts a real window in the place of one that the code under test looks up, and keeps a history of
 * the commands arriving there. The constructor creates the window before registering it, so a
 * lookup cannot find it without a handle, and the destructor withdraws it before destroying it.
 * OnQuarvCommand appends each command to the history first and only then consults the answer
 * table, so a handler already sees its own command counted. Count, Last and Lines just read that
 * history.
 */
#include "tests/control/ControlFixtures.h"
#include "control/main/WindowRegistry.h"

namespace qvctl {

namespace {
struct RoleEntry {
    void (*set)(CWnd*);
    CWnd* (*get)();
};

RoleEntry EntryOf(Role role) {
    switch (role) {
    case Role::MainControl: return {&SetMainControl, &GetMainControl};
    case Role::ExplorerView: return {&SetViewDisk, &GetViewDisk};
    case Role::HostWindow: return {&SetHostWnd, &GetHostWnd};
    case Role::ActiveForm: return {&SetActiveForm, &GetActiveForm};
    }
    return {&SetActiveForm, &GetActiveForm};
}

// No record lives in the first 64 KB of the address space: smaller arguments are numbers.
bool IsPointer(LPARAM argument) { return static_cast<ULONG_PTR>(argument) >= 0x10000; }
}

BEGIN_MESSAGE_MAP(CStandIn, CWnd)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
END_MESSAGE_MAP()

CStandIn::CStandIn(Role role, bool visible, int width, int height)
    : recordCodes{MM_SEND, MM_LOGIN, MM_BACKUP, MM_DOWNLOAD, MM_UPLOAD, MM_TRANSFER, MM_REMOTELIST, MM_MAKEFOLDER,
                  MM_DELETE, MM_RENAME, MM_SEARCH, MM_RECEIVE, MM_PICK, MM_MOVE, MM_COPY, MM_APPLY},
      m_role(role) {
    REQUIRE(CreateEx(0, nullptr, L"stand-in", WS_POPUP | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0), 0, 0, width,
                     height, nullptr, nullptr));
    EntryOf(m_role).set(this);
}

CStandIn::~CStandIn() {
    RoleEntry entry = EntryOf(m_role);
    // Another window may have taken the role since; its registration must survive this one's end.
    if (entry.get() == this) entry.set(nullptr);
    DestroyWindow();
}

void CStandIn::Answer(WPARAM code, LRESULT value) {
    m_answers[code] = [value](WPARAM, LPARAM) { return value; };
}

void CStandIn::Answer(WPARAM code, Handler handler) { m_answers[code] = std::move(handler); }

LRESULT CStandIn::OnQuarvCommand(WPARAM code, LPARAM argument) {
    Command command;
    command.code = code;
    command.argument = argument;
    if (IsPointer(argument) && recordCodes.count(code)) {
        // The sender may change or free its record once the message returns, hence the copy. The
        // cast is unchecked, so recordCodes must hold only codes whose large arguments are
        // CQuarvParse pointers.
        command.record.reset(reinterpret_cast<CQuarvParse*>(argument)->Clone());
        command.record->Build();
        command.line = command.record->GetText();
    } else if (IsPointer(argument) && code == MM_STATUSTEXT) {
        command.text = reinterpret_cast<const wchar_t*>(argument);
    }
    commands.push_back(std::move(command));
    auto answer = m_answers.find(code);
    return answer == m_answers.end() ? 0 : answer->second(code, argument);
}

int CStandIn::Count(WPARAM code) const {
    int n = 0;
    for (const Command& c : commands)
        if (c.code == code) ++n;
    return n;
}

// The result points into commands, so a later message can invalidate it.
const CStandIn::Command* CStandIn::Last(WPARAM code) const {
    for (auto it = commands.rbegin(); it != commands.rend(); ++it)
        if (it->code == code) return &*it;
    return nullptr;
}

std::vector<std::string> CStandIn::Lines(WPARAM code) const {
    std::vector<std::string> lines;
    for (const Command& c : commands)
        if (c.code == code && c.record) lines.push_back(c.line);
    return lines;
}

}
