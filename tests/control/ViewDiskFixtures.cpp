/*
 * Builds the two settings in which the explorer view is tested, and the helpers that read its
 * lists, trees and controls. With ViewStage a test takes a mark, hands a reply to the view and
 * reads back what the view sent the recording main control since that mark. LiveExplorer loads the
 * host, types a login and waits until the server's rows stop arriving, so a test starts from a
 * filled view.
 */
#include "tests/control/ViewDiskFixtures.h"
#include "control/explorer/DragDropManager.h"
#include "control/main/ControlGlobals.h"
#include "control/main/LibraryEntry.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "control/main/ViewLoginRes.h"
#include "common/QuarvSettings.h"
#include "common/QuarvText.h"

namespace qvctl {

// The application type and the language are set before the view is made, because its layout and
// texts depend on them.
ViewStage::ViewStage(int appType, CSize size) : main(Role::MainControl), host(Role::HostWindow, true, size.cx, size.cy) {
    UseProgramSkin();
    CQuarvText::Load(L"English (US)");
    SetAppType(appType);
    main.recordCodes = {MM_SEND, MM_BACKUP, MM_USERINFO};
    host.SetWindowText(L"Lumbrel explorer");
    CRuntimeClass* cls = nullptr;
    REQUIRE(InitDisk(&cls) == 0);
    REQUIRE(cls);
    view = static_cast<CViewDisk*>(cls->CreateObject());
    REQUIRE(view);
    CRect client;
    host.GetClientRect(&client);
    CCreateContext context;
    context.m_pNewViewClass = cls;
    REQUIRE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, &host, 1, &context));
    qvtest::Pump(30);
}

// The view's window goes first, and the pump lets messages it left be handled while main and host
// still exist. The globals outlive the stage: without the resets the next test would start with
// this one's login and selection.
ViewStage::~ViewStage() {
    if (view && view->GetSafeHwnd()) view->DestroyWindow();
    qvtest::Pump(30);
    SetActiveForm(nullptr);
    SetAppType(0);
    g_LoginInfo.Reset();
    g_selectedItem.Reset();
    CDragDropManager::Global.Reset();
}

void ViewStage::Reply(const RecordPtr& record) {
    view->SendMessage(WM_QUARV_COMMAND, MM_RECEIVE, reinterpret_cast<LPARAM>(record.get()));
}

void ViewStage::LoginRecord(const wchar_t* id, int author) {
    g_LoginInfo.Reset();
    g_LoginInfo.SetCommand("login");
    g_LoginInfo.SetString("status", L"ok");
    g_LoginInfo.SetString("id", id);
    g_LoginInfo.SetString("domain", L"demo");
    g_LoginInfo.SetString("pw", L"kim1234");
    g_LoginInfo.SetString("domainname", L"Demo Company");
    g_LoginInfo.SetString("deptname", L"영업팀");
    g_LoginInfo.SetString("dutyname", L"대리");
    g_LoginInfo.SetString("name", L"Kim Minsu");
    g_LoginInfo.SetString("ucount", L"5/20");
    g_LoginInfo.SetInt("author", author);
    g_LoginInfo.Build();
    socket.SetStatus(SOCK_STATUS_CONNECTED | SOCK_STATUS_LOGIN);
}

std::vector<std::string> ViewStage::SentSince(size_t mark) {
    // Posted commands reach the main control only when messages are pumped, so the pump has to
    // come before the loop.
    qvtest::Pump(20);
    std::vector<std::string> lines;
    for (size_t i = mark; i < main.commands.size(); ++i)
        if (main.commands[i].code == MM_SEND && main.commands[i].record) lines.push_back(main.commands[i].line);
    return lines;
}

LiveExplorer::LiveExplorer(const wchar_t* id, const wchar_t* pw) {
    UseProgramSkin();
    host.realExplorer = true;
    host.explorerSize = CSize(940, 690);
    REQUIRE(host.Load(APP_TYPE_DESKTOP));
    view = DYNAMIC_DOWNCAST(CViewDisk, host.disk);
    REQUIRE(view);
    REQUIRE(qvhost::LoginByTyping(host, L"demo", id, pw));
    // Settle alone could end too early: while no reply has come the counts stand still, which
    // looks the same as being finished.
    REQUIRE(qvtest::PumpUntil([&] { return view->GetBoardList().GetItemCount() > 0; }, 8000));
    // The notices, the listing and the tree stop changing for a while.
    Settle(500, 8000);
}

LiveExplorer::~LiveExplorer() { g_selectedItem.Reset(); }

// Packs the three row counts into one number and returns once it has held for quietMs; each change
// restarts the wait. With 4 files, 10 notices and 7 tree nodes it is 4010007. Running into
// timeoutMs returns just as quietly, so callers check the contents themselves.
void LiveExplorer::Settle(DWORD quietMs, DWORD timeoutMs) {
    const DWORD end = ::GetTickCount() + timeoutMs;
    int last = -1;
    DWORD quietSince = ::GetTickCount();
    while (::GetTickCount() < end) {
        qvtest::Pump(30);
        const int now = view->GetRemoteFile().GetItemCount() * 1000000 + view->GetBoardList().GetItemCount() * 1000 +
                        static_cast<int>(view->GetRemoteTree().GetCount());
        if (now != last) {
            last = now;
            quietSince = ::GetTickCount();
        } else if (::GetTickCount() - quietSince >= quietMs) {
            return;
        }
    }
}

// Gives an empty record, not null, when the server took no such request, so a test can still read
// fields from it.
RecordPtr LiveExplorer::LastRequest(const char* command) {
    RecordPtr record(new CQuarvParse);
    std::string line = server().LastRequest(command);
    if (!line.empty()) record->Parse(line.c_str());
    return record;
}

std::vector<std::wstring> RowTexts(CListCtrl& list) {
    std::vector<std::wstring> rows;
    for (int i = 0; i < list.GetItemCount(); ++i) rows.emplace_back(list.GetItemText(i, 0).GetString());
    return rows;
}

std::vector<std::wstring> ChildTexts(CTreeCtrl& tree, HTREEITEM parent) {
    std::vector<std::wstring> texts;
    for (HTREEITEM child = tree.GetChildItem(parent); child; child = tree.GetNextSiblingItem(child))
        texts.emplace_back(tree.GetItemText(child).GetString());
    return texts;
}

HTREEITEM ChildNamed(CTreeCtrl& tree, HTREEITEM parent, const wchar_t* text) {
    for (HTREEITEM child = tree.GetChildItem(parent); child; child = tree.GetNextSiblingItem(child))
        if (tree.GetItemText(child) == text) return child;
    return nullptr;
}

std::wstring WindowText(CWnd* parent, int id) {
    HWND control = ::GetDlgItem(parent->GetSafeHwnd(), id);
    if (!control) return std::wstring();
    wchar_t text[512] = {0};
    ::GetWindowTextW(control, text, 512);
    return text;
}

std::wstring TextOfWindow(CWnd* window) {
    if (!window || !window->GetSafeHwnd()) return std::wstring();
    wchar_t text[512] = {0};
    ::GetWindowTextW(window->GetSafeHwnd(), text, 512);
    return text;
}

// Reads the control's own style bit, so a control in a hidden parent still counts as shown. A
// missing control counts as not shown.
bool IsShown(CWnd* parent, int id) {
    HWND control = ::GetDlgItem(parent->GetSafeHwnd(), id);
    return control && (::GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE);
}

void ClickButton(CWnd* parent, int id) { qvhost::Click(parent, id); }

}
