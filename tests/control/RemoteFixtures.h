#pragma once
// The remote side of the explorer on the screen, with the explorer view played as its Part says:
//
//     qvctl::RemoteStage stage;              // view, remote pane, tree, list and list title bar
//     stage.Reply(qvctl::MakeRecord("file", "list", {{"type", L"D"}, {"alias", L"A"}, ...}));
//     qvctl::ServerSession session(stand, L"kim", L"kim1234");
//     stage.Connect(session);                // requests go to the server from now on
//     stage.Login();                         // roots rebuilt, the personal root listed
//     stage.Deliver();                       // the server's replies handed to the controls
//
// The view forwards what the controls send it (MM_REMOTELIST, MM_MAKEFOLDER, MM_DELETE,
// MM_RENAME as MM_SEND to the main control; MM_OPEN, MM_BACK, MM_FORWARD, MM_UP, MM_REFRESH as
// the view does) and routes "file" replies to the tree and the list. The main control is a
// stand-in that keeps every record; with a session connected it also sends each MM_SEND to the
// server and keeps the replies until Deliver.
#include "tests/control/ExplorerFixtures.h"
#include "tests/devserver/DevServerFixtures.h"
#include "control/explorer/RemoteFile.h"
#include "control/explorer/RemoteFilePane.h"
#include "control/explorer/RemotePane.h"
#include "control/explorer/RemoteTree.h"
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qvctl {

using RecordPtr = std::unique_ptr<CQuarvParse>;
using Keys = std::initializer_list<std::pair<const char*, const wchar_t*>>;
// A record of the command with text keys, in order, then the keys of more (set again when named twice).
RecordPtr MakeRecord(const char* command, const char* sub, Keys keys, Keys more = {});
// The closing record of a listing ("file"/"list" with "status" "end").
RecordPtr ListingEnd(const wchar_t* path, const wchar_t* option = L"all");
// Texts narrowed for checks.
inline std::string N(const CString& text) { return qvtest::Narrow(text); }
inline std::string N(const wchar_t* text) { return qvtest::Narrow(text); }
inline std::string N(const std::wstring& text) { return qvtest::Narrow(text.c_str()); }

// The skin table filled from the skin folder beside the test program (once per process), and
// the settings that name that folder.
void UseProgramSkin();

// New folder of a control (its menu command) answered in the folder-name dialog: the name typed
// and OK, or Cancel for null.
void NewFolderInDialog(CWnd* control, const wchar_t* name);

// A main-server connection logged in as a user, blocking, for the stage's requests.
class ServerSession : public dstest::Session {
public:
    ServerSession(const dstest::Stand& stand, const wchar_t* id, const wchar_t* pw);
    std::wstring id;
};

class RemoteStage {
public:
    // Hidden unless asked: real input of other test programs on the display must not land on it.
    // below: room under the remote controls for a test's own windows.
    explicit RemoteStage(bool visible = false, int width = 900, int height = 560, int below = 0);
    ~RemoteStage();

    // The explorer view's "file" reply handler.
    void Reply(CQuarvParse* record);
    void Reply(const RecordPtr& record) { Reply(record.get()); }
    // Requests go to this server session from now on (null: only to the stand-in).
    void Connect(ServerSession* session) { m_session = session; }
    // The view's login: the login record for the session's user (or kim's), roots rebuilt, the
    // list on the personal root and the personal root selected (which lists it).
    void Login(const wchar_t* id = L"kim", const wchar_t* dept = L"영업팀");
    void Logout();
    // Hands the server's waiting replies to the reply handler, in order; the number handed.
    int Deliver();
    // Pumps the thread's messages, then delivers, until nothing more arrives.
    void Settle();

    // The tree's node with this text under the parent (TVI_ROOT: a root), or null.
    HTREEITEM Node(HTREEITEM parent, const wchar_t* text);
    // The texts of a node's children, in their order.
    std::vector<std::wstring> Children(HTREEITEM parent);
    // Column 0 texts of the list's rows, in their order.
    std::vector<std::wstring> Rows();
    int RowOf(const wchar_t* text);
    // The records of the MM_SEND requests the main control got, from the first one on.
    std::vector<const CQuarvParse*> Sent(size_t from = 0) const;

    qvtest::ScratchRegistry registry;
    qvtest::ScratchAppData appData;
    Language language;
    MainSocket socket;
    CStandIn main;
    CStandIn view;
    CRemotePane pane;
    CRemoteTree tree;
    CRemoteFile list;
    CRemoteFilePane filePane;
    // The local list's folder that Download takes as its target, as the view's SetTarget(212).
    FILEITEMDATA localFolder;

    int focused = 0;
    bool historyFlag = true;
    std::vector<RecordPtr> replies;  // waiting for Deliver
    std::wstring status;          // the view's status line

private:
    void OnRemoteList(CQuarvParse* request);
    void Refresh(LPARAM bits);
    void Forward(CQuarvParse* request, bool post);
    ServerSession* m_session = nullptr;
};

}
