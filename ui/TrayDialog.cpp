/*
 * Keeps one shell record per dialog and sends it for every add, change and delete of the icon.
 * Setting an icon or tip only edits the record; TrayShow or TrayUpdate passes it on. OnCreate puts
 * the window handle in, so the window must exist before TrayShow. Mouse messages come back through
 * OnTrayNotify, and m_shown follows the adds and deletes the shell accepted.
 */
#include "ui/TrayDialog.h"
#include <cstddef>

namespace {

const UINT kIconId = 1;
// The system assigns this number at run time, so it can't be a compile-time constant.
const UINT WM_TASKBARCREATED = ::RegisterWindowMessageW(L"TaskbarCreated");
CTrayDialog::ShellNotifyFunc g_shellNotify = &::Shell_NotifyIconW;

// The record's first form: up to the 64-character tip, in the layout of this architecture.
const DWORD kRecordSize = NOTIFYICONDATAW_V1_SIZE;
// Six 4-byte fields make 24 bytes, and 64 two-byte characters add 128.
static_assert(sizeof(void*) == 8 || NOTIFYICONDATAW_V1_SIZE == 152, "the 32-bit first form is 152 bytes");
const int kTipLength = 64;

}

int CTrayDialog::m_nTrayIconNotifyMessage = 0x401;

IMPLEMENT_DYNAMIC(CTrayDialog, CDialog)

BEGIN_MESSAGE_MAP(CTrayDialog, CDialog)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SYSCOMMAND()
    ON_REGISTERED_MESSAGE(WM_TASKBARCREATED, OnTrayShow)
END_MESSAGE_MAP()

CTrayDialog::ShellNotifyFunc CTrayDialog::SetShellNotify(ShellNotifyFunc func) {
    ShellNotifyFunc previous = g_shellNotify;
    // Null puts the real shell call back; the pointer is shared by all tray dialogs.
    g_shellNotify = func ? func : &::Shell_NotifyIconW;
    return previous;
}

CTrayDialog::CTrayDialog(UINT templateId, UINT callbackMessage, CWnd* parent)
    : CDialog(templateId, parent), m_minimizeToTray(TRUE), m_shown(FALSE), m_nid(), m_defaultItem(0) {
    m_nid.cbSize = kRecordSize;
    m_nid.uID = kIconId;
    // The icon and tip flags join only once those are set, so the shell ignores the empty fields.
    m_nid.uFlags = NIF_MESSAGE;
    m_nid.uCallbackMessage = callbackMessage;
    ++m_nTrayIconNotifyMessage;
}

CTrayDialog::~CTrayDialog() {
    --m_nTrayIconNotifyMessage;
    m_menu.DestroyMenu();
}

BOOL CTrayDialog::Notify(DWORD message) { return g_shellNotify(message, &m_nid); }

int CTrayDialog::OnCreate(LPCREATESTRUCT cs) {
    int result = CDialog::OnCreate(cs);
    m_nid.hWnd = m_hWnd;
    m_nid.uID = kIconId;
    return result;
}

void CTrayDialog::OnDestroy() {
    CDialog::OnDestroy();
    // The flag is cleared only if the shell accepts the delete.
    if (m_nid.hWnd && m_nid.uID && m_shown && Notify(NIM_DELETE)) m_shown = FALSE;
}

void CTrayDialog::TraySetIcon(HICON icon) {
    // The handle is stored as it is and never destroyed here.
    m_nid.hIcon = icon;
    m_nid.uFlags |= NIF_ICON;
}

BOOL CTrayDialog::TraySetIcon(LPCTSTR resourceName) {
    HICON icon = ::LoadIconW(AfxFindResourceHandle(resourceName, RT_GROUP_ICON), resourceName);
    if (!icon) return FALSE;
    TraySetIcon(icon);
    return TRUE;
}

BOOL CTrayDialog::TraySetIcon(UINT resourceId) { return TraySetIcon(MAKEINTRESOURCEW(resourceId)); }

void CTrayDialog::TraySetToolTip(LPCTSTR text) {
    // The limit of 64 includes the terminating null; null text gives an empty tip.
    lstrcpynW(m_nid.szTip, text ? text : L"", kTipLength);
    m_nid.uFlags |= NIF_TIP;
}

BOOL CTrayDialog::TrayShow() {
    if (m_shown) return FALSE;
    BOOL result = Notify(NIM_ADD);
    // A refused add leaves the flag clear, so the caller can try again.
    if (result) m_shown = TRUE;
    return result;
}

BOOL CTrayDialog::TrayHide() {
    if (!m_shown) return FALSE;
    BOOL result = Notify(NIM_DELETE);
    if (result) m_shown = FALSE;
    return result;
}

BOOL CTrayDialog::TrayUpdate() { return m_shown ? Notify(NIM_MODIFY) : FALSE; }

BOOL CTrayDialog::TraySetMenu(LPCTSTR resourceName, UINT defaultItem) {
    BOOL loaded = m_menu.LoadMenu(resourceName);
    m_defaultItem = defaultItem;
    return loaded;
}

BOOL CTrayDialog::TraySetMenu(UINT resourceId, UINT defaultItem) {
    return TraySetMenu(MAKEINTRESOURCEW(resourceId), defaultItem);
}

// Takes ownership: the previous menu is destroyed here, and the attached one by the destructor.
BOOL CTrayDialog::TraySetMenu(HMENU menu, UINT defaultItem) {
    m_menu.DestroyMenu();
    m_menu.Attach(menu);
    m_defaultItem = defaultItem;
    return TRUE;
}

void CTrayDialog::OnSysCommand(UINT id, LPARAM) {
    // The system uses the low four bits itself: 0xF063 masks to 0xF060, which is SC_CLOSE.
    if (m_minimizeToTray && (id & 0xFFF0) == SC_CLOSE) {
        ShowWindow(SW_HIDE);
        return;
    }
    Default();
}

LRESULT CTrayDialog::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
    if (wParam != kIconId) return 0;
    CPoint point;
    ::GetCursorPos(&point);
    switch (static_cast<UINT>(lParam)) {
    case WM_CONTEXTMENU:
    case WM_RBUTTONDOWN: OnTrayRButtonDown(point); break;
    case WM_MOUSEMOVE: OnTrayMouseMove(point); break;
    case WM_LBUTTONDOWN: OnTrayLButtonDown(point); break;
    case WM_LBUTTONDBLCLK: OnTrayLButtonDblClk(point); break;
    case WM_RBUTTONDBLCLK: OnTrayRButtonDblClk(point); break;
    default: break;
    }
    return 0;
}

void CTrayDialog::OnTrayLButtonDown(CPoint) {}
void CTrayDialog::OnTrayRButtonDblClk(CPoint) {}
void CTrayDialog::OnTrayMouseMove(CPoint) {}

void CTrayDialog::OnTrayRButtonDown(CPoint point) {
    CMenu* popup = m_menu.GetSubMenu(0);
    if (!popup || !popup->GetSafeHmenu()) return;
    // TRUE makes m_defaultItem a position, not a command id.
    popup->SetDefaultItem(m_defaultItem, TRUE);
    // The menu of a notification icon closes on a click elsewhere only while its owner is in the
    // foreground, and the message after it lets the shell finish the menu.
    SetForegroundWindow();
    popup->TrackPopupMenu(TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
    PostMessage(WM_NULL);
    popup->SetDefaultItem(m_defaultItem, TRUE);
}

// A visible, unminimised dialog is hidden, minimised and restored; a minimised one is only
// restored. A hidden one skips both commands and is just shown. OnSysCommand passes these commands
// to Default, as neither is SC_CLOSE.
void CTrayDialog::OnTrayLButtonDblClk(CPoint) {
    if (IsWindowVisible()) {
        if (!IsIconic()) {
            ShowWindow(SW_HIDE);
            SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
        }
        SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    }
    ShowWindow(SW_SHOW);
}

LRESULT CTrayDialog::OnTrayShow(WPARAM, LPARAM) {
    if (m_shown) {
        // TrayShow refuses while the flag is set, so it is cleared first; an icon that was not
        // shown stays absent.
        m_shown = FALSE;
        TrayShow();
    }
    return 0;
}
