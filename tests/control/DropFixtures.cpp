#include "tests/control/DropFixtures.h"
#include "control/explorer/DragDropManager.h"

namespace qvctl {

FILEITEMDATA Record(DWORD flags, DWORD rights, const wchar_t* path, const wchar_t* name, const wchar_t* sp) {
    FILEITEMDATA record;
    record.Flags = flags;
    record.Rights = rights;
    FILEITEMDATA::SetText(record.Path, path);
    FILEITEMDATA::SetText(record.Name, name);
    FILEITEMDATA::SetText(record.SP, sp);
    return record;
}

BEGIN_MESSAGE_MAP(CItemStandIn, CWnd)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CItemStandIn::CItemStandIn(CWnd* parent, int id, const CRect& rect) {
    REQUIRE(CreateEx(WS_EX_CLIENTEDGE, nullptr, L"item", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, id));
}

CItemStandIn::~CItemStandIn() { DestroyWindow(); }

int CItemStandIn::Asked(LPARAM question) const {
    int n = 0;
    for (LPARAM q : questions)
        if (q == question) ++n;
    return n;
}

LRESULT CItemStandIn::OnQuarvCommand(WPARAM code, LPARAM argument) {
    if (code != MM_HITTEST) return 0;
    questions.push_back(argument);
    switch (argument) {
    case HITTEST_FLAGS:
        highlighted = (flags & (FIF_SERVER_FOLDER | FIF_LOCAL_FOLDER)) != 0;
        return static_cast<LRESULT>(flags);
    case HITTEST_RECORD:
        highlighted = false;
        return hasRecord ? reinterpret_cast<LRESULT>(&record) : 0;
    case HITTEST_FOLDER:
        return hasFolder ? reinterpret_cast<LRESULT>(&folder) : 0;
    case HITTEST_ITEM:
        highlighted = false;
        return item;
    case HITTEST_UNHIGHLIGHT:
        highlighted = false;
        return 0;
    default:
        return 0;
    }
}

void CItemStandIn::OnLButtonDown(UINT, CPoint point) {
    SetFocus();
    if (draggable) CDragDropManager::Global.BeginDrag(GetDlgCtrlID(), &record, static_cast<DWORD_PTR>(item), point.x, point.y);
}

void CItemStandIn::OnMouseMove(UINT, CPoint point) { CDragDropManager::Global.OnMouseMove(point.x, point.y); }
void CItemStandIn::OnLButtonUp(UINT, CPoint point) { CDragDropManager::Global.OnButtonUp(point.x, point.y); }

void CItemStandIn::OnKeyDown(UINT key, UINT, UINT) { CDragDropManager::Global.OnKeyDown(key); }

void CItemStandIn::OnCaptureChanged(CWnd* wnd) {
    CDragDropManager::Global.OnCaptureChanged(wnd ? wnd->GetSafeHwnd() : nullptr);
}

CDesktopStandIn::CDesktopStandIn(const CRect& rect) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BACKGROUND + 1);
    wc.lpszClassName = L"Progman";
    ::RegisterClassW(&wc);  // already registered by an earlier case of this process: fine
    m_window = ::CreateWindowExW(WS_EX_TOPMOST, L"Progman", L"Program Manager", WS_POPUP | WS_VISIBLE, rect.left, rect.top,
                                 rect.Width(), rect.Height(), nullptr, nullptr, wc.hInstance, nullptr);
    REQUIRE(m_window);
}

CDesktopStandIn::~CDesktopStandIn() { ::DestroyWindow(m_window); }

PointerLock::PointerLock() {
    m_mutex = ::CreateMutexW(nullptr, FALSE, L"Local\\qvtest-pointer");
    REQUIRE(m_mutex);
    REQUIRE(::WaitForSingleObject(m_mutex, 120000) != WAIT_TIMEOUT);
}

PointerLock::~PointerLock() {
    ::ReleaseMutex(m_mutex);
    ::CloseHandle(m_mutex);
}

POINT ScreenPoint(HWND window, int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(window, &p);
    return p;
}

namespace {

// Real input (SendInput) only when the run asks for it (QV_REAL_INPUT=1, for a run alone): the
// other test programs of a parallel run open menus and dialogs that take the mouse. Otherwise a
// message of each step is posted to the window the system would give it to: the window that
// has the mouse captured, else the one under the pointer, which is put there first.
bool RealInput() {
    wchar_t value[8] = {};
    return ::GetEnvironmentVariableW(L"QV_REAL_INPUT", value, 8) && value[0] == L'1';
}

void SendMouse(DWORD flags, POINT at) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    input.mi.dx = static_cast<LONG>((at.x * 65536LL + width / 2) / width);
    input.mi.dy = static_cast<LONG>((at.y * 65536LL + height / 2) / height);
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    REQUIRE(::SendInput(1, &input, sizeof(input)) == 1);
}

bool s_buttonDown = false;
POINT s_at{0, 0};
DWORD s_lastDown = 0;

void PostMouse(UINT message, POINT at) {
    // While a control decides whether a press becomes a drag, the pointer stays: moving it makes
    // a move of the system's own, without the button, that would end the control's watch.
    if (!s_buttonDown || ::GetCapture()) ::SetCursorPos(at.x, at.y);
    HWND target = ::GetCapture();
    if (!target) target = ::WindowFromPoint(at);
    if (target && ::GetWindowThreadProcessId(target, nullptr) != ::GetCurrentThreadId()) {
        // Another program's window came up over the test's: the test's window under the point is
        // put in front again, as a person would click it to the front.
        for (HWND top = ::GetTopWindow(nullptr); top; top = ::GetWindow(top, GW_HWNDNEXT)) {
            RECT r{};
            if (::GetWindowThreadProcessId(top, nullptr) != ::GetCurrentThreadId() || !::IsWindowVisible(top) ||
                !::GetWindowRect(top, &r) || !::PtInRect(&r, at))
                continue;
            ::SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            target = ::WindowFromPoint(at);
            break;
        }
    }
    if (!target || ::GetWindowThreadProcessId(target, nullptr) != ::GetCurrentThreadId()) {
        if (message == WM_MOUSEMOVE && !s_buttonDown) return;  // on the way to the test's windows
        wchar_t name[64] = {};
        if (target) ::GetClassNameW(target, name, 64);
        RECT r{};
        if (target) ::GetWindowRect(target, &r);
        MESSAGE("a window of another program is under the pointer at " << at.x << "," << at.y << ": " << qvtest::Narrow(name)
                << " " << r.left << "," << r.top << "-" << r.right << "," << r.bottom
                << " topmost " << ((::GetWindowLongW(target, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0));
        return;
    }
    POINT client = at;
    ::ScreenToClient(target, &client);
    const WPARAM keys = s_buttonDown ? MK_LBUTTON : 0;
    ::PostMessageW(target, message, keys, MAKELPARAM(client.x, client.y));
}

}

void MouseMoveTo(POINT screen, int steps) {
    POINT from = s_at;
    if (RealInput()) ::GetCursorPos(&from);
    for (int i = 1; i <= steps; ++i) {
        POINT step{from.x + (screen.x - from.x) * i / steps, from.y + (screen.y - from.y) * i / steps};
        if (RealInput()) SendMouse(0, step);
        else PostMouse(WM_MOUSEMOVE, step);
        qvtest::Pump(15);
    }
    s_at = screen;
    if (RealInput()) {
        qvtest::PumpUntil([&] {
            POINT now;
            ::GetCursorPos(&now);
            return now.x == screen.x && now.y == screen.y;
        }, 500);
    }
    qvtest::Pump(20);
}

void MouseDown() {
    if (RealInput()) {
        // A second press soon after the first would be a double-click.
        const DWORD since = ::GetTickCount() - s_lastDown;
        if (s_lastDown && since <= ::GetDoubleClickTime()) qvtest::Pump(::GetDoubleClickTime() - since + 50);
        s_lastDown = ::GetTickCount();
        SendMouse(MOUSEEVENTF_LEFTDOWN, s_at);
    } else {
        s_buttonDown = true;
        PostMouse(WM_LBUTTONDOWN, s_at);
        // Not handled yet: a tree watches for the first move inside the press, so the next
        // step's move must already wait in the queue.
        return;
    }
    qvtest::Pump(30);
}

void MouseUp() {
    if (RealInput()) {
        SendMouse(MOUSEEVENTF_LEFTUP, s_at);
    } else {
        s_buttonDown = false;
        PostMouse(WM_LBUTTONUP, s_at);
    }
    qvtest::Pump(30);
}

void KeepInFront(HWND window) {
    ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void KeepBehind(HWND window) {
    ::SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void PressKeyOn(HWND control, WORD key) {
    if (!RealInput()) {
        // F10 comes as a system key, as the system makes it.
        const bool system = key == VK_F10;
        ::SetFocus(control);
        ::PostMessageW(control, system ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 1);
        ::PostMessageW(control, system ? WM_SYSKEYUP : WM_KEYUP, key, 0xC0000001);
        qvtest::Pump(30);
        return;
    }
    // Another test program may take the front between two steps: ask again until it holds.
    HWND top = ::GetAncestor(control, GA_ROOT);
    for (int i = 0; i < 20; ++i) {
        ::SetForegroundWindow(top);
        ::SetFocus(control);
        qvtest::Pump(10);
        if (::GetForegroundWindow() == top && ::GetFocus() == control) break;
    }
    PressKey(key);
}

void PressKey(WORD key) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    REQUIRE(::SendInput(2, input, sizeof(INPUT)) == 2);
    qvtest::Pump(30);
}

}
