#pragma once
// Dialog data exchange between members and controls.
#include "frame/String.h"
#include <functional>

class CWnd;

class FRAME_API CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    // The control's window, remembered so a failed validation can give it the focus.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Ends the exchange: focus back on the control, then the exchange is abandoned.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

FRAME_API void DDX_Control(CDataExchange* dx, int id, CWnd& control);
FRAME_API void DDX_Text(CDataExchange* dx, int id, CString& value);
FRAME_API void DDX_Text(CDataExchange* dx, int id, int& value);
FRAME_API void DDX_Text(CDataExchange* dx, int id, UINT& value);
FRAME_API void DDX_Text(CDataExchange* dx, int id, long& value);
FRAME_API void DDX_Check(CDataExchange* dx, int id, int& value);
FRAME_API void DDX_Radio(CDataExchange* dx, int id, int& value);
FRAME_API void DDX_CBIndex(CDataExchange* dx, int id, int& index);
FRAME_API void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);
FRAME_API void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);

namespace frame {
// Runs one exchange over a window's controls; FALSE when a validation failed (it has told the
// user and set the focus).
FRAME_API BOOL RunDataExchange(CWnd* wnd, BOOL saveAndValidate, const std::function<void(CDataExchange*)>& exchange);
}
