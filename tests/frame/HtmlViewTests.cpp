/*
 * Tests a view that stores an address, draws it as text and, on a click or Enter, passes it on
 * through the virtual ShellOpen, provided it is a web address. A derived view overrides that call
 * and records the address, so no program is started. Because a view deletes itself along with its
 * window, the tests create views with new or through the run-time class and never delete them.
 * Whatever has to be checked after that is kept in variables of the test.
 */
#include "tests/frame/ControlFixtures.h"

using frametest::CTestParent;
using qvtest::Narrow;

namespace {

// Records what would have been handed to the shell instead of starting anything.
class CRecordingView : public CHtmlView {
public:
    // Both pointers refer to variables of the test, which must outlive the view: the destructor
    // writes through m_deleted when the parent's window is destroyed.
    CRecordingView(std::vector<std::wstring>* opened, bool* deleted) : m_opened(opened), m_deleted(deleted) {}
    ~CRecordingView() override { *m_deleted = true; }

protected:
    BOOL ShellOpen(LPCTSTR url) override {
        m_opened->push_back(url);
        return TRUE;
    }

private:
    std::vector<std::wstring>* m_opened;
    bool* m_deleted;
};

// GetWindowRect answers in screen coordinates, so the result is converted before it can be
// compared with the parent's client area.
CRect RectInParent(CWnd* child, CWnd* parent) {
    CRect rect;
    child->GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    return rect;
}

// The key goes directly to the window procedure, past the message queue and any dialog handling,
// so the view's own reaction is what gets tested.
void PressEnter(HWND wnd) {
    ::SendMessageW(wnd, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    ::SendMessageW(wnd, WM_KEYUP, VK_RETURN, 0xC01C0001);
}

}

TEST_CASE("An HTML view made from its run-time class fills its parent as child 1 and shows its address") {
    CTestParent parent(320, 240);
    REQUIRE(parent.m_hWnd);
    CRuntimeClass* cls = CRuntimeClass::FromName("CHtmlView");
    REQUIRE(cls == RUNTIME_CLASS(CHtmlView));
    CObject* object = cls->CreateObject();
    // The cast yields null if the object is of another class, so the REQUIRE below covers both
    // creation and type.
    CHtmlView* view = DYNAMIC_DOWNCAST(CHtmlView, object);
    REQUIRE(view);

    CRect client;
    parent.GetClientRect(&client);
    REQUIRE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, &parent, 1));
    CHECK(parent.GetDlgItem(1) == view);
    CHECK(RectInParent(view, &parent) == client);
    CHECK(view->IsWindowVisible());
    CHECK(view->GetLocationURL().IsEmpty());

    const wchar_t* address = L"https://127.0.0.1/help/index.php?mode=quarv&lang=english&sub=&target=app";
    view->Navigate2(address);
    CHECK(Narrow(view->GetLocationURL()) == Narrow(address));
    view->Navigate(L"http://127.0.0.1/other");
    CHECK(Narrow(view->GetLocationURL()) == "http://127.0.0.1/other");

    // The address is drawn on the first line: a longer one covers more of it.
    auto firstLineInk = [view](LPCTSTR url) {
        view->Navigate2(url);
        // Painting is forced at once; otherwise the pixels read next could still show the previous
        // address.
        view->UpdateWindow();
        COLORREF background = ::GetSysColor(COLOR_WINDOW);
        // Counts the pixels that differ from the window background in a band at the top, taking
        // every second column. The count depends on the font, so the checks below only compare
        // counts and expect no fixed number.
        int ink = 0;
        for (int x = 8; x < 300; x += 2)
            for (int y = 8; y < 20; ++y)
                if (frametest::ClientPixel(view, x, y) != background) ++ink;
        return ink;
    };
    int shortInk = firstLineInk(L"http://a/");
    int longInk = firstLineInk(L"http://127.0.0.1/help/index.php?mode=quarv");
    CHECK(shortInk > 0);
    CHECK(longInk > shortInk);
}

TEST_CASE("A click or Enter hands only web addresses to the shell") {
    struct Row { const wchar_t* address; bool opens; };
    // The check is strict about the whole text: a leading space, a quote or a line break rules out
    // an address that otherwise has a web scheme.
    const Row rows[] = {
        {L"http://127.0.0.1/help/index.php?mode=quarv", true},
        {L"HTTPS://example.test/ad?x=1", true},
        {L"", false},
        {L"file:///C:/windows/system32/winver.exe", false},
        {L"C:\\windows\\system32\\winver.exe", false},
        {L"\\\\server\\share\\setup.exe", false},
        {L"javascript:alert(1)", false},
        {L"mailto:someone@example.test", false},
        {L" http://127.0.0.1/", false},
        {L"http://127.0.0.1/\" --new-argument", false},
        {L"http://127.0.0.1/\r\nnext", false},
    };
    for (const Row& r : rows) {
        // Each row gets a new parent, view and record, so an address from one row cannot be
        // counted in the next.
        CTestParent parent(200, 100);
        std::vector<std::wstring> opened;
        bool deleted = false;
        auto* view = new CRecordingView(&opened, &deleted);
        REQUIRE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &parent, 1));
        view->Navigate2(r.address);

        frametest::Click(view->m_hWnd, 20, 20);
        PressEnter(view->m_hWnd);
        // The click and the Enter key count once each. The total must be exactly 2, so navigating
        // alone may not open anything.
        size_t expected = r.opens ? 2 : 0;
        CHECK_MESSAGE(opened.size() == expected, Narrow(r.address));
        // The address arrives exactly as it was given, including a scheme in capitals.
        for (const auto& url : opened) CHECK(Narrow(url.c_str()) == Narrow(r.address));

        // The view goes with its parent's window.
        parent.DestroyWindow();
        CHECK_MESSAGE(deleted, Narrow(r.address));
    }
}

TEST_CASE("Inside a dialog the view takes Enter and leaves Esc to the dialog") {
    CTestParent parent;
    auto* view = new CHtmlView;
    REQUIRE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 50), &parent, 1));
    // With WM_GETDLGCODE the dialog manager passes the pending message along and asks whether the
    // control wants it. The test builds that message by hand, once for each key.
    MSG enter{};
    enter.hwnd = view->m_hWnd;
    enter.message = WM_KEYDOWN;
    enter.wParam = VK_RETURN;
    MSG escape = enter;
    escape.wParam = VK_ESCAPE;
    CHECK((view->SendMessage(WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTMESSAGE) != 0);
    // If the view claimed Esc as well, the dialog could not be closed from the keyboard while the
    // view has the focus.
    CHECK((view->SendMessage(WM_GETDLGCODE, VK_ESCAPE, reinterpret_cast<LPARAM>(&escape)) & DLGC_WANTMESSAGE) == 0);
}
