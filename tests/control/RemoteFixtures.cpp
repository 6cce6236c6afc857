#include "tests/control/RemoteFixtures.h"
#include "tests/control/DialogFixtures.h"
#include "tests/control/DropFixtures.h"
#include "control/dialogs/FolderNameDialogRes.h"
#include "control/explorer/ControlMenuRes.h"
#include "control/explorer/DragDropManager.h"
#include "control/main/ControlGlobals.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "common/PathUtil.h"
#include "common/QuarvSettings.h"
#include "common/QuarvText.h"
#include "ui/Skin.h"

namespace qvctl {

// Fields in more are set after those in keys, and Build runs only once both sets are in.
RecordPtr MakeRecord(const char* command, const char* sub, Keys keys, Keys more) {
    RecordPtr record(new CQuarvParse);
    record->Reset();
    record->SetCommand(command);
    record->SetSubCommand(sub);
    for (const auto& key : keys) record->SetString(key.first, key.second);
    for (const auto& key : more) record->SetString(key.first, key.second);
    record->Build();
    return record;
}

// The status value "end" makes Reply finish a listing instead of adding the record as a node.
RecordPtr ListingEnd(const wchar_t* path, const wchar_t* option) {
    return MakeRecord("file", "list", {{"option", option}, {"status", L"end"}, {"path", path}});
}

// The program folder is written on each call, but the skin is loaded only once per process.
void UseProgramSkin() {
    CQuarvSettings::WriteProgramFolder(GetProgramFolder());
    static bool loaded = false;
    if (loaded) return;
    g_skin.Init(APP_TYPE_DESKTOP, CSkin::GetSkinFolder());
    loaded = true;
}

// A null name presses Cancel instead of typing and pressing OK. The script keeps only the pointer,
// so the text must stay valid until Run returns. The final check fails if the dialog step did not
// run exactly once.
void NewFolderInDialog(CWnd* control, const wchar_t* name) {
    ModalScript script;
    script.Then([name](CWnd* d) {
        if (name) qvctl::Type(d, IDC_FOLDERNAME_EDIT, name);
        qvctl::Click(d, name ? IDOK : IDCANCEL);
    });
    PointerLock screen;  // a dialog takes the mouse while it is up
    script.Run([control]() -> INT_PTR { return control->SendMessage(WM_COMMAND, ID_CONTROLMENU_NEWFOLDER, 0); });
    CHECK(script.StepsRun() == 1);
}

// The user name is kept in id because Login prefers it to its own argument.
ServerSession::ServerSession(const dstest::Stand& stand, const wchar_t* user, const wchar_t* pw)
    : dstest::Session(stand, user, pw), id(user) {}

// The controls fill the view down to height, and below adds empty space under them. The handlers
// capture this, so the stage has to stay at one address while its windows can still receive
// messages.
RemoteStage::RemoteStage(bool visible, int width, int height, int below)
    : main(Role::MainControl), view(Role::ExplorerView, visible, width, height + below) {
    UseProgramSkin();
    // A stage on the screen is for the pointer: other test programs' windows stay behind it.
    if (visible) KeepInFront(view.m_hWnd);
    // With these values the tree spans x 0 to 300 and the list starts at 304; both begin under
    // title bars 25 pixels high.
    const int left = 300, gap = 4;
    REQUIRE(pane.Create(nullptr, L"REMOTE_FOLDER_TITLE", WS_CHILD | WS_VISIBLE, CRect(0, 0, left, 25), &view, 0));
    REQUIRE(tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                            TVS_EDITLABELS | TVS_SHOWSELALWAYS,
                        CRect(0, 25, left, height), &view, 209));
    REQUIRE(filePane.Create(nullptr, L"REMOTE_FILE_TITLE", WS_CHILD | WS_VISIBLE, CRect(left + gap, 0, width, 25), &view, 0));
    REQUIRE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_EDITLABELS | LVS_SHOWSELALWAYS,
                        CRect(left + gap, 25, width, height), &view, 210));
    pane.SetTitle(GetLangText(9890));
    filePane.SetCaption(GetLangText(5000));
    list.InitColumns();
    tree.InitImages();
    tree.ResetRoots();
    tree.SetHistory(&pane);
    localFolder.Flags = FIF_CURRENT_FOLDER | FIF_LOCAL_FOLDER;
    localFolder.Rights = FIR_ALL;
    FILEITEMDATA::SetText(localFolder.Path, appData.Path().c_str());
    qvtest::Pump(30);  // the posted image lists
    CDragDropManager::Global.Reset();

    view.Answer(MM_REMOTELIST, [this](WPARAM, LPARAM a) -> LRESULT {
        OnRemoteList(reinterpret_cast<CQuarvParse*>(a));
        return 0;
    });
    // The tree selection changes first, since the list takes its parent from the record that is
    // selected then.
    view.Answer(MM_OPEN, [this](WPARAM, LPARAM a) -> LRESULT {
        tree.SelectRecord(reinterpret_cast<FILEITEMDATA*>(a));
        list.DeleteAllItems();
        list.SetParentItem(tree.GetSelectedRecord());
        return 0;
    });
    view.Answer(MM_MAKEFOLDER, [this](WPARAM, LPARAM a) -> LRESULT {
        Forward(reinterpret_cast<CQuarvParse*>(a), true);
        return 0;
    });
    // Delete is sent rather than posted, so main has handled the request before this handler
    // returns. New folder and rename wait for the message pump.
    view.Answer(MM_DELETE, [this](WPARAM, LPARAM a) -> LRESULT {
        Forward(reinterpret_cast<CQuarvParse*>(a), false);
        return 0;
    });
    view.Answer(MM_RENAME, [this](WPARAM, LPARAM a) -> LRESULT {
        Forward(reinterpret_cast<CQuarvParse*>(a), true);
        return 0;
    });
    // Clearing historyFlag before the selection moves makes the next OnRemoteList skip AddHistory,
    // so going back or forward adds no new entry. A null item leaves the flag alone.
    auto history = [this](WPARAM, LPARAM a) -> LRESULT {
        if (!a) return 0;
        historyFlag = false;
        tree.SelectItem(reinterpret_cast<HTREEITEM>(a));
        return 0;
    };
    view.Answer(MM_BACK, history);
    view.Answer(MM_FORWARD, history);
    view.Answer(MM_UP, [this](WPARAM, LPARAM) -> LRESULT {
        HTREEITEM selected = tree.GetSelectedItem();
        HTREEITEM parent = selected ? tree.GetParentItem(selected) : nullptr;
        if (parent) tree.SelectItem(parent);
        return 0;
    });
    view.Answer(MM_FOCUS, [this](WPARAM, LPARAM a) -> LRESULT {
        focused = static_cast<int>(a);
        return 0;
    });
    view.Answer(MM_REFRESH, [this](WPARAM, LPARAM a) -> LRESULT {
        Refresh(a);
        return 0;
    });
    main.Answer(MM_REFRESH, [this](WPARAM, LPARAM a) -> LRESULT {
        Refresh(a);
        return 0;
    });
    // 210 is the control id given to the list above; any other focus value takes the transfer from
    // the tree.
    view.Answer(MM_DOWNLOAD, [this](WPARAM, LPARAM) -> LRESULT {
        if (focused == 210) list.SetTransferData(&localFolder, MM_DOWNLOAD);
        else tree.SetTransferData(&localFolder, MM_DOWNLOAD);
        main.SendMessage(WM_QUARV_COMMAND, MM_DOWNLOAD, 0);
        return 0;
    });
    // Answers are only queued here, and nothing reaches the controls until Deliver runs. Without a
    // session the request gets no answer.
    main.Answer(MM_SEND, [this](WPARAM, LPARAM a) -> LRESULT {
        if (m_session && a)
            for (RecordPtr& reply : m_session->AskUntilQuiet(*reinterpret_cast<CQuarvParse*>(a))) replies.push_back(std::move(reply));
        return 0;
    });
}

// The globals outlive the stage, so they are cleared for the next one, and the tree lets go of its
// pointer to pane.
RemoteStage::~RemoteStage() {
    CDragDropManager::Global.Cancel();
    tree.SetHistory(nullptr);
    g_LoginInfo.Reset();
    g_selectedItem.Reset();
}

// Only the pointer travels in the message. With post set, the record must stay alive until main's
// queue has been pumped.
void RemoteStage::Forward(CQuarvParse* request, bool post) {
    if (!request) return;
    if (post) main.PostMessage(WM_QUARV_COMMAND, MM_SEND, reinterpret_cast<LPARAM>(request));
    else main.SendMessage(WM_QUARV_COMMAND, MM_SEND, reinterpret_cast<LPARAM>(request));
}

// Any option other than "folder" also empties the list and ties it to the selected node. The id is
// filled in only when the request lacks one, and Build follows so the record is complete before it
// is posted.
void RemoteStage::OnRemoteList(CQuarvParse* request) {
    if (!request) return;
    if (!request->Check("option", L"folder")) {
        list.DeleteAllItems();
        list.SetParentItem(tree.GetSelectedRecord());
        status = (GetLangText(9872) + L" : " + request->GetString("path")).GetString();
    }
    if (!request->IsKey("id")) request->SetString("id", g_LoginInfo.GetID());
    if (historyFlag) pane.AddHistory(tree.GetSelectedItem());
    // Suppression lasts for one listing only.
    historyFlag = true;
    request->Build();
    Forward(request, true);
    filePane.SetCaption(GetLangText(9897) + request->GetString("path"));
}

// Zero means all four low bits. Bit 4 empties the list, and either 4 or 8 requests a listing: 8
// alone keeps the rows, while 3 does nothing.
void RemoteStage::Refresh(LPARAM bits) {
    if (bits == 0) bits = 0xF;
    if (bits & 4) list.DeleteAllItems();
    if (!(bits & 0xC)) return;
    CQuarvParse* request = tree.PrepareListing(tree.GetSelectedItem(), (bits & 4) != 0);
    if (!request) return;
    request->SetString("id", g_LoginInfo.GetID());
    request->SetString("quota", L"0");
    request->Build();
    Forward(request, true);
}

void RemoteStage::Reply(CQuarvParse* record) {
    if (!record || !record->IsCommand("file")) return;
    if (record->IsSubCommand("list")) {
        if (record->Check("status", L"end")) {
            tree.CountChildren();
            list.Sort();
            // A size that is zero or missing leaves the stored one untouched.
            if (record->GetInt64("size") > 0) g_LoginInfo.SetInt64("size", record->GetInt64("size"));
            if (record->IsKey("info")) {
                list.SendMessage(WM_QUARV_COMMAND, MM_RECEIVE, reinterpret_cast<LPARAM>(record));
                tree.SendMessage(WM_QUARV_COMMAND, MM_RECEIVE, reinterpret_cast<LPARAM>(record));
            }
            return;
        }
        // Read before AddNode, so the choice to add a row rests on the tree's state before the new
        // node.
        const BOOL shown = tree.IsShownListing();
        tree.AddNode(record);
        if (!record->Check("option", L"folder") && shown) list.AddRow(record);
    } else if (record->IsSubCommand("make")) {
        if (record->Check("status", L"ok")) {
            tree.AddNode(record);
            list.AddRow(record);
            list.Sort();
        } else if (record->Check("status", L"error")) {
            status = (GetLangText(9870) + L" : " + GetLangText(record->GetInt("num"))).GetString();
        }
    } else if (record->IsSubCommand("update") && record->Check("option", L"file")) {
        // The old name is looked up only under the selected node; if it is not there, the tree
        // stays as it is.
        if (HTREEITEM node = tree.FindChild(tree.GetSelectedItem(), record->GetString("oldname")))
            tree.RenameNode(node, record);
    } else if (record->IsSubCommand("search")) {
        list.AddRow(record);
    }
}

// The id argument counts only when there is no session. Login record and socket status are set
// before the roots are rebuilt, and the list has its parent before the personal root is selected.
void RemoteStage::Login(const wchar_t* id, const wchar_t* dept) {
    g_LoginInfo.Reset();
    g_LoginInfo.SetCommand("login");
    g_LoginInfo.SetString("id", m_session ? m_session->id.c_str() : id);
    g_LoginInfo.SetString("domain", L"demo");
    g_LoginInfo.SetString("deptname", dept);
    g_LoginInfo.SetString("status", L"ok");
    g_LoginInfo.Build();
    socket.SetStatus(SOCK_STATUS_CONNECTED | SOCK_STATUS_LOGIN);
    tree.ResetRoots();
    list.DeleteAllItems();
    list.SetParentItem(tree.GetNodeRecord(tree.GetRootOfKind(FIF_AREA_PERSONAL)));
    tree.SelectItem(tree.GetRootOfKind(FIF_AREA_PERSONAL));
}

// The socket stays connected but loses its login bit; g_LoginInfo keeps its contents.
void RemoteStage::Logout() {
    socket.SetStatus(SOCK_STATUS_CONNECTED);
    tree.ResetRoots();
    list.DeleteAllItems();
}

// The queue is moved out first, so replies arriving while Reply runs land in the emptied vector
// and wait for the next call. Returns how many were handled.
int RemoteStage::Deliver() {
    std::vector<RecordPtr> waiting = std::move(replies);
    replies.clear();
    for (RecordPtr& reply : waiting) Reply(reply.get());
    return static_cast<int>(waiting.size());
}

// One quiet pump is not enough: a second must also bring nothing. If replies come in round one and
// none after, it returns in round two. After 20 rounds it gives up without reporting an error.
void RemoteStage::Settle() {
    for (int round = 0; round < 20; ++round) {
        qvtest::Pump(20);
        if (Deliver() == 0 && replies.empty()) {
            qvtest::Pump(20);
            if (replies.empty()) return;
        }
    }
}

// Searches one level only and returns the first exact match, or null. TVI_ROOT stands for the
// top-level nodes.
HTREEITEM RemoteStage::Node(HTREEITEM parent, const wchar_t* text) {
    HTREEITEM child = parent == TVI_ROOT ? tree.GetRootItem() : tree.GetChildItem(parent);
    for (; child; child = tree.GetNextSiblingItem(child))
        if (tree.GetItemText(child) == text) return child;
    return nullptr;
}

std::vector<std::wstring> RemoteStage::Children(HTREEITEM parent) {
    std::vector<std::wstring> out;
    for (HTREEITEM child = tree.GetChildItem(parent); child; child = tree.GetNextSiblingItem(child))
        out.push_back(tree.GetItemText(child).GetString());
    return out;
}

std::vector<std::wstring> RemoteStage::Rows() {
    std::vector<std::wstring> out;
    for (int row = 0; row < list.GetItemCount(); ++row) out.push_back(list.GetItemText(row, 0).GetString());
    return out;
}

// Compares the first column and gives -1 when no row matches.
int RemoteStage::RowOf(const wchar_t* text) {
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (list.GetItemText(row, 0) == text) return row;
    return -1;
}

// The counter moves only for MM_SEND commands that carry a record, so from skips requests, not
// commands. For send, refresh, send and from 1, the result is the second send. The pointers still
// belong to main.commands.
std::vector<const CQuarvParse*> RemoteStage::Sent(size_t from) const {
    std::vector<const CQuarvParse*> out;
    size_t n = 0;
    for (const CStandIn::Command& command : main.commands)
        if (command.code == MM_SEND && command.record && n++ >= from) out.push_back(command.record.get());
    return out;
}

}
