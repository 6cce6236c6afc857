// The help window: where it opens, the address it shows, resizing, closing, and the modal page
// shown after a login.
#include "tests/control/DialogFixtures.h"
#include "tests/ui/DeleteWatch.h"
#include "control/dialogs/HelpWindow.h"
#include "control/dialogs/HelpWindowRes.h"
#include "common/QuarvRegistry.h"
#include "common/QuarvSettings.h"

namespace {

// The stored main-window rectangle as text, as it is kept.
std::wstring StoredPlace() {
    // Read as plain text and not through CQuarvSettings, so that the tests compare the exact form
    // in which the place is stored.
    CQuarvRegistry registry(HKEY_CURRENT_USER, L"SOFTWARE\\NorVane\\Lumbrel\\");
    CString text;
    registry.GetRegistry(L"", L"position.MainWindow", text);
    return text.GetString();
}

// Null when the window has no such child, or when the child's attached object is not a CHtmlView;
// the tests that look into the page therefore REQUIRE it first.
CHtmlView* ViewOf(CWnd* window) {
    return DYNAMIC_DOWNCAST(CHtmlView, CWnd::FromHandlePermanent(::GetDlgItem(window->GetSafeHwnd(), IDC_HELPWINDOW_VIEW)));
}

CRect ClientOf(CWnd* window) {
    CRect r;
    window->GetClientRect(&r);
    return r;
}

// The child's rectangle in its parent's client coordinates, so that it equals ClientOf(parent)
// exactly when the child fills the parent.
CRect PlaceInParent(CWnd* child) {
    CRect r;
    child->GetWindowRect(&r);
    child->GetParent()->ScreenToClient(&r);
    return r;
}

// The order of the members matters: both scratch registries stand before the view and before the
// constructor's body writes the settings, and they are destroyed after the view. The language and
// version written here are the ones the address test expects.
struct HelpStand {
    qvtest::ScratchRegistry registry;
    qvtest::ScratchMachineRegistry machine;
    qvctl::CStandIn view{qvctl::Role::ExplorerView, true};
    HelpStand() {
        CQuarvSettings settings;
        settings.SetLanguage(L"english");
        settings.SetVersion(L"3.0.1.7");
    }
};

}

TEST_CASE("Help opens at the default place when none usable is stored and stores it back") {
    // A stored place 294 wide (299 - 5) or 294 high gives way to the default, which then replaces
    // it in the registry. The last row, 600 by 570, is used and kept as it is.
    const struct {
        const wchar_t* stored;  // null: nothing stored
        CRect expected;
        const wchar_t* storedAfter;
    } rows[] = {
        {nullptr, CRect(10, 10, 600, 800), L"10,10,600,800"},
        {L"5,5,299,700", CRect(10, 10, 600, 800), L"10,10,600,800"},
        {L"5,5,700,299", CRect(10, 10, 600, 800), L"10,10,600,800"},
        {L"40,30,640,600", CRect(40, 30, 640, 600), L"40,30,640,600"},
    };
    for (const auto& row : rows) {
        CAPTURE(qvtest::Narrow(row.storedAfter));
        HelpStand stand;
        if (row.stored) {
            CQuarvRegistry registry(HKEY_CURRENT_USER, L"SOFTWARE\\NorVane\\Lumbrel\\");
            REQUIRE(registry.SetRegistry(L"", L"position.MainWindow", row.stored) == 1);
        }
        CHelpWindow* help = OpenHelp(&stand.view, L"");
        REQUIRE(help != nullptr);
        CRect place;
        help->GetWindowRect(&place);
        INFO("placed at " << place.left << "," << place.top << "," << place.right << "," << place.bottom);
        CHECK(place.TopLeft() == row.expected.TopLeft());
        CHECK(place.Width() == row.expected.Width());
        // A window taller than the screen's largest is cut to it by the system.
        CHECK(place.Height() == std::min<int>(row.expected.Height(), ::GetSystemMetrics(SM_CYMAXTRACK)));
        CHECK(StoredPlace() == row.storedAfter);
        CHECK(help->IsWindowVisible());
        CHECK(qvctl::TextOf(help->GetSafeHwnd()) == L"Help");
        CHECK((help->GetStyle() & (WS_THICKFRAME | WS_MAXIMIZEBOX)) == (WS_THICKFRAME | WS_MAXIMIZEBOX));
        // The view is the window's owner, not its parent: help is a top-level window that stays
        // above the view.
        CHECK(::GetWindow(help->GetSafeHwnd(), GW_OWNER) == stand.view.GetSafeHwnd());
        CHECK(help->GetIcon(TRUE) != nullptr);
        CHECK(help->GetIcon(FALSE) != nullptr);
        CHtmlView* page = ViewOf(help);
        REQUIRE(page != nullptr);
        CHECK(page->IsWindowVisible());
        CHECK(PlaceInParent(page) == ClientOf(help));
        // Only destroyed, not deleted: the object frees itself when its window goes.
        help->DestroyWindow();
    }
}

TEST_CASE("The help address names the mode, the stored language, the section, the app and the stored version in order") {
    HelpStand stand;
    CHECK(qvtest::Narrow(GetHelpAddress(L"")) ==
          "http://www.norvane.com/help/index.php?mode=quarv&lang=english&sub=&target=app&version=3.0.1.7");
    // The host comes from the machine's part of the registry, whereas the language and version are
    // the user's settings. The address checked above was built with no host stored.
    CQuarvRegistry install(HKEY_LOCAL_MACHINE, L"SOFTWARE\\NorVane\\Lumbrel\\");
    // A host stored with its scheme and a closing slash is taken as it is: the scheme is kept and
    // the slash is not doubled.
    REQUIRE(install.SetRegistry(L"", L"install.WebHost", L"https://help.example/") == 1);
    CHECK(qvtest::Narrow(GetHelpAddress(L"transfer")) ==
          "https://help.example/help/index.php?mode=quarv&lang=english&sub=transfer&target=app&version=3.0.1.7");
    // A bare host gets the http scheme and the slash added. It is a loopback address, so opening
    // the page does not leave this machine.
    REQUIRE(install.SetRegistry(L"", L"install.WebHost", L"127.0.0.9") == 1);
    CHelpWindow* help = OpenHelp(&stand.view, L"");
    REQUIRE(help != nullptr);
    REQUIRE(ViewOf(help) != nullptr);
    CHECK(qvtest::Narrow(ViewOf(help)->GetLocationURL()) ==
          "http://127.0.0.9/help/index.php?mode=quarv&lang=english&sub=&target=app&version=3.0.1.7");
    help->DestroyWindow();
}

TEST_CASE("Resizing the help window resizes its page with it") {
    HelpStand stand;
    // Stored before OpenHelp, which reads it: the window starts 600 by 540 and each size below is
    // a real change.
    CQuarvSettings().SetMainWindowPos(CRect(20, 20, 620, 560));
    CHelpWindow* help = OpenHelp(&stand.view, L"");
    REQUIRE(help != nullptr);
    qvctl::HoldForScreenshot();
    const CSize sizes[] = {{400, 320}, {800, 600}, {330, 310}};
    for (const CSize& size : sizes) {
        CAPTURE(size.cx);
        help->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        // No pumping is needed: SetWindowPos sends WM_SIZE to the window before it returns.
        CHECK(PlaceInParent(ViewOf(help)) == ClientOf(help));
    }
    help->ShowWindow(SW_MAXIMIZE);
    CHECK(PlaceInParent(ViewOf(help)) == ClientOf(help));
    help->DestroyWindow();
}

TEST_CASE("A closed help window is destroyed and freed and every Help opens a new one") {
    HelpStand stand;
    CQuarvSettings().SetMainWindowPos(CRect(20, 20, 620, 560));
    // The close box, Escape, and the parent going.
    for (int way = 0; way < 3; ++way) {
        CAPTURE(way);
        // A parent for each round, since the last way of closing destroys it.
        std::unique_ptr<qvctl::CStandIn> parent(new qvctl::CStandIn(qvctl::Role::HostWindow, true));
        CHelpWindow* first = OpenHelp(parent.get(), L"");
        CHelpWindow* second = OpenHelp(parent.get(), L"");
        REQUIRE(first != nullptr);
        REQUIRE(second != nullptr);
        // Both windows are alive here, so different pointers do mean two objects; after a delete
        // the same address could be given out again.
        CHECK(first != second);
        second->DestroyWindow();
        // The handle is kept because the object is freed in closing and may not be read
        // afterwards. The watch on it must also start before the window is closed.
        HWND window = first->GetSafeHwnd();
        deletewatch::Watch(first);
        if (way == 0) ::SendMessageW(window, WM_CLOSE, 0, 0);  // the dialog posts its Cancel
        else if (way == 1) ::PostMessageW(ViewOf(first)->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 1);
        else parent.reset();
        // The close box and Escape finish through posted messages, so the window is still there
        // until they are pumped.
        qvtest::PumpUntil([&] { return !::IsWindow(window); }, 2000);
        CHECK_FALSE(::IsWindow(window));
        CHECK(deletewatch::Freed());
        deletewatch::Stop();
    }
}

TEST_CASE("The page after a login runs modally with its template's caption on the given address") {
    HelpStand stand;
    // On the stack, unlike the windows from OpenHelp: shown modally, the object must outlive its
    // window, and its handle is read after Run.
    CHelpWindow ad(L"http://ads.example/welcome?user=kim", nullptr);
    qvctl::ModalScript script;
    script.Then([](CWnd* d) {
        CHECK(qvctl::TextOf(d->GetSafeHwnd()) == L"Lumbrel Ad");
        CHECK((d->GetStyle() & WS_THICKFRAME) != 0);
        CHtmlView* page = ViewOf(d);
        REQUIRE(page != nullptr);
        CHECK(qvtest::Narrow(page->GetLocationURL()) == "http://ads.example/welcome?user=kim");
        CHECK(PlaceInParent(page) == ClientOf(d));
        qvctl::HoldForScreenshot();
        // Posted, so that this step is over before the dialog begins to close.
        d->PostMessage(WM_CLOSE);
    });
    CHECK(script.Run(ad) == IDCANCEL);
    CHECK(ad.GetSafeHwnd() == nullptr);
}
