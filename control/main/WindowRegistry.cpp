/*
 * Keeps window pointers in one static array and the two sockets as pointers to their owners'
 * members. The named setters and SetConfig write the same entries, so the last call wins, and null
 * empties an entry.
 */
#include "control/main/WindowRegistry.h"

namespace {
// Window entries by SetConfig's slot numbers; the transfer window after them. Constant-initialised
// like the rest, so other objects' static set-up may read them.
const int kTransferDlg = CONFIG_HOST_WND + 1;
// Indexed directly by slot number: with the host window at 6 and the transfer window at 7 there
// are eight entries, and entry 0 stays null.
CWnd* s_windows[kTransferDlg + 1] = {};
int s_appType = 0;
CQuarvSocket** s_mainSocket = nullptr;
CQuarvSocket** s_transferSocket = nullptr;

// The slot is followed at each call, so an owner may replace its socket without registering again.
// The owner's member must outlive the registration.
CQuarvSocket* Held(CQuarvSocket** slot) { return slot ? *slot : nullptr; }
}

extern "C" {

void SetMainControl(CWnd* wnd) { s_windows[CONFIG_MAIN_CONTROL] = wnd; } CWnd* GetMainControl() { return s_windows[CONFIG_MAIN_CONTROL]; }
void SetViewDisk(CWnd* wnd) { s_windows[CONFIG_VIEW_DISK] = wnd; } CWnd* GetViewDisk() { return s_windows[CONFIG_VIEW_DISK]; }
void SetViewUserInsert(CWnd* wnd) { s_windows[CONFIG_VIEW_USER_INSERT] = wnd; } CWnd* GetViewUserInsert() { return s_windows[CONFIG_VIEW_USER_INSERT]; }
void SetViewLogin(CWnd* wnd) { s_windows[CONFIG_VIEW_LOGIN] = wnd; } CWnd* GetViewLogin() { return s_windows[CONFIG_VIEW_LOGIN]; }
void SetActiveForm(CWnd* wnd) { s_windows[CONFIG_ACTIVE_FORM] = wnd; } CWnd* GetActiveForm() { return s_windows[CONFIG_ACTIVE_FORM]; }
void SetHostWnd(CWnd* wnd) { s_windows[CONFIG_HOST_WND] = wnd; } CWnd* GetHostWnd() { return s_windows[CONFIG_HOST_WND]; }
void SetTransferDlg(CWnd* wnd) { s_windows[kTransferDlg] = wnd; } CWnd* GetTransferDlg() { return s_windows[kTransferDlg]; }

void SetAppType(int type) { s_appType = type; }
int GetAppType() { return s_appType; }

void SetMainSocket(CQuarvSocket** slot) { s_mainSocket = slot; }
CQuarvSocket* GetMainSocket() { return Held(s_mainSocket); }
void SetTransferSocket(CQuarvSocket** slot) { s_transferSocket = slot; }
void SetTransferSocketSlot(CQuarvSocket** slot) { SetTransferSocket(slot); }
CQuarvSocket* GetTransferSocket() { return Held(s_transferSocket); }

int SetConfig(int slot, CWnd* wnd) {
    // The upper bound keeps the transfer window's entry out of reach: slot 7 is ignored here.
    if (slot >= CONFIG_MAIN_CONTROL && slot <= CONFIG_HOST_WND) s_windows[slot] = wnd;
    return 0;
}

}
