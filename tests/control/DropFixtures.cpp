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
    m_window = ::CreateWindowExW(0, L"Progman", L"Program Manager", WS_POPUP | WS_VISIBLE, rect.left, rect.top,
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
void SendMouse(DWORD flags, POINT at) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    input.mi.dx = static_cast<LONG>((at.x * 65536LL + width / 2) / width);
    input.mi.dy = static_cast<LONG>((at.y * 65536LL + height / 2) / height);
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    REQUIRE(::SendInput(1, &input, sizeof(input)) == 1);
}
POINT s_at{0, 0};
DWORD s_lastDown = 0;
}

void MouseMoveTo(POINT screen, int steps) {
    POINT from;
    ::GetCursorPos(&from);
    for (int i = 1; i <= steps; ++i) {
        POINT step{from.x + (screen.x - from.x) * i / steps, from.y + (screen.y - from.y) * i / steps};
        SendMouse(0, step);
        qvtest::Pump(15);
    }
    s_at = screen;
    qvtest::PumpUntil([&] {
        POINT now;
        ::GetCursorPos(&now);
        return now.x == screen.x && now.y == screen.y;
    }, 500);
    qvtest::Pump(20);
}

void MouseDown() {
    // A second press soon after the first would be a double-click.
    const DWORD since = ::GetTickCount() - s_lastDown;
    if (s_lastDown && since <= ::GetDoubleClickTime()) qvtest::Pump(::GetDoubleClickTime() - since + 50);
    s_lastDown = ::GetTickCount();
    ::GetCursorPos(&s_at);
    SendMouse(MOUSEEVENTF_LEFTDOWN, s_at);
    qvtest::Pump(30);
}

void MouseUp() {
    ::GetCursorPos(&s_at);
    SendMouse(MOUSEEVENTF_LEFTUP, s_at);
    qvtest::Pump(30);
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
