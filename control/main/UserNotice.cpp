/*
 * Queues texts for the user and shows them from a timer callback rather than inside the code that
 * reports them. ShowUserText adds a text and calls Schedule, and ShowPending empties the queue box
 * by box. g_timer and g_showing limit this to one waiting timer and one open box.
 */
#include "control/main/UserNotice.h"
#include "common/Log.h"
#include "common/QuarvText.h"
#include "common/TextUtil.h"
#include <deque>

namespace {

struct Notice {
    HWND owner;
    CString text;
};

std::deque<Notice>& Queue() {
    static std::deque<Notice> queue;
    return queue;
}

bool g_showing = false;
UINT_PTR g_timer = 0;

void CALLBACK ShowPending(HWND, UINT, UINT_PTR, DWORD);

// A thread timer: it fires from whatever message loop runs next, after the reporting handler.
void Schedule() {
    // No timer is needed while a box is open: the loop in ShowPending finds the new text when that
    // box closes.
    if (g_timer || g_showing) return;
    g_timer = ::SetTimer(nullptr, 0, 0, &ShowPending);
}

void CALLBACK ShowPending(HWND, UINT, UINT_PTR id, DWORD) {
    try {
        ::KillTimer(nullptr, id);
        if (id == g_timer) g_timer = 0;
        // A box's own loop runs further timers: the flag keeps them from opening a second box.
        if (g_showing) return;
        g_showing = true;
        while (!Queue().empty()) {
            // Copied and removed before the box opens, because the box's message loop may add to
            // the queue.
            Notice notice = Queue().front();
            Queue().pop_front();
            HWND owner = ::IsWindow(notice.owner) ? notice.owner : nullptr;
            frame::ShowMessageBox(owner, notice.text, GetLangText(9000), MB_OK);
        }
        g_showing = false;
    } catch (...) {
        // Without this reset, one exception would keep later boxes from opening.
        g_showing = false;
    }
}

}

void ReportUserText(CWnd* owner, const CString& text, UINT level) {
    WriteLog(level, L"%s", text.GetString());
    ShowUserText(owner, text);
}

void ShowUserText(CWnd* owner, const CString& text) {
    if (text.IsEmpty()) return;
    Queue().push_back(Notice{owner ? owner->GetSafeHwnd() : nullptr, text});
    Schedule();
}

void ReportUserText(CWnd* owner, int number, UINT level) { ReportUserText(owner, GetLangText(number), level); }

CString ConnectFailureText(int error) {
    CString text = GetLangText(526);
    CString system = error ? GetErrorText(static_cast<DWORD>(error)) : CString();
    system.Trim();
    if (!system.IsEmpty()) text += L"\r\n" + system;
    return text;
}

int GetPendingUserTexts() { return static_cast<int>(Queue().size()); }

bool IsUserTextShowing() { return g_showing; }
