/*
 * Moves values between a dialog's members and its child controls, in the direction
 * m_bSaveAndValidate sets: TRUE reads the controls, FALSE fills them. RunDataExchange makes the
 * exchange object and runs the callback on it. A transfer records its control in that object, and
 * a DDV check acts on the last one recorded, so a check belongs right after its transfer. A
 * refused value shows a message and ends in Fail, whose exception skips the transfers still to
 * come.
 */
#include "frame/DataExchange.h"
#include "frame/Wnd.h"
#include "frame/Exception.h"
#include "frame/MessageBox.h"
#include <cwchar>
#include <cstdlib>
#include <cerrno>
#include <limits>
#include <type_traits>

HWND CDataExchange::PrepareCtrl(int id) {
    HWND control = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), id);
    m_hWndLastControl = control;
    // Cleared here so that Fail does not send EM_SETSEL to a control that is no edit box.
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    HWND control = PrepareCtrl(id);
    // Must follow PrepareCtrl, which clears the flag.
    m_bEditLastControl = TRUE;
    return control;
}

// Only CUserException counts as a refused value; another exception, such as the one DDX_Control
// throws, passes through to the caller. Members read before the failure keep their new values.
BOOL frame::RunDataExchange(CWnd* wnd, BOOL saveAndValidate, const std::function<void(CDataExchange*)>& exchange) {
    CDataExchange dx(wnd, saveAndValidate);
    try {
        exchange(&dx);
    } catch (CUserException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        // 0 to -1 selects the whole text, so typing replaces the refused entry.
        if (m_bEditLastControl) ::SendMessageW(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

namespace {

// Reads or writes a whole decimal number of type T. The value is assigned only after the checks,
// and Fail does not return, so refused text leaves it unchanged.
template <typename T>
void NumberText(CDataExchange* dx, int id, T& value) {
    HWND control = dx->PrepareEditCtrl(id);
    if (!dx->m_bSaveAndValidate) {
        wchar_t text[32];
        if constexpr (std::is_signed<T>::value) swprintf(text, 32, L"%ld", static_cast<long>(value));
        else swprintf(text, 32, L"%lu", static_cast<unsigned long>(value));
        ::SetWindowTextW(control, text);
        return;
    }
    CString text = frame::WindowText(control);
    text.Trim();
    const wchar_t* p = text.GetString();
    wchar_t* end = nullptr;
    // The parse sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    // Parsed wider than T, so that a number T cannot hold is refused instead of cut.
    bool ok = !text.IsEmpty();
    long long n = 0;
    if constexpr (std::is_signed<T>::value) {
        n = wcstoll(p, &end, 10);
        ok = ok && n >= std::numeric_limits<T>::min() && n <= std::numeric_limits<T>::max();
    } else {
        ok = ok && p[0] != L'-';  // the unsigned parse would wrap a negative number around
        unsigned long long u = wcstoull(p, &end, 10);
        ok = ok && u <= std::numeric_limits<T>::max();
        n = static_cast<long long>(u);
    }
    // The parse stops at the first character it cannot use: "12x" leaves end at the x and is
    // refused, as are empty text and, for a UINT, 4294967296.
    if (!ok || (end && *end) || errno == ERANGE) {
        frame::ShowMessageBox(dx->m_pDlgWnd->GetSafeHwnd(),
                              std::is_signed<T>::value ? L"Please enter a number." : L"Please enter a number of 0 or more.",
                              nullptr, MB_OK | MB_ICONEXCLAMATION);
        dx->Fail();
    }
    value = static_cast<T>(n);
}
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    if (control.GetSafeHwnd()) return;  // bound once, at the first exchange
    HWND h = dx->PrepareCtrl(id);
    if (!h || !control.SubclassWindow(h)) AfxThrowNotSupportedException();
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) value = frame::WindowText(control);
    else ::SetWindowTextW(control, value.GetString());
}

void DDX_Text(CDataExchange* dx, int id, int& value) { NumberText(dx, id, value); }
void DDX_Text(CDataExchange* dx, int id, UINT& value) { NumberText(dx, id, value); }
void DDX_Text(CDataExchange* dx, int id, long& value) { NumberText(dx, id, value); }

void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) value = static_cast<int>(::SendMessageW(control, BM_GETCHECK, 0, 0));
    else ::SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// With the second of three radio buttons checked, saving gives 1; with none checked it gives -1,
// and loading -1 clears them all.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
    // The group runs from this button to the next control with WS_GROUP; only its radio
    // buttons count, so another button left inside the group keeps its own state.
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) value = -1;
    int index = 0;
    for (HWND h = control; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        // The first button normally carries WS_GROUP itself, so it must not end the scan.
        if (h != control && (::GetWindowLongPtrW(h, GWL_STYLE) & WS_GROUP)) break;
        if (!(::SendMessageW(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
        if (dx->m_bSaveAndValidate) {
            if (::SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            ::SendMessageW(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) index = static_cast<int>(::SendMessageW(control, CB_GETCURSEL, 0, 0));
    else ::SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Loading limits what the user can type; saving still checks, because EM_LIMITTEXT does not cut
// text already there or set by the program.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
    if (!dx->m_bSaveAndValidate) {
        if (dx->m_hWndLastControl && dx->m_bEditLastControl)
            ::SendMessageW(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
        return;
    }
    if (value.GetLength() > maxChars) {
        wchar_t text[96];
        swprintf(text, 96, L"Enter no more than %d characters.", maxChars);
        frame::ShowMessageBox(dx->m_pDlgWnd->GetSafeHwnd(), text, nullptr, MB_OK | MB_ICONEXCLAMATION);
        dx->Fail();
    }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue) {
    if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue)) return;
    wchar_t text[96];
    swprintf(text, 96, L"Enter an integer between %d and %d.", minValue, maxValue);
    frame::ShowMessageBox(dx->m_pDlgWnd->GetSafeHwnd(), text, nullptr, MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}
