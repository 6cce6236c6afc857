/*
 * Drives modal dialogs from a thread timer and supplies the input, focus and text helpers that the
 * steps call. ModalScript::Run publishes the script in s_running, starts a 30 ms timer and calls
 * the blocking start function; the dialog's own message loop then dispatches the timer, and a tick
 * hands the top open dialog to the next step. One script runs at a time, because the static timer
 * callback finds its object through that single pointer. LoadLanguage names the program folder
 * before it loads texts, since the load depends on it.
 */
#include "tests/control/DialogFixtures.h"
#include "common/PathUtil.h"
#include "common/QuarvSettings.h"
#include "common/QuarvText.h"

namespace qvctl {

namespace {
ModalScript* s_running = nullptr;

// Returning FALSE ends the enumeration at the first match. A dialog that is disabled because it
// has opened another modal one is passed over, so the inner dialog is found.
BOOL CALLBACK FirstDialog(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (wcscmp(name, L"#32770") != 0 || !::IsWindowVisible(window) || !::IsWindowEnabled(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}
}

ModalScript& ModalScript::Then(Step step) {
    m_steps.push_back(std::move(step));
    return *this;
}

INT_PTR ModalScript::Run(CDialog& dialog, DWORD timeoutMs) {
    return Run([&dialog] { return dialog.DoModal(); }, timeoutMs);
}

INT_PTR ModalScript::Run(const std::function<INT_PTR()>& start, DWORD timeoutMs) {
    REQUIRE(s_running == nullptr);
    s_running = this;
    m_next = 0;
    m_timeout = timeoutMs;
    m_lastStep = ::GetTickCount();
    m_timedOut = false;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 30, &ModalScript::Tick);
    INT_PTR result = start();
    ::KillTimer(nullptr, timer);
    s_running = nullptr;
    CHECK_MESSAGE(!m_timedOut, "the dialog was still open after its steps: cancelled");
    return result;
}

void CALLBACK ModalScript::Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (s_running) s_running->OnTick();
}

void ModalScript::OnTick() {
    // A step that pumps messages lets the timer tick again before it returns; without this guard
    // the next step would start inside it.
    if (m_busy) return;
    HWND found = FindThreadDialog();
    if (!found) return;
    m_busy = true;
    if (m_next < m_steps.size()) {
        // The index moves on before the call, so StepsRun also counts a step that closes the
        // dialog.
        Step& step = m_steps[m_next++];
        step(CWnd::FromHandle(found));
        // The time-out counts from the end of the last step, and the unsigned subtraction below
        // stays right when the tick count wraps.
        m_lastStep = ::GetTickCount();
    } else if (::GetTickCount() - m_lastStep > m_timeout && !m_timedOut) {
        m_timedOut = true;
        ::PostMessageW(found, WM_COMMAND, IDCANCEL, 0);
    }
    m_busy = false;
}

HWND FindThreadDialog() {
    HWND found = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FirstDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

void Type(CWnd* dialog, int id, const wchar_t* text) {
    HWND control = ::GetDlgItem(dialog->GetSafeHwnd(), id);
    REQUIRE(control != nullptr);
    ::SetFocus(control);
    ::SendMessageW(control, EM_SETSEL, 0, -1);
    ::SendMessageW(control, WM_CLEAR, 0, 0);
    for (const wchar_t* c = text; *c; ++c) ::SendMessageW(control, WM_CHAR, *c, 1);
}

void Click(CWnd* dialog, int id) {
    HWND button = ::GetDlgItem(dialog->GetSafeHwnd(), id);
    REQUIRE(button != nullptr);
    // The command below goes straight to the dialog, which would handle it even for a disabled
    // button, so the state is tested first.
    REQUIRE(::IsWindowEnabled(button));
    ::SendMessageW(dialog->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void MouseClick(CWnd* dialog, int id) {
    HWND control = ::GetDlgItem(dialog->GetSafeHwnd(), id);
    REQUIRE(control != nullptr);
    REQUIRE(::IsWindowEnabled(control));
    RECT r;
    ::GetClientRect(control, &r);
    LPARAM at = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
    ::SendMessageW(control, WM_MOUSEMOVE, 0, at);
    ::SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(control, WM_LBUTTONUP, 0, at);
}

void PostKey(CWnd* dialog, int id, UINT key) {
    HWND control = ::GetDlgItem(dialog->GetSafeHwnd(), id);
    REQUIRE(control != nullptr);
    ::PostMessageW(control, WM_KEYDOWN, key, 1);
    ::PostMessageW(control, WM_KEYUP, key, 0xC0000001);
}

HWND FocusIn(CWnd* dialog) {
    HWND window = dialog->GetSafeHwnd();
    // Waits at most 60 times 50 ms, about 3 seconds.
    for (int attempt = 0; attempt < 60; ++attempt) {
        HWND focus = ::GetFocus();
        if (focus && (focus == window || ::IsChild(window, focus))) return focus;
        ::SetForegroundWindow(window);
        ::SetActiveWindow(window);
        qvtest::Pump(50);
    }
    return nullptr;
}

std::wstring TextOf(HWND window) {
    int length = ::GetWindowTextLengthW(window);
    // The extra character takes the terminating null that GetWindowTextW writes; the resize below
    // drops it again.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::GetWindowTextW(window, &text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

std::wstring TextOf(CWnd* dialog, int id) { return TextOf(::GetDlgItem(dialog->GetSafeHwnd(), id)); }

void LoadLanguage(const wchar_t* language, const wchar_t* cancel) {
    CQuarvSettings::WriteProgramFolder(GetProgramFolder());
    // Known Wine difference: the existence test opens the file without sharing, and Wine may
    // count that handle against another test program reading the same file at that moment.
    bool loaded = false;
    for (int attempt = 0; attempt < 20 && !loaded; ++attempt) {
        if (attempt) ::Sleep(25);
        loaded = CQuarvText::Load(language) == 1 && GetLangText(9104) == cancel;
    }
    REQUIRE_MESSAGE(loaded, qvtest::Narrow(language) << " texts loaded");
}

EnglishTexts::EnglishTexts() { LoadLanguage(L"English (US)", L"Cancel"); }

void HoldForScreenshot() {
    wchar_t value[32] = {};
    if (!::GetEnvironmentVariableW(L"QV_SHOW_MS", value, 32)) return;
    qvtest::Pump(static_cast<DWORD>(_wtoi(value)));
}

}
