#pragma once
// The library's C entry points for its hosts (bound by name, exported undecorated by the DLL's
// .def), in the order a host calls them: GetLumbrel2 makes the hidden main control window in the
// host window; InitDisk, InitLogin and InitInsert hand out the views' runtime classes, from which
// the host creates each view as a child of the host window (the view's Create initialises it);
// SetConfig (WindowRegistry.h) hands the windows back, slot 5 with null. The host sends the main
// control MM_END before it destroys the host window, and frees the library only after all of the
// library's windows are gone.
#include "frame/Frame.h"

class CLumbrelMain;

extern "C" {

// The main control for the host window: login data (all three, or none) fills the login record
// before the window exists; application types as GetAppType. Null when the window could not be
// made (the object is gone then).
CLumbrelMain* GetLumbrel2(CWnd* host, int appType, LPCWSTR domain, LPCWSTR id, LPCWSTR password);
// The same without login data, visible, 100 x 100.
CLumbrelMain* GetLumbrel(CWnd* host, int appType);
// Fill *cls with the runtime class of the explorer, login or sign-up view (null while the
// library has no such view); 0.
int InitDisk(CRuntimeClass** cls);
int InitLogin(CRuntimeClass** cls);
int InitInsert(CRuntimeClass** cls);
}

// Register nothing; S_OK. The system's declaration (__stdcall, olectl.h).
STDAPI DllRegisterServer();
STDAPI DllUnregisterServer();

// The main control made by the last GetLumbrel2 or GetLumbrel; null once it is gone.
CLumbrelMain* GetLumbrelObject();
void ForgetLumbrelObject(CLumbrelMain* main);
