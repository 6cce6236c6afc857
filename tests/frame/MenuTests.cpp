/*
 * Tests the menu wrapper on a menu loaded from resources, on one built item by item, and on a
 * pop-up that is really opened and driven by keys. Items are addressed either by command id or by
 * position, and the flag passed with each call decides which. Submenu wrappers are borrowed from
 * their parent menu, while a menu the test creates belongs to its wrapper until it is detached or
 * destroyed. Opening a pop-up blocks until it closes, so its key is queued beforehand and a timer
 * stands by to end it.
 */
#include "tests/frame/ControlFixtures.h"
#include "tests/frame/FrameTestRes.h"

namespace {

std::string StateOf(const CMenu& menu, UINT id) {
    UINT state = menu.GetMenuState(id, MF_BYCOMMAND);
    // This has to come before the flag tests: -1 has every bit set, so a missing item would read
    // as "grayed+checked".
    if (state == static_cast<UINT>(-1)) return "missing";
    std::string out;
    out += (state & MF_GRAYED) ? "grayed" : "enabled";
    if (state & MF_CHECKED) out += "+checked";
    return out;
}

// Ends a menu that a test could not drive, so the run never hangs.
void CALLBACK EndStuckMenu(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    ::EndMenu();
}

}

TEST_CASE("A menu loads through the module chain and reports its items") {
    HMODULE library = LoadLibraryW(L"frame_testdll.dll");
    REQUIRE(library);
    AfxSetResourceHandle(library);  // searched first, holds no menu of that id
    CMenu menu;
    CHECK(menu.LoadMenu(IDR_TEST_MENU));
    // The global setting is cleared before the library is freed, so no later search goes to an
    // unloaded module.
    AfxSetResourceHandle(nullptr);
    FreeLibrary(library);
    REQUIRE(menu.m_hMenu);

    CHECK(menu.GetMenuItemCount() == 1);
    CMenu* file = menu.GetSubMenu(0);
    REQUIRE(file);
    CHECK(file == menu.GetSubMenu(0));
    CHECK(menu.GetSubMenu(5) == nullptr);
    CHECK(file->GetMenuItemCount() == 4);
    // The separator has no command and reports id 0.
    const UINT ids[] = {ID_TEST_OPEN, ID_TEST_SAVE, 0, ID_TEST_EXIT};
    for (int i = 0; i < 4; ++i) CHECK(file->GetMenuItemID(i) == ids[i]);
    CString text;
    // The length includes the ampersand that marks the mnemonic: "E&xit" has five characters.
    CHECK(file->GetMenuString(ID_TEST_EXIT, text, MF_BYCOMMAND) == 5);
    CHECK(text == L"E&xit");
    CHECK(file->GetMenuString(0, text, MF_BYPOSITION) == 5);
    CHECK(text == L"&Open");
    CHECK(file->GetMenuString(99, text, MF_BYCOMMAND) == 0);
    // The text still held "&Open" from the call before, so a failed query must clear it.
    CHECK(text.IsEmpty());

    CHECK(StateOf(*file, ID_TEST_SAVE) == "grayed");
    // Both EnableMenuItem and CheckMenuItem return the state before the change, which is why the
    // new state is read separately below.
    CHECK(file->EnableMenuItem(ID_TEST_SAVE, MF_BYCOMMAND | MF_ENABLED) == MF_GRAYED);
    CHECK(file->CheckMenuItem(ID_TEST_OPEN, MF_BYCOMMAND | MF_CHECKED) == MF_UNCHECKED);
    CHECK(StateOf(*file, ID_TEST_SAVE) == "enabled");
    CHECK(StateOf(*file, ID_TEST_OPEN) == "enabled+checked");
    CHECK(file->EnableMenuItem(99, MF_BYCOMMAND | MF_GRAYED) == static_cast<UINT>(-1));
    // TRUE means by position, and position 1 is the Save item. The two queries below return the
    // same item, first as a position and then as its command id.
    CHECK(file->SetDefaultItem(1, TRUE));
    CHECK(file->GetDefaultItem(GMDI_USEDISABLED, TRUE) == 1);
    CHECK(file->GetDefaultItem(GMDI_USEDISABLED) == ID_TEST_SAVE);

    CMenu* stray = CMenu::FromHandle(nullptr);
    CHECK(stray == nullptr);
}

TEST_CASE("Items are appended, inserted, changed and removed") {
    CMenu popup;
    REQUIRE(popup.CreatePopupMenu());
    CHECK(popup.AppendMenu(MF_STRING, ID_TEST_OPEN, L"Open"));
    CHECK(popup.AppendMenu(MF_SEPARATOR));
    CHECK(popup.AppendMenu(MF_STRING, ID_TEST_EXIT, L"Exit"));
    // Inserting at position 1 moves the separator to 2 and Exit to 3.
    CHECK(popup.InsertMenu(1, MF_BYPOSITION | MF_STRING, ID_TEST_SAVE, L"Save"));
    CHECK(popup.ModifyMenu(ID_TEST_SAVE, MF_BYCOMMAND | MF_STRING, ID_TEST_SAVE, L"Save as"));

    CMenu recent;
    REQUIRE(recent.CreatePopupMenu());
    CHECK(recent.AppendMenu(MF_STRING, ID_TEST_RECENT, L"one.txt"));
    // A menu destroys its submenus along with itself, so the wrapper must let go of the handle
    // here; otherwise it would have two owners.
    CHECK(popup.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(recent.Detach()), L"Recent"));

    std::vector<std::string> items;
    for (int i = 0; i < popup.GetMenuItemCount(); ++i) {
        CString text;
        popup.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        // A separator has no text and is written as "-" to make its place visible in the joined
        // list.
        items.push_back(text.IsEmpty() ? "-" : qvtest::Narrow(text));
    }
    CHECK(frametest::Join(items) == "Open,Save as,-,Exit,Recent");
    CHECK(popup.GetSubMenu(4)->GetMenuItemID(0) == ID_TEST_RECENT);

    // Position 2 is the separator. With Save deleted too, Open, Exit and Recent remain.
    CHECK(popup.RemoveMenu(2, MF_BYPOSITION));
    CHECK(popup.DeleteMenu(ID_TEST_SAVE, MF_BYCOMMAND));
    CHECK(popup.GetMenuItemCount() == 3);
    CHECK_FALSE(popup.DeleteMenu(ID_TEST_SAVE, MF_BYCOMMAND));

    // Creating again replaces the held menu.
    HMENU first = popup.m_hMenu;
    REQUIRE(popup.CreatePopupMenu());
    CHECK_FALSE(::IsMenu(first));
    CHECK(popup.GetMenuItemCount() == 0);
    CHECK(popup.DestroyMenu());
    // A count of -1 reports that there is no menu, unlike the 0 of an empty one above.
    CHECK(popup.GetMenuItemCount() == -1);
}

TEST_CASE("A tracked pop-up menu returns the command that the keyboard chose") {
    frametest::CTestParent owner;
    CMenu menu;
    REQUIRE(menu.LoadMenu(IDR_TEST_MENU));
    CMenu* file = menu.GetSubMenu(0);
    REQUIRE(file);

    struct Row {
        const char* name;
        WPARAM key;
        UINT message;
        UINT expected;
    };
    const Row rows[] = {
        {"mnemonic", 'x', WM_CHAR, ID_TEST_EXIT},
        {"escape", VK_ESCAPE, WM_KEYDOWN, 0},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        // Queued before the menu opens: its loop reads the key as a person's typing.
        owner.PostMessage(row.message, row.key, 1);
        // Without a window the system chooses the timer's id, so the returned value is the one to
        // kill. If the key fails to close the menu, the callback does so after five seconds and
        // the row fails instead of hanging.
        UINT_PTR guard = ::SetTimer(nullptr, 0, 5000, &EndStuckMenu);
        // TPM_RETURNCMD makes the call return the chosen id instead of sending a command to the
        // owner; 0 means that the menu was closed without a choice.
        BOOL chosen = file->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, 20, 20, &owner);
        ::KillTimer(nullptr, guard);
        CHECK(static_cast<UINT>(chosen) == row.expected);
        // Messages left over from this menu are handled now, so they cannot reach the next one.
        qvtest::Pump(20);
    }
}
