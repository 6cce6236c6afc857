#pragma once
// Fixtures for the tests of the library's dialogs: a modal dialog driven step by step as a person
// uses it, typing and clicking with window messages, and the language texts loaded.
//
//     qvctl::ModalScript script;
//     script.Then([](CWnd* dialog) { qvctl::Type(dialog, IDC_FOLDERNAME_EDIT, L"new"); })
//           .Then([](CWnd* dialog) { qvctl::Click(dialog, IDOK); });
//     CHECK(script.Run(dialog) == IDOK);
//
// The dialog a step gets is the top visible, enabled dialog window of the thread, so a script
// also drives a dialog that the code under test opens by itself.
#include "tests/control/ControlFixtures.h"
#include <functional>
#include <string>
#include <vector>

namespace qvctl {

class ModalScript {
public:
    using Step = std::function<void(CWnd* dialog)>;

    ModalScript& Then(Step step);
    // Runs start (which shows a modal dialog and returns its result); each step runs on a pass
    // of the dialog's own loop, the first once the dialog is up. A dialog still open a time-out
    // after its last step is cancelled, and the test fails.
    INT_PTR Run(const std::function<INT_PTR()>& start, DWORD timeoutMs = 10000);
    INT_PTR Run(CDialog& dialog, DWORD timeoutMs = 10000);
    // Steps that ran; the rest were left when the dialog ended before them.
    size_t StepsRun() const { return m_next; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    void OnTick();

    std::vector<Step> m_steps;
    size_t m_next = 0;
    DWORD m_lastStep = 0;
    DWORD m_timeout = 0;
    bool m_busy = false;
    bool m_timedOut = false;
};

// The top visible, enabled dialog window of this thread, or null.
HWND FindThreadDialog();

// Types the text into a control key by key (WM_CHAR), after selecting what it holds.
void Type(CWnd* dialog, int id, const wchar_t* text);
// A click on a button of the dialog, as its parent gets it.
void Click(CWnd* dialog, int id);
// A press and release of the left mouse button in the middle of a control.
void MouseClick(CWnd* dialog, int id);
// A key pressed and released on a control of the dialog, through the dialog's own loop (posted).
void PostKey(CWnd* dialog, int id, UINT key);
// The control of the dialog that has the focus. Test programs share one display, so another one
// may have taken the activation: the dialog is then activated again, which gives the focus back
// to the control the dialog last had it on. Null when the focus is elsewhere.
HWND FocusIn(CWnd* dialog);
// The text of a control.
std::wstring TextOf(CWnd* dialog, int id);
std::wstring TextOf(HWND window);

// Loads a language's texts from the test program's folder, told by its word for Cancel (text
// 9104). Names that folder as the program folder in the current user's (scratch) registry.
void LoadLanguage(const wchar_t* language, const wchar_t* cancel);
// A scratch registry naming the test program's folder, and the English texts loaded from it (the
// table stays loaded after the fixture).
struct EnglishTexts {
    EnglishTexts();
    qvtest::ScratchRegistry registry;
};

// Keeps a window on the screen for the milliseconds in QV_SHOW_MS, so it can be photographed.
void HoldForScreenshot();

}
