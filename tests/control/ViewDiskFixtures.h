#pragma once
// Fixtures of the explorer view's tests.
//
//   - ViewStage: the library's explorer view in a visible host window, made from InitDisk's
//     class as a host makes it, beside a stand-in main control that records what the view sends
//     it and a main socket with the status word a test gives it; replies are handed to the view
//     as the main control hands them (MM_RECEIVE);
//   - LiveExplorer: the whole client against a devserver of the test's own: the host, the main
//     control, the login view and the explorer view, logged in by typing.
#include "tests/control/ExplorerFixtures.h"
#include "tests/control/HostFixtures.h"
#include "tests/control/RemoteFixtures.h"
#include "control/explorer/ViewDisk.h"
#include <memory>
#include <string>
#include <vector>

namespace qvctl {

class ViewStage {
public:
    explicit ViewStage(int appType = 1, CSize size = CSize(960, 720));
    ~ViewStage();

    // Hands a reply to the view as the main control does.
    void Reply(const RecordPtr& record);
    // The login record of a user as the main control keeps it after a login (no server).
    void LoginRecord(const wchar_t* id = L"kim", int author = 3);
    // The lines of the MM_SEND records the main control got since the mark (posted ones after a pump).
    std::vector<std::string> SentSince(size_t mark);
    size_t Mark() const { return main.commands.size(); }

    qvtest::ScratchRegistry registry;
    qvtest::ScratchAppData appData;
    qvtest::MessageBoxRecorder boxes;
    Language language;
    MainSocket socket;
    CStandIn main;
    CStandIn host;
    CViewDisk* view = nullptr;
};

struct LiveExplorer {
    explicit LiveExplorer(const wchar_t* id = L"kim", const wchar_t* pw = L"kim1234");
    ~LiveExplorer();
    // Pumps until the view's server list, tree and notices settle (no new rows for a while).
    void Settle(DWORD quietMs = 300, DWORD timeoutMs = 5000);
    devserver::Server& server() { return stand.server.server; }
    // The last request of that command the server took, parsed.
    RecordPtr LastRequest(const char* command);

    qvhost::ClientStand stand;
    qvhost::CTestHost host;
    CViewDisk* view = nullptr;
};

// Column 0 texts of a list's rows, in order; the texts of a tree node's children.
std::vector<std::wstring> RowTexts(CListCtrl& list);
std::vector<std::wstring> ChildTexts(CTreeCtrl& tree, HTREEITEM parent);
HTREEITEM ChildNamed(CTreeCtrl& tree, HTREEITEM parent, const wchar_t* text);
// A control's window text.
std::wstring WindowText(CWnd* parent, int id);
bool IsShown(CWnd* parent, int id);
std::wstring TextOfWindow(CWnd* window);
// A click on a control with the mouse, as a person's (pressed and released in its middle).
void ClickButton(CWnd* parent, int id);

}
