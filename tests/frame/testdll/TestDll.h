#pragma once
// A library built on the framework, loaded at run time as the client's control library is.
#define IDD_DLL_DIALOG 500
#define IDC_DLL_PUSH 1001
#define IDC_DLL_EDIT 1002
#define IDD_DLL_CLASSDIALOG 501
#define WM_DLLVIEW_ANSWER (WM_USER + 1)
#define DLLVIEW_ANSWER 4242
