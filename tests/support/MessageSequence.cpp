/*
 * Records the messages that watched windows receive and compares them with an expected order.
 * Watch subclasses a window, and Proc then adds "name:message" to one shared list before passing
 * the message on. Note puts a test's own marks into the same list, so both keep their order
 * relative to each other. Relevant cuts the list to the entries an expectation names, Matches
 * compares what is left, and Report shows both along with the full record. An expected entry that
 * starts with '?' may be absent.
 */
#include "tests/support/MessageSequence.h"
#include <commctrl.h>
#include <cstdio>
#include <functional>

namespace qvtest {

namespace {

struct Name {
    UINT message;
    const char* name;
};

// #m takes the argument as it is written, before the macro behind it expands, so QV_NAME(WM_CLOSE)
// gives the number and the text "WM_CLOSE".
#define QV_NAME(m) {m, #m}
// By topic: creation and teardown, activation and focus, text and painting, the non-client area,
// keyboard, mouse, commands and menus, children and controls, buttons.
const Name kNames[] = {
    QV_NAME(WM_NULL), QV_NAME(WM_CREATE), QV_NAME(WM_DESTROY), QV_NAME(WM_NCCREATE), QV_NAME(WM_NCDESTROY),
    QV_NAME(WM_CLOSE), QV_NAME(WM_QUIT),

    QV_NAME(WM_MOVE), QV_NAME(WM_SIZE), QV_NAME(WM_GETMINMAXINFO), QV_NAME(WM_WINDOWPOSCHANGING),
    QV_NAME(WM_WINDOWPOSCHANGED), QV_NAME(WM_SHOWWINDOW), QV_NAME(WM_STYLECHANGING), QV_NAME(WM_STYLECHANGED),

    QV_NAME(WM_ACTIVATE), QV_NAME(WM_ACTIVATEAPP), QV_NAME(WM_CHILDACTIVATE), QV_NAME(WM_MOUSEACTIVATE),
    QV_NAME(WM_SETFOCUS), QV_NAME(WM_KILLFOCUS), QV_NAME(WM_ENABLE), QV_NAME(WM_CANCELMODE),

    QV_NAME(WM_SETTEXT), QV_NAME(WM_GETTEXT), QV_NAME(WM_GETTEXTLENGTH), QV_NAME(WM_SETFONT), QV_NAME(WM_GETFONT),
    QV_NAME(WM_SETICON), QV_NAME(WM_GETICON),

    QV_NAME(WM_PAINT), QV_NAME(WM_ERASEBKGND), QV_NAME(WM_SETREDRAW), QV_NAME(WM_PRINTCLIENT),

    QV_NAME(WM_NCCALCSIZE), QV_NAME(WM_NCHITTEST), QV_NAME(WM_NCPAINT), QV_NAME(WM_NCACTIVATE),
    QV_NAME(WM_NCMOUSEMOVE), QV_NAME(WM_NCLBUTTONDOWN),

    QV_NAME(WM_KEYDOWN), QV_NAME(WM_KEYUP), QV_NAME(WM_CHAR), QV_NAME(WM_SYSKEYDOWN), QV_NAME(WM_SYSKEYUP),
    QV_NAME(WM_SYSCHAR), QV_NAME(WM_GETDLGCODE), QV_NAME(WM_NEXTDLGCTL),

    QV_NAME(WM_CHANGEUISTATE), QV_NAME(WM_UPDATEUISTATE), QV_NAME(WM_QUERYUISTATE),

    QV_NAME(WM_MOUSEMOVE), QV_NAME(WM_LBUTTONDOWN), QV_NAME(WM_LBUTTONUP), QV_NAME(WM_LBUTTONDBLCLK),
    QV_NAME(WM_RBUTTONDOWN), QV_NAME(WM_RBUTTONUP), QV_NAME(WM_RBUTTONDBLCLK), QV_NAME(WM_MBUTTONDOWN),
    QV_NAME(WM_MOUSEWHEEL), QV_NAME(WM_MOUSELEAVE), QV_NAME(WM_SETCURSOR), QV_NAME(WM_CAPTURECHANGED),

    QV_NAME(WM_COMMAND), QV_NAME(WM_SYSCOMMAND), QV_NAME(WM_TIMER), QV_NAME(WM_INITDIALOG), QV_NAME(WM_CONTEXTMENU),
    QV_NAME(WM_INITMENU), QV_NAME(WM_INITMENUPOPUP), QV_NAME(WM_MENUSELECT), QV_NAME(WM_ENTERMENULOOP),
    QV_NAME(WM_EXITMENULOOP), QV_NAME(WM_ENTERIDLE), QV_NAME(WM_DROPFILES),

    QV_NAME(WM_NOTIFY), QV_NAME(WM_PARENTNOTIFY), QV_NAME(WM_DRAWITEM), QV_NAME(WM_MEASUREITEM),
    QV_NAME(WM_DELETEITEM), QV_NAME(WM_COMPAREITEM), QV_NAME(WM_VKEYTOITEM), QV_NAME(WM_CHARTOITEM),
    QV_NAME(WM_HSCROLL), QV_NAME(WM_VSCROLL),

    QV_NAME(WM_CTLCOLORMSGBOX), QV_NAME(WM_CTLCOLOREDIT), QV_NAME(WM_CTLCOLORLISTBOX), QV_NAME(WM_CTLCOLORBTN),
    QV_NAME(WM_CTLCOLORDLG), QV_NAME(WM_CTLCOLORSCROLLBAR), QV_NAME(WM_CTLCOLORSTATIC),

    QV_NAME(BM_GETCHECK), QV_NAME(BM_SETCHECK), QV_NAME(BM_GETSTATE), QV_NAME(BM_SETSTATE), QV_NAME(BM_SETSTYLE),
    QV_NAME(BM_CLICK),
};
#undef QV_NAME

}

// The subclass holds a pointer to this object, so it must come off each window that is still
// alive, or the next message would reach a destroyed recorder.
MessageSequence::~MessageSequence() {
    for (const Watched& w : m_watched)
        if (::IsWindow(w.window)) ::RemoveWindowSubclass(w.window, &Proc, reinterpret_cast<UINT_PTR>(this));
}

// The object's address serves twice: as the subclass id it keeps several recorders on one window
// apart, and as the data it leads Proc back to its object. The window must belong to the calling
// thread, as SetWindowSubclass requires. FAIL ends the case, so a window that was not subclassed
// is never listed.
void MessageSequence::Watch(HWND window, const char* name) {
    if (!window || !::SetWindowSubclass(window, &Proc, reinterpret_cast<UINT_PTR>(this), reinterpret_cast<DWORD_PTR>(this)))
        FAIL("cannot watch the window " << name);
    m_watched.push_back(Watched{window, name});
}

void MessageSequence::Note(const char* window, const char* label) {
    m_entries.push_back(std::string(window) + ":" + label);
}

LRESULT CALLBACK MessageSequence::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR data) {
    auto* self = reinterpret_cast<MessageSequence*>(data);
    for (auto it = self->m_watched.begin(); it != self->m_watched.end(); ++it) {
        if (it->window != window) continue;
        // Recorded before the window handles it, so messages sent during the handling come after
        // the one that caused them.
        self->m_entries.push_back(it->name + ":" + MessageName(message));
        if (message == WM_NCDESTROY) {
            // The subclass goes with its window, before the handle may be used again.
            ::RemoveWindowSubclass(window, &Proc, id);
            // Erasing makes the iterator invalid, so the loop must be left right after this.
            self->m_watched.erase(it);
        }
        break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

std::string MessageSequence::MessageName(UINT message) {
    for (const Name& n : kNames)
        if (n.message == message) return n.name;
    char text[32];
    // The table is searched first, then the ranges: 0x8003 gives "WM_APP+3", 0x0401 "WM_USER+1".
    // From 0xC000 on, where registered messages lie, and for unlisted system messages the number
    // is shown in hex.
    if (message >= WM_APP && message < 0xC000) snprintf(text, sizeof(text), "WM_APP+%u", message - WM_APP);
    else if (message >= WM_USER && message < WM_APP) snprintf(text, sizeof(text), "WM_USER+%u", message - WM_USER);
    else snprintf(text, sizeof(text), "0x%04x", message);
    return text;
}

std::vector<std::string> MessageSequence::Relevant(std::initializer_list<const char*> expected) const {
    std::vector<std::string> relevant;
    for (const std::string& entry : m_entries) {
        for (const char* e : expected) {
            // The '?' is skipped, as recorded entries do not carry it. An entry is kept once for
            // each time it was recorded, however often the expectation names it, so an unexpected
            // repeat makes Matches fail.
            if (entry == (*e == '?' ? e + 1 : e)) {
                relevant.push_back(entry);
                break;
            }
        }
    }
    return relevant;
}

bool MessageSequence::Matches(std::initializer_list<const char*> expected) const {
    std::vector<std::string> actual = Relevant(expected);
    std::vector<const char*> wanted(expected);
    // An optional entry is either taken or skipped: try both, in order.
    std::function<bool(size_t, size_t)> match = [&](size_t e, size_t a) -> bool {
        if (e == wanted.size()) return a == actual.size();
        bool optional = *wanted[e] == '?';
        const char* text = optional ? wanted[e] + 1 : wanted[e];
        if (a < actual.size() && actual[a] == text && match(e + 1, a + 1)) return true;
        return optional && match(e + 1, a);
    };
    return match(0, 0);
}

std::string MessageSequence::Report(std::initializer_list<const char*> expected) const {
    auto join = [](const std::vector<std::string>& items) {
        std::string out;
        for (size_t i = 0; i < items.size(); ++i) out += (i ? " " : "") + items[i];
        return out.empty() ? std::string("(nothing)") : out;
    };
    std::vector<std::string> wanted;
    for (const char* e : expected) wanted.push_back(e);
    // The full record comes last because it also holds the entries that the expectation does not
    // name, which the comparison ignores.
    return "expected: " + join(wanted) + "\n  actual:   " + join(Relevant(expected)) + "\n  recorded: " + join(m_entries);
}

}
