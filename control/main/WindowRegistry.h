#pragma once
// The window registry: process-wide entries through which the library's windows find each other,
// plus the application type and the two socket slots. Every entry starts empty (null, 0), is
// never freed through the registry and is not locked: only the user-interface thread touches it.
//
// Window entries hold CWnd pointers, as SetConfig hands them over. A reader that needs members of
// the concrete class (the main control calling the explorer view) casts with DYNAMIC_DOWNCAST and
// tests the result, so that a test may register a stand-in window.
//
// C linkage: the library exports these under their own names.
#include "frame/Frame.h"

class CQuarvSocket;

// Application types (GetAppType).
#define APP_TYPE_DESKTOP 1      // lumbrel
#define APP_TYPE_DESKTOP_USER 5 // lumbrel started with login data
#define APP_TYPE_WEB 4          // embedded in a web page
#define APP_TYPE_WEB_VEMBROK 16 // embedded in a web page of the "vembrok" service

// SetConfig's slots.
#define CONFIG_MAIN_CONTROL 1
#define CONFIG_VIEW_DISK 2
#define CONFIG_VIEW_USER_INSERT 3
#define CONFIG_VIEW_LOGIN 4
#define CONFIG_ACTIVE_FORM 5
#define CONFIG_HOST_WND 6

extern "C" {

void SetMainControl(CWnd* wnd); CWnd* GetMainControl();
void SetViewDisk(CWnd* wnd); CWnd* GetViewDisk();
void SetViewUserInsert(CWnd* wnd); CWnd* GetViewUserInsert();
void SetViewLogin(CWnd* wnd); CWnd* GetViewLogin();
// The window that replies are passed on to as MM_RECEIVE; null clears it.
void SetActiveForm(CWnd* wnd); CWnd* GetActiveForm();
void SetHostWnd(CWnd* wnd); CWnd* GetHostWnd();
void SetTransferDlg(CWnd* wnd); CWnd* GetTransferDlg();

void SetAppType(int type);
int GetAppType();

// The slots hold the address of the owner's socket member, not the socket: the getters return
// the socket that member holds now (null for an empty slot or member).
void SetMainSocket(CQuarvSocket** slot);
CQuarvSocket* GetMainSocket();
void SetTransferSocket(CQuarvSocket** slot);
void SetTransferSocketSlot(CQuarvSocket** slot);  // the same, under the name the transfer window uses
CQuarvSocket* GetTransferSocket();

// The host hands its windows back: slot 1 main control, 2 explorer view, 3 sign-up view, 4 login
// view, 5 active form, 6 host window; any other slot changes nothing. Always 0.
int SetConfig(int slot, CWnd* wnd);

}
