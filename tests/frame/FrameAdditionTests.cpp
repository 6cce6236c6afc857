// The text-to-object map, the web-address rule and Enter on owner-drawn buttons in dialogs.
#include "tests/frame/ControlFixtures.h"
#include "frame/OwnerDrawKeys.h"
#include "frame/WebAddress.h"
#include <vector>

namespace {

class CCounted : public CObject {
public:
    // The counter goes up here and down in the destructor, so it always equals the number of live
    // instances; the int it points to must outlive them.
    explicit CCounted(int* alive) : m_alive(alive) { ++*m_alive; }
    ~CCounted() override { --*m_alive; }
private:
    int* m_alive;
};

// The smallest dialog template: a popup with no controls (they are added as child windows).
struct EmptyTemplate {
    // The dialog manager reads the menu, class and title words directly behind the header. Zero in
    // each means no menu, the standard dialog class and an empty title.
    DLGTEMPLATE header;
    WORD menu, windowClass, title;
};

class CKeyDialog : public CDialog {
public:
    std::vector<std::string> events;
    // Neither handler calls the base class, so the dialog is not ended and the same window can
    // serve the later checks.
    void OnOK() override { events.push_back("ok"); }
    void OnCancel() override { events.push_back("cancel"); }
};

HWND AddButton(CWnd& parent, const wchar_t* text, DWORD style, int id, int x) {
    // For a child window the menu argument carries the control id, which is how a click on the
    // button reaches OnOK or OnCancel.
    return ::CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, 10, 70, 24,
                             parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             ::GetModuleHandleW(nullptr), nullptr);
}

MSG KeyDown(HWND wnd, WPARAM key) {
    MSG msg{};
    msg.hwnd = wnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    msg.lParam = 0x001C0001;
    return msg;
}

}

TEST_CASE("CMapStringToOb maps text to objects that stay the caller's") {
    int alive = 0;
    {
        CMapStringToOb map;
        map.InitHashTable(1000);
        CHECK(map.GetHashTableSize() == 1000);
        CCounted* first = new CCounted(&alive);
        CCounted* second = new CCounted(&alive);
        map.SetAt(L"2240", first);
        map[L"1000"] = second;
        CObject* found = nullptr;
        CHECK(map.Lookup(L"2240", found));
        CHECK(found == first);
        // "224" is only the beginning of a stored key; a lookup has to match the whole text.
        CHECK_FALSE(map.Lookup(L"224", found));
        CHECK(map.GetCount() == 2);

        // Replacing an entry hands back nothing: the old object is the owner's to free.
        CCounted* third = new CCounted(&alive);
        map.SetAt(L"2240", third);
        // Setting a key that is present changes its value in place, so the count stays at 2 while
        // three objects are alive: the displaced one was not deleted.
        CHECK(map.GetCount() == 2);
        CHECK(alive == 3);
        map.RemoveAll();
        CHECK(map.IsEmpty());
        // RemoveAll drops the entries and not the objects, so the three deletes below are what
        // bring the counter back to 0.
        CHECK(alive == 3);
        delete first;
        delete second;
        delete third;
    }
    CHECK(alive == 0);
}

TEST_CASE("Only http and https addresses count as web addresses") {
    struct Row { const wchar_t* url; bool web; };
    // The scheme is matched without regard to case, and a good scheme is not enough: a quote or a
    // line break later in the address still disqualifies it.
    const Row rows[] = {
        {L"http://example.com/", true},       {L"HTTPS://example.com/a?b=c", true},
        {L"mailto:a@example.com", false},     {L"file:///c:/windows/system32/calc.exe", false},
        {L"c:\\windows\\notepad.exe", false}, {L"javascript:alert(1)", false},
        {L"http://a\" -x", false},            {L"http://a\nb", false},
        {L"", false},
    };
    for (const Row& row : rows) {
        CAPTURE(qvtest::Narrow(row.url));
        CHECK(frame::IsWebAddress(row.url) == row.web);
    }
}

TEST_CASE("Enter on a focused owner-drawn button clicks that button, not the dialog's default") {
    // Zero-filling also sets the template's control count to 0, so nothing is read after the three
    // words.
    EmptyTemplate t{};
    t.header.style = WS_POPUP | WS_CAPTION;
    t.header.cx = 200;
    t.header.cy = 60;
    CKeyDialog dialog;
    REQUIRE(dialog.CreateIndirect(&t.header));
    HWND ok = AddButton(dialog, L"OK", BS_DEFPUSHBUTTON, IDOK, 10);
    HWND cancel = AddButton(dialog, L"Cancel", BS_OWNERDRAW, IDCANCEL, 90);
    HWND plain = AddButton(dialog, L"Plain", BS_PUSHBUTTON, 100, 170);
    REQUIRE(ok);
    REQUIRE(cancel);
    dialog.ShowWindow(SW_SHOW);

    ::SetFocus(cancel);
    REQUIRE(::GetFocus() == cancel);
    MSG enter = KeyDown(cancel, VK_RETURN);
    // The message goes straight to PreTranslateMessage, as a message loop would pass it before
    // dispatching. TRUE means the key was used up there.
    CHECK(dialog.PreTranslateMessage(&enter));
    qvtest::Pump(20);
    // Joined to exactly "cancel", the record proves one click on the focused button; the default
    // button would have added "ok".
    CHECK(frametest::Join(dialog.events) == "cancel");

    // Other keys and other buttons take the dialog manager's usual road.
    dialog.events.clear();
    // The assignment yields the named variable, whose address can be taken; the temporary that
    // KeyDown returns has none to take.
    CHECK_FALSE(frame::PressFocusedOwnerDrawButton(dialog.m_hWnd, &(enter = KeyDown(cancel, VK_SPACE))));
    ::SetFocus(plain);
    // The plain button has the focus and the key is Enter, so only its missing owner-drawn style
    // can turn the call down.
    CHECK_FALSE(frame::PressFocusedOwnerDrawButton(dialog.m_hWnd, &(enter = KeyDown(plain, VK_RETURN))));
    ::EnableWindow(cancel, FALSE);
    CHECK_FALSE(frame::PressFocusedOwnerDrawButton(dialog.m_hWnd, &(enter = KeyDown(cancel, VK_RETURN))));
    CHECK(dialog.events.empty());
    dialog.DestroyWindow();
}
