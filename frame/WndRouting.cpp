// CWnd: the window procedure, message routing through the maps, and reflection to child controls.
#include "frame/Wnd.h"
#include "frame/ThreadState.h"
#include "frame/Exception.h"
#include "frame/DC.h"

// The procedure of each window that is attached and subclassed. It finds the object by handle and
// lets WindowProc decide; a window without an object gets the system's default handling.
LRESULT CALLBACK FrameWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (!wnd) return ::DefWindowProcW(hWnd, message, wParam, lParam);
    frame::ThreadState* ts = frame::GetThreadState();
    // Messages nest: a handler may send another one before it returns. The previous value is kept
    // on the stack and put back at the end, so that the outer handler's Default() still sees its
    // own message.
    MSG saved = ts->lastSent;
    ts->lastSent.hwnd = hWnd;
    ts->lastSent.message = message;
    ts->lastSent.wParam = wParam;
    ts->lastSent.lParam = lParam;
    LRESULT result = 0;
    try {
        result = wnd->WindowProc(message, wParam, lParam);
    } catch (...) {
        // Nothing unwinds through the system.
        wchar_t where[64];
        wsprintfW(where, L"The window procedure (message 0x%04x)", message);
        frame::ReportCurrentException(where);
        // The flow goes on below after an exception, so lastSent is still restored and a window in
        // WM_NCDESTROY is still detached.
        result = 0;
    }
    // This runs last because handlers of WM_NCDESTROY still need the object and its handle. It may
    // delete wnd, so only locals are used after it.
    if (message == WM_NCDESTROY) wnd->FinishNcDestroy();
    ts->lastSent = saved;
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// Repeats the message now being handled with its original parameters, so values a handler has
// changed are not passed on. It makes sense only inside a handler that FrameWndProc has started on
// this thread.
LRESULT CWnd::Default() {
    const MSG& m = frame::GetThreadState()->lastSent;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

BOOL CWnd::CallEntry(const AFX_MSGMAP_ENTRY* entry, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    AFX_MSGCALL call{message, wParam, lParam, 0, 0, nullptr};
    BOOL handled = entry->pfn(this, call);
    // A handler that declines leaves the caller's result untouched, and WindowProc then goes on to
    // DefWindowProc.
    if (handled && result) *result = call.result;
    return handled;
}

// Commands and notifications are routed by id and code through OnCommand and OnNotify; other
// messages are looked up directly in the map. FALSE means that default handling must follow.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        *result = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        LRESULT r = 0;
        if (!OnNotify(wParam, lParam, &r)) return FALSE;
        *result = r;
        return TRUE;
    }
    UINT key = message;
    // The seven colour messages share one map entry. Only the lookup key is folded:
    // WM_CTLCOLOREDIT is found under WM_CTLCOLOR, but the handler still receives WM_CTLCOLOREDIT
    // and can tell the kind of control.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) key = WM_CTLCOLOR;
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(key, 0, 0);
    if (!entry) return FALSE;
    return CallEntry(entry, message, wParam, lParam, result);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT id = LOWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    int code = HIWORD(wParam);
    if (!control) {
        // The high word is 0 for a menu and 1 for an accelerator. Replacing both with one code
        // lets a single map entry serve either.
        code = CN_COMMAND;  // menus and accelerators
    } else {
        LRESULT r = 0;
        // The control's own object is asked first, and the parent's map is used only when that
        // object declines or there is none.
        if (CWnd* child = FromHandlePermanent(control))
            if (child->OnChildNotify(WM_COMMAND, wParam, lParam, &r)) return TRUE;
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
    if (!nmhdr) return FALSE;
    if (CWnd* child = FromHandlePermanent(nmhdr->hwndFrom))
        if (child->OnChildNotify(WM_NOTIFY, wParam, lParam, result)) return TRUE;
    AFX_NOTIFY notify{result, nmhdr};
    // The high word marks the code as a notification, apart from WM_COMMAND codes, which fit in 16
    // bits. NM_CLICK is -2, so its low word 0xFFFE and WM_NOTIFY, 0x004E, give 0x004EFFFE.
    return OnCmdMsg(static_cast<UINT>(nmhdr->idFrom), MAKELONG(nmhdr->code, WM_NOTIFY), &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return ReflectChildNotify(message, wParam, lParam, result);
}

// Runs on the child's object with a message its parent received. Adding WM_REFLECT_BASE to the key
// keeps such entries apart from those for messages sent to the child itself.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT local = 0;
    if (!result) result = &local;
    switch (message) {
    case WM_COMMAND: {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0);
        return e ? CallEntry(e, message, wParam, lParam, result) : FALSE;
    }
    case WM_NOTIFY: {
        auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + WM_NOTIFY, nmhdr->code, 0);
        if (!e) return FALSE;
        AFX_NOTIFY notify{result, nmhdr};
        AFX_MSGCALL call{message, wParam, lParam, 0, static_cast<UINT>(nmhdr->idFrom), &notify};
        // A notification handler writes its result through notify.result, which already points to
        // the caller's variable. CallEntry would overwrite that with call.result, so it is not
        // used here.
        return e->pfn(this, call);
    }
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC: {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0);
        return e ? CallEntry(e, message, wParam, lParam, result) : FALSE;
    }
    case WM_DRAWITEM: case WM_MEASUREITEM: case WM_DELETEITEM: case WM_COMPAREITEM:
    case WM_VKEYTOITEM: case WM_CHARTOITEM: case WM_HSCROLL: case WM_VSCROLL: case WM_PARENTNOTIFY: {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + message, 0, 0);
        return e ? CallEntry(e, message, wParam, lParam, result) : FALSE;
    }
    default:
        return FALSE;
    }
}

// Offers the parent's current message to the child's object, so it must be called while the parent
// is handling that message. FALSE tells the caller to fall back to Default().
BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result) {
    CWnd* wnd = FromHandlePermanent(child);
    if (!wnd) return FALSE;
    const MSG& m = frame::GetThreadState()->lastSent;
    return wnd->OnChildNotify(m.message, m.wParam, m.lParam, result);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
    for (HWND h = msg->hwnd; h; ) {
        if (CWnd* wnd = FromHandlePermanent(h))
            if (wnd->PreTranslateMessage(msg)) return TRUE;
        // The test follows the call, so the stop window itself also gets its turn.
        if (h == stop) break;
        // For a popup GetParent returns the owner, so without this test the walk would climb into
        // another top-level window.
        if (!(::GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD)) break;  // stop at the top-level window
        h = ::GetParent(h);
    }
    return FALSE;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep) {
    for (HWND child = ::GetTopWindow(m_hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::SendMessageW(child, message, wParam, lParam);
        if (deep && ::GetTopWindow(child)) {
            // FromHandle also gives a wrapper for windows without an object, so their children are
            // reached too. A window with no children needs no wrapper.
            CWnd* wnd = FromHandle(child);
            wnd->SendMessageToDescendants(message, wParam, lParam, TRUE);
        }
    }
}

// Messages from controls go to the control's own object first (reflection).
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* wnd, UINT) {
    LRESULT r = 0;
    // A null brush from the child counts as no answer, and the default brush is used.
    if (ReflectLastMsg(wnd->GetSafeHwnd(), &r) && r) return reinterpret_cast<HBRUSH>(r);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis) {
    // For a menu item hwndItem holds a menu handle, not a window.
    if (dis->CtlType != ODT_MENU && ReflectLastMsg(dis->hwndItem)) return;
    Default();
}

void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT) {
    // WM_MEASUREITEM carries no window handle, so the control is found by its id; an id of 0 goes
    // straight to the default.
    HWND child = id ? ::GetDlgItem(m_hWnd, id) : nullptr;
    if (child && ReflectLastMsg(child)) return;
    Default();
}

int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT cis) {
    LRESULT r = 0;
    if (ReflectLastMsg(cis->hwndItem, &r)) return static_cast<int>(r);
    return static_cast<int>(Default());
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT dis) {
    if (ReflectLastMsg(dis->hwndItem)) return;
    Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* bar) {
    // The window's own scroll bars have no control object, so there is nothing to reflect to.
    if (bar && ReflectLastMsg(bar->GetSafeHwnd())) return;
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* bar) {
    if (bar && ReflectLastMsg(bar->GetSafeHwnd())) return;
    Default();
}

// The base map: the messages whose default handling reflects to the child control.
const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }
const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    typedef CWnd ThisClass;
    // The zero entry ends the table, so new entries go before it. What is not found here is looked
    // up in the map of CCmdTarget.
    static const AFX_MSGMAP_ENTRY qv_entries[] = {
        ON_WM_CTLCOLOR()
        ON_WM_DRAWITEM()
        ON_WM_MEASUREITEM()
        ON_WM_COMPAREITEM()
        ON_WM_DELETEITEM()
        ON_WM_HSCROLL()
        ON_WM_VSCROLL()
        {0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP qv_map = {&CCmdTarget::GetThisMessageMap, &qv_entries[0]};
    return &qv_map;
}
