// The explorer's shared right-click menu: its texts from the language, the items it greys for the
// login state, the clicked item and the two lists' current folders, and a real pop-up that a
// person answers.
#include "tests/control/ExplorerFixtures.h"
#include "tests/control/DropFixtures.h"
#include "control/explorer/ControlMenu.h"
#include <vector>

namespace {

// A window that keeps the commands it is sent.
class CCommandRecorder : public CWnd {
public:
    // A pop-up needs an owner with a real handle to deliver its command to, so the window is
    // created at once.
    CCommandRecorder() { REQUIRE(CreateEx(0, nullptr, L"owner", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr)); }
    ~CCommandRecorder() override { DestroyWindow(); }
    std::vector<UINT> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        // The low word of wParam is the item id; the high word tells where the command came from
        // and would spoil the comparison.
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

// This order is also the order of the ids in EnabledItems' result, so the expected strings further
// down must follow it.
const UINT kItems[] = {ID_CONTROLMENU_PROPERTY, ID_CONTROLMENU_NEWFOLDER, ID_CONTROLMENU_SHARE, ID_CONTROLMENU_DOWNLOAD,
                       ID_CONTROLMENU_DELETE,   ID_CONTROLMENU_RENAME,    ID_CONTROLMENU_UPLOAD, ID_CONTROLMENU_RELOAD,
                       ID_CONTROLMENU_SENDMAIL};

std::string EnabledItems(CMenu* menu) {
    std::string out;
    // GetMenuState returns -1 for an id the menu lacks. That has all bits set, so a missing item
    // counts as not enabled.
    for (UINT id : kItems)
        if (!(menu->GetMenuState(id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED))) out += std::to_string(id) + " ";
    return out;
}

}

TEST_CASE("The explorer menu takes its item texts from the language and keeps its item ids") {
    // Stands before the menu so that Korean is in force when the texts are loaded.
    qvctl::Language korean(L"Korean");
    std::unique_ptr<CControlMenu> menu(CControlMenu::Create(0));
    REQUIRE(menu);
    REQUIRE(menu->GetSubMenu());
    const std::pair<UINT, const wchar_t*> expected[] = {
        {ID_CONTROLMENU_NEWFOLDER, L"새 폴더 (&N)"}, {ID_CONTROLMENU_RENAME, L"이름 바꾸기 (&M)"},
        {ID_CONTROLMENU_DELETE, L"삭제 (&C)"},      {ID_CONTROLMENU_RELOAD, L"새로 고침 (&E)"},
        {ID_CONTROLMENU_SHARE, L"공유 (&S)"},       {ID_CONTROLMENU_DOWNLOAD, L"다운로드 (&D)"},
        {ID_CONTROLMENU_UPLOAD, L"업로드 (&U)"},    {ID_CONTROLMENU_SENDMAIL, L"메일 보내기 (&A)"},
        {ID_CONTROLMENU_PROPERTY, L"속성 (&R)"},
    };
    for (const auto& item : expected) {
        CString text;
        // Looked up by id, so the separators and the position of an item play no part.
        menu->GetSubMenu()->GetMenuString(item.first, text, MF_BYCOMMAND);
        INFO("item " << item.first);
        CHECK(qvtest::Narrow(text) == qvtest::Narrow(item.second));
    }
    // Nine items and two separators, in the resource's order.
    CHECK(menu->GetSubMenu()->GetMenuItemCount() == 11);
    CHECK(menu->GetSubMenu()->GetMenuItemID(0) == ID_CONTROLMENU_NEWFOLDER);
    CHECK(menu->GetSubMenu()->GetMenuItemID(10) == ID_CONTROLMENU_PROPERTY);

    // The other pop-ups keep their resource texts.
    std::unique_ptr<CControlMenu> user(CControlMenu::Create(2));
    CString text;
    // Korean is still in force here, so the English text shows that this pop-up is left
    // untranslated.
    user->GetSubMenu()->GetMenuString(ID_CONTROLMENU_ADDUSER, text, MF_BYCOMMAND);
    CHECK(qvtest::Narrow(text) == "Add User (&A)");
}

TEST_CASE("The explorer menu enables what the login, the item and both lists' folders allow") {
    // UpdateMenu is not handed the two lists. They are stood in for by children 210 and 212 of the
    // registered explorer view, so the view has to exist before them.
    qvctl::CStandIn view(qvctl::Role::ExplorerView);
    // The children are given the addresses of these two, so the loop can change a folder between
    // rows without making the windows again.
    FILEITEMDATA remoteFolder, localFolder;
    qvctl::FolderChild remote(&view, 210, &remoteFolder), local(&view, 212, &localFolder);
    // Each piece ends in a blank because EnabledItems writes one after every id. Sums of them must
    // keep the order P N S D C M U E A.
    const std::string P = std::to_string(ID_CONTROLMENU_PROPERTY) + " ", N = std::to_string(ID_CONTROLMENU_NEWFOLDER) + " ",
                      S = std::to_string(ID_CONTROLMENU_SHARE) + " ", D = std::to_string(ID_CONTROLMENU_DOWNLOAD) + " ",
                      C = std::to_string(ID_CONTROLMENU_DELETE) + " ", M = std::to_string(ID_CONTROLMENU_RENAME) + " ",
                      U = std::to_string(ID_CONTROLMENU_UPLOAD) + " ", E = std::to_string(ID_CONTROLMENU_RELOAD) + " ",
                      A = std::to_string(ID_CONTROLMENU_SENDMAIL) + " ";
    // The status, flags and rights go straight to UpdateMenu, while remoteRights and localFlags
    // reach it through the folders. The two local file rows differ only in remoteRights: 0x1D
    // leaves upload grey and 0x02 enables it. Status 0x61 lacks the bit 0x2 that 0x3 has and still
    // gets a logged-in menu.
    struct Case {
        const char* what;
        DWORD status, flags, rights, remoteRights, localFlags;
        std::string enabled;  // in the order of kItems
    } cases[] = {
        {"logged out, own folder", 0x1, 0x1000200, 0xFFFF, 0xFF, 0x2000, P},
        {"own folder", 0x3, 0x1000200, 0xFFFF, 0xFF, 0x2000, P + N + S + D + C + M + E + A},
        {"transfer running counts as logged in", 0x61, 0x1000100, 255, 0xFF, 0x2000, P + N + D + C + M + E + A},
        {"file of another user's share with rights 4", 0x3, 0x4080100, 4, 0, 0x2000, P + D + E + A},
        {"shared own folder", 0x3, 0x1000600, 0xFFFF, 0xFF, 0x2000, P + N + S + D + E},
        {"the list's current folder", 0x3, 0x81000200, 255, 0xFF, 0x2000, P + N + S + D + E + A},
        {"personal root", 0x3, 0x11000000, 255, 0xFF, 0x2000, P + N},
        {"group folder with rights 8", 0x3, 0x2010200, 8, 0, 0x2000, P + N + M + E},
        {"local file, server folder without upload", 0x3, 0x1000, 0xFFFFFFFF, 0x1D, 0x2000, P + C + M + E},
        {"local file, server folder with upload", 0x3, 0x1000, 0xFFFFFFFF, 0x02, 0x2000, P + C + M + U + E},
        {"server file, the local list in a shell object", 0x3, 0x1000100, 255, 0xFF, 0x4000, P + N + C + M + E + A},
        {"rename by right 0x08 alone", 0x3, 0x2000100, 0x08, 0, 0x2000, P + M + E},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.what));
        remoteFolder.Rights = c.remoteRights;
        localFolder.Flags = c.localFlags;
        // A new menu for each row, so items greyed by the row before cannot carry over.
        std::unique_ptr<CControlMenu> menu(CControlMenu::Create(0));
        menu->UpdateMenu(c.status, c.flags, c.rights);
        CHECK(EnabledItems(menu->GetSubMenu()) == c.enabled);
    }

    // Without lists to ask, their folders count as 0: no upload, download allowed.
    remote.DestroyWindow();
    local.DestroyWindow();
    std::unique_ptr<CControlMenu> menu(CControlMenu::Create(0));
    menu->UpdateMenu(0x3, 0x1000100, 255);
    CHECK(EnabledItems(menu->GetSubMenu()) == P + N + D + C + M + E + A);
}

TEST_CASE("A tracked explorer menu sends the item a person picks to its owner, and nothing when closed" * doctest::test_suite("alone")) {
    qvctl::Language english;
    CCommandRecorder owner;
    qvctl::PointerLock screen;  // a menu takes the mouse while it is up: another program's click closes it
    {
        std::unique_ptr<CControlMenu> menu(CControlMenu::Create(0));
        menu->UpdateMenu(0x3, 0x1000200, 0xFFFF);
        // Another program's window taking the activation can close a menu at once: tracked again.
        std::unique_ptr<qvctl::MenuPicker> picker;
        // picker starts out null, so the first pass always runs. The loop ends with the first menu
        // that really opened, or after five tries.
        for (int attempt = 0; attempt < 5 && !(picker && picker->opened); ++attempt) {
            // Has to be in place before Track, because a tracked menu holds the call until it is
            // closed.
            picker.reset(new qvctl::MenuPicker(ID_CONTROLMENU_RENAME));
            CHECK(menu->Track(&owner, 50, 50));
            // Lets a command still waiting in the queue reach the owner before it is counted.
            qvtest::Pump(50);
        }
        REQUIRE(picker->opened);
        CHECK(Enabled(*picker, ID_CONTROLMENU_RENAME));
        CHECK_FALSE(Enabled(*picker, ID_CONTROLMENU_UPLOAD));
        // Exactly one: tries whose menu never opened must not have sent anything.
        REQUIRE(owner.commands.size() == 1);
        CHECK(owner.commands[0] == ID_CONTROLMENU_RENAME);
    }
    {
        std::unique_ptr<CControlMenu> menu(CControlMenu::Create(0));
        // Status 0 is the logged-out state, which greys the delete item even though the flags and
        // rights are those of the menu above.
        menu->UpdateMenu(0, 0x1000200, 0xFFFF);
        std::unique_ptr<qvctl::MenuPicker> picker;
        for (int attempt = 0; attempt < 5 && !(picker && picker->opened); ++attempt) {
            picker.reset(new qvctl::MenuPicker(ID_CONTROLMENU_DELETE));  // greyed: the menu is closed instead
            menu->Track(&owner, 50, 50);
            qvtest::Pump(50);
        }
        CHECK(picker->opened);
        // The owner is shared by both blocks, so this 1 is still the rename from the first.
        CHECK(owner.commands.size() == 1);
    }
}
