#include "frame/Frame.h"
#include "tests/frame/testdll/TestDll.h"

// Created by class name from the program: it must come out as this class, with this map.
class CDllView : public CWnd {
    DECLARE_DYNCREATE(CDllView)
protected:
    afx_msg LRESULT OnAnswer(WPARAM, LPARAM) { return DLLVIEW_ANSWER; }
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CDllView, CWnd)

BEGIN_MESSAGE_MAP(CDllView, CWnd)
    ON_MESSAGE(WM_DLLVIEW_ANSWER, OnAnswer)
END_MESSAGE_MAP()

// What the library's own code gets as its instance, and a window class registered in its name.
extern "C" __declspec(dllexport) HINSTANCE TestDllInstance() { return AfxGetInstanceHandle(); }
extern "C" __declspec(dllexport) LPCWSTR TestDllWindowClass() { return AfxRegisterWndClass(0); }
