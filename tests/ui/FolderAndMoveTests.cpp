// The folder picker answered as a person would, and a window dragged by its client area.
#include "tests/ui/UiFixtures.h"
#include "ui/QuarvFolder.h"
#include "ui/QuarvMoveWnd.h"

namespace {

// The button the test presses in the folder browser once it shows the folder's name in its edit
// box (a loaded machine may show the dialog before it has selected the start folder).
UINT g_answer = IDOK;
bool g_answered = false;
std::wstring g_waitFor;
int g_ticks = 0;
std::wstring g_shown;

BOOL CALLBACK FindBrowser(HWND wnd, LPARAM found) {
    wchar_t cls[32];
    if (::IsWindowVisible(wnd) && ::GetClassNameW(wnd, cls, 32) && lstrcmpW(cls, L"#32770") == 0) {
        *reinterpret_cast<HWND*>(found) = wnd;
        return FALSE;
    }
    return TRUE;
}

// Runs inside the browser's own modal loop on this thread.
void CALLBACK AnswerBrowser(HWND, UINT, UINT_PTR id, DWORD) {
    HWND browser = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindBrowser, reinterpret_cast<LPARAM>(&browser));
    if (!browser) return;
    wchar_t shown[MAX_PATH] = L"";
    ::GetWindowTextW(::FindWindowExW(browser, nullptr, L"Edit", nullptr), shown, MAX_PATH);
    g_shown = shown;
    if (!g_waitFor.empty() && g_waitFor != shown && ++g_ticks < 50) return;
    ::KillTimer(nullptr, id);
    g_answered = true;
    ::PostMessageW(browser, WM_COMMAND, MAKEWPARAM(g_answer, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(browser, g_answer)));
}

// A folder of its own outside the temporary folder, whose contents other tests change all the
// time while the browser walks down to the start folder.
class CQuietFolder {
public:
    CQuietFolder() {
        wchar_t base[MAX_PATH] = L"";
        if (!::GetEnvironmentVariableW(L"PUBLIC", base, MAX_PATH)) ::GetWindowsDirectoryW(base, MAX_PATH);
        m_path = std::wstring(base) + L"\\" + qvtest::UniqueName(L"picker");
        ::CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~CQuietFolder() { ::RemoveDirectoryW(m_path.c_str()); }
    const std::wstring& Path() const { return m_path; }
private:
    std::wstring m_path;
};

INT_PTR RunPicker(CQuarvFolder& picker, UINT answer, const std::wstring& waitFor) {
    g_answer = answer;
    g_answered = false;
    g_waitFor = waitFor;
    g_ticks = 0;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 100, &AnswerBrowser);
    INT_PTR result = picker.DoModal();
    ::KillTimer(nullptr, timer);
    return result;
}

class CDragWindow : public CWnd {
public:
    CDragWindow() {
        CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH))),
                 L"drag", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, nullptr);
    }
    ~CDragWindow() override { DestroyWindow(); }
    CQuarvMoveWnd mover;

protected:
    afx_msg void OnLButtonDown(UINT, CPoint point) { mover.Start(this, point); }
    afx_msg void OnMouseMove(UINT, CPoint point) { mover.Move(point); }
    afx_msg void OnLButtonUp(UINT, CPoint) { mover.End(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDragWindow, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CPoint TopLeft(CWnd& wnd) {
    CRect r;
    wnd.GetWindowRect(&r);
    return r.TopLeft();
}

}

TEST_CASE("The folder picker opens on its start folder, OK gives that folder, Cancel nothing") {
    CQuietFolder folder;
    REQUIRE(::GetFileAttributesW(folder.Path().c_str()) != INVALID_FILE_ATTRIBUTES);
    uitest::CTestParent owner;
    CQuarvFolder picker(0, folder.Path().c_str(), &owner);
    picker.SetTitle(L"Choose the download folder");
    CHECK(CQuarvFolder::m_initialFolder == folder.Path().c_str());
    std::wstring leaf = folder.Path().substr(folder.Path().rfind(L'\\') + 1);
    CHECK(RunPicker(picker, IDOK, leaf) == IDOK);
    CHECK(g_answered);
    CAPTURE(qvtest::Narrow(picker.GetFolderName()));
    CAPTURE(qvtest::Narrow(g_shown.c_str()));
    CAPTURE(g_ticks);
    CHECK(picker.GetFolderName().CompareNoCase(folder.Path().c_str()) == 0);

    CHECK(RunPicker(picker, IDCANCEL, L"") == IDCANCEL);
    CHECK(picker.GetFolderName().IsEmpty());

    // A copy keeps what the picker knows.
    CQuarvFolder copy(picker);
    CHECK(copy.GetFolderName().IsEmpty());
}

TEST_CASE("A picker with no start folder opens on the current directory") {
    wchar_t current[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, current);
    CQuarvFolder picker(0, L"", nullptr);
    CHECK(CQuarvFolder::m_initialFolder == current);
}

TEST_CASE("A window is dragged by its client area") {
    CDragWindow window;
    REQUIRE(window.m_hWnd);
    // Without a press nothing moves.
    window.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(50, 50));
    CHECK(TopLeft(window) == CPoint(100, 100));

    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    CHECK(window.mover.IsMoving());
    CHECK(::GetCapture() == window.m_hWnd);
    window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 40));
    // The grab point stays under the cursor: screen (160, 140) less (10, 10).
    CHECK(TopLeft(window) == CPoint(150, 130));
    // The cursor where it was: the window stays.
    window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 10));
    CHECK(TopLeft(window) == CPoint(150, 130));
    window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 20));
    CHECK(TopLeft(window) == CPoint(145, 140));
    window.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    CHECK_FALSE(window.mover.IsMoving());
    CHECK(::GetCapture() == nullptr);
    window.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(80, 80));
    CHECK(TopLeft(window) == CPoint(145, 140));
}
