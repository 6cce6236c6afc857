// CWnd: the handle map, attaching at creation, subclassing and the window classes.
#include "frame/Wnd.h"
#include "frame/ThreadState.h"
#include "frame/CreateHook.h"
#include "frame/ModuleState.h"
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A function-local static is built on first use, so an object attached during static
// initialisation still finds the map ready. The reference leads to state shared by all threads:
// hold GlobalLock for as long as it or an iterator from it is in use, as each caller here does.
std::unordered_map<HWND, CWnd*>& PermanentMap() {
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}

}

// Finds only objects that went through Attach, never the temporary wrappers. The lock covers the
// lookup alone; it does not keep the returned object alive.
CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    if (!hWnd) return nullptr;
    frame::GlobalLock lock;
    auto& map = PermanentMap();
    auto it = map.find(hWnd);
    return it == map.end() ? nullptr : it->second;
}

// Looks for the attached object first, then for this thread's wrapper, and makes a wrapper only
// when both miss. A wrapper lives until DeleteTempMap runs on this thread, so the pointer must not
// be stored. It never enters the permanent map, so FrameWndProc sends it no messages.
CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd) return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd)) return p;
    auto& temps = frame::GetThreadState()->tempWnds;
    auto it = temps.find(hWnd);
    if (it != temps.end()) return it->second;
    CWnd* wrapper = new CWnd;
    wrapper->m_hWnd = hWnd;
    wrapper->m_nFlags |= WF_TEMPORARY;
    temps[hWnd] = wrapper;
    return wrapper;
}

void CWnd::DeleteTempMap() {
    auto& temps = frame::GetThreadState()->tempWnds;
    // The entries move to a local map first, so a FromHandle call made while wrappers are being
    // deleted changes the thread's map and not the one being iterated.
    auto entries = std::move(temps);
    temps.clear();
    for (auto& e : entries) {
        // A wrapper only borrows its window, so its destructor must find no handle to act on.
        e.second->m_hWnd = nullptr;
        delete e.second;
    }
}

int CWnd::GetPermanentCount() {
    frame::GlobalLock lock;
    return static_cast<int>(PermanentMap().size());
}

// Ties one object to one window in both directions. It fails, changing nothing, for a null handle,
// for an object that already has a window and for a window that already has an object.
BOOL CWnd::Attach(HWND hWnd) {
    if (!hWnd || m_hWnd) return FALSE;
    frame::GlobalLock lock;
    auto& map = PermanentMap();
    if (map.count(hWnd)) return FALSE;  // one object per window
    map[hWnd] = this;
    m_hWnd = hWnd;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND hWnd = m_hWnd;
    if (hWnd) {
        frame::GlobalLock lock;
        auto& map = PermanentMap();
        auto it = map.find(hWnd);
        // A temporary wrapper can hold the same handle as the attached object, so the entry is
        // removed only when it names this object.
        if (it != map.end() && it->second == this) map.erase(it);
    }
    m_hWnd = nullptr;
    return hWnd;
}

void CWnd::AttachAtCreate(HWND hWnd) {
    Attach(hWnd);
    // As for a window subclassed later: the handle is set and the class's procedure still in place.
    PreSubclassWindow();
    // A class may already use FrameWndProc as its procedure. Then m_pfnSuper stays null, because
    // storing FrameWndProc there would make DefWindowProc call back into itself without end.
    auto old = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_WNDPROC));
    if (old != &FrameWndProc) {
        m_pfnSuper = old;
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FrameWndProc));
    }
}

void CWnd::FinishNcDestroy() {
    HWND hWnd = m_hWnd;
    // The old procedure is put back only while ours is still the current one. If other code has
    // subclassed the window since, its procedure stays in place.
    if (m_pfnSuper && reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_WNDPROC)) == &FrameWndProc)
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    // A modal loop ends with its window, however the window went (a handler, its owner torn down).
    m_nFlags &= ~WF_CONTINUEMODAL;
    // Detaching comes first, so that an object deleting itself in PostNcDestroy is no longer in
    // the map.
    Detach();
    PostNcDestroy();  // may delete this
}

// ---- creation ----

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // Windows takes a system colour as a brush when its index is raised by one, which keeps index
    // 0 distinct from a null brush.
    if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return TRUE;
}

// When creation fails, PostNcDestroy runs, so a self-deleting object is gone once FALSE comes
// back. The exception is the first test: an object that already has a window is left as it is.
BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param) {
    if (m_hWnd) return FALSE;
    CREATESTRUCTW cs{};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = style;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = idOrMenu;
    cs.hInstance = frame::GetProgramInstance();
    cs.lpCreateParams = param;
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // A class of a library is found under the library's instance only.
    cs.hInstance = frame::FindClassInstance(cs.lpszClass, cs.hInstance);
    FrameCreateHook::Hook(this);
    HWND hWnd = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                                  cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // If WM_CREATE refuses, the window was attached but is already destroyed, and FinishNcDestroy
    // has called PostNcDestroy. hWnd is then null and is tested first, so that m_hWnd is not read
    // from an object that may have deleted itself.
    if (FrameCreateHook::Unhook()) return hWnd != nullptr && m_hWnd == hWnd;
    // The window was never attached (not created, or a hook of the host kept the creation to itself):
    // a window that exists without its object is not left behind, and a self-deleting object goes.
    if (hWnd) ::DestroyWindow(hWnd);
    PostNcDestroy();
    return FALSE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
    // The rectangle becomes a position and a size: left 10 and right 110 give x 10 and width 100.
    // For a child window the menu parameter carries the control's id.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent->GetSafeHwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                    param);
}

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  CCreateContext* context) {
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

void CWnd::PreSubclassWindow() {}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    // Attaching comes before the procedure is swapped, since FrameWndProc hands messages of a
    // window without an object to the system's default and would bypass the window's own
    // procedure.
    if (!Attach(hWnd)) return FALSE;
    PreSubclassWindow();
    auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FrameWndProc)));
    if (old != &FrameWndProc) m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    HWND child = ::GetDlgItem(parent->GetSafeHwnd(), static_cast<int>(id));
    return child ? SubclassWindow(child) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    if (m_pfnSuper) ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

void CWnd::PostNcDestroy() {}

// ---- window classes ----

BOOL AfxRegisterClass(WNDCLASSW* wc) {
    // A class already registered under this name counts as success, where RegisterClassW would
    // fail. Its attributes are not compared with those in wc.
    WNDCLASSW existing{};
    if (::GetClassInfoW(wc->hInstance, wc->lpszClassName, &existing)) return TRUE;
    return ::RegisterClassW(wc) != 0;
}

LPCTSTR frame::RegisterWndClass(HINSTANCE module, UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
    static std::vector<std::wstring*> names;  // the returned names live for the process
    wchar_t name[128];
    // The name is built from all the attributes, so equal requests share one class and different
    // ones never collide.
    wsprintfW(name, L"FrameWnd:%p:%x:%p:%p:%p", static_cast<void*>(module), classStyle,
              static_cast<void*>(cursor), static_cast<void*>(background), static_cast<void*>(icon));
    frame::GlobalLock lock;
    // The strings are held by pointer so that growth of the vector does not move the text callers
    // already hold.
    for (auto* n : names)
        if (*n == name) return n->c_str();
    WNDCLASSW wc{};
    wc.style = classStyle;
    // AttachAtCreate finds this procedure in the new window, keeps it in m_pfnSuper and installs
    // FrameWndProc over it.
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = module;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = name;
    if (!AfxRegisterClass(&wc)) return nullptr;
    names.push_back(new std::wstring(name));
    return names.back()->c_str();
}
