// Built twice: qvfakecontrol.dll with every export, qvfakecontrol_partial.dll without InitLogin.
#include "tests/fakecontrol/FakeControl.h"
#include "frame/Frame.h"
#include "common/CommandCodes.h"
#include <cstdarg>
#include <string>

// Answers a control library's calls with windows that log what is asked of them and do little
// else. A host takes its main control from GetLumbrel2 and a runtime class from each Init export,
// then creates the views itself; a view reports its arguments as that happens. The globals
// remember host, main control and views so that later lines can name a window by role instead of
// by address. GetLumbrel2 has to run first for the host and main names to resolve. The report file
// is opened and closed for each line, so no handle is held between calls.
#define FAKE_EXPORT extern "C" __declspec(dllexport)

namespace {

// Compared by address and never dereferenced here; each GetLumbrel2 call overwrites it.
CWnd* g_host = nullptr;
CWnd* g_main = nullptr;
CWnd* g_views[3] = {};  // disk, login, insert as they were created

// Writes nothing when the variable is unset, empty or too long, or when the file cannot be opened,
// so the library also works with no test listening.
void Report(const wchar_t* format, ...) {
    wchar_t path[MAX_PATH * 2];
    DWORD n = ::GetEnvironmentVariableW(FAKE_CONTROL_REPORT, path, MAX_PATH * 2);
    // With a buffer that is too small the call returns the size it needs and leaves the path
    // unusable, so 520 or more has to be turned away as well as 0.
    if (n == 0 || n >= MAX_PATH * 2) return;
    va_list args;
    va_start(args, format);
    std::wstring line = frame::FormatArgs(format, args) + L"\r\n";
    va_end(args);
    // Passing the length instead of -1 keeps the terminator out of the count, so no zero byte
    // lands in the file.
    int size = ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), &bytes[0], size, nullptr, nullptr);
    // Append access alone puts each write at the end of the file. The share modes let a test read
    // meanwhile, and OPEN_ALWAYS makes the file anew after a test has deleted it.
    HANDLE file = ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
}

// Null has to be tested first: unset globals are null too, and a null window would otherwise be
// called main.
const wchar_t* NameOf(const CWnd* wnd) {
    if (!wnd) return L"null";
    if (wnd == g_main) return L"main";
    if (wnd == g_host) return L"host";
    if (wnd == g_views[0]) return L"disk";
    if (wnd == g_views[1]) return L"login";
    if (wnd == g_views[2]) return L"insert";
    return L"other";
}

// Keeps a null string apart from an empty one in the report.
const wchar_t* TextOf(LPCWSTR text) { return text ? text : L"(null)"; }

class CFakeMain : public CWnd {
public:
    explicit CFakeMain(int appType) : m_nAppType(appType) {}

protected:
    void PostNcDestroy() override {
        // A later GetLumbrel2 may have put a newer control here, so only this object's own entry
        // is cleared. The object then deletes itself, which is why it must come from new.
        if (g_main == this) g_main = nullptr;
        delete this;
    }
    // MM_STATUS is answered with the state, which is 0 until a test sets it; other codes are
    // reported too but answered with 0.
    afx_msg LRESULT OnQuarvCommand(WPARAM code, LPARAM argument) {
        Report(L"main command %u %ld", static_cast<unsigned>(code), static_cast<long>(argument));
        return code == MM_STATUS ? m_nState : 0;
    }
    afx_msg LRESULT OnSetState(WPARAM state, LPARAM) {
        m_nState = static_cast<int>(state);
        Report(L"main state 0x%x", static_cast<unsigned>(m_nState));
        return 0;
    }
    DECLARE_MESSAGE_MAP()

private:
    int m_nAppType;
    int m_nState = 0;
};

BEGIN_MESSAGE_MAP(CFakeMain, CWnd)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
    ON_MESSAGE(WM_FAKE_SET_STATE, OnSetState)
END_MESSAGE_MAP()

}

// A view that reports its creation and its commands and paints its name on a colour of its own.
class CFakeView : public CView {
    DECLARE_DYNAMIC(CFakeView)
public:
    // Reports before the base creates the window, so a failed attempt shows as well. The context
    // reads "class" only if it names this very runtime class and its other pointers are null; a
    // missing context gives "other".
    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                CCreateContext* context) override {
        Report(L"create %s class=%s title=%s style=0x%08lx id=%u rect=%ld,%ld,%ld,%ld parent=%s context=%s", Name(),
               TextOf(className), TextOf(windowName), style, id, rect.left, rect.top, rect.right, rect.bottom,
               NameOf(parent),
               context && context->m_pNewViewClass == GetRuntimeClass() && !context->m_pCurrentDoc &&
                       !context->m_pNewDocTemplate && !context->m_pLastView && !context->m_pCurrentFrame
                   ? L"class"
                   : L"other");
        g_views[Slot()] = this;
        return CView::Create(className, windowName, style, rect, parent, id, context);
    }
    virtual const wchar_t* Name() const = 0;
    virtual int Slot() const = 0;
    virtual COLORREF Face() const = 0;

protected:
    void PostNcDestroy() override {
        // Done before the base call, since MFC's view deletes itself there and Slot() could no
        // longer be asked.
        if (g_views[Slot()] == this) g_views[Slot()] = nullptr;
        CView::PostNcDestroy();
    }
    afx_msg LRESULT OnQuarvCommand(WPARAM code, LPARAM argument) {
        Report(L"%s command %u %ld", Name(), static_cast<unsigned>(code), static_cast<long>(argument));
        return 0;
    }
    // OnPaint fills the whole client area, so erasing first would only flicker.
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    afx_msg void OnPaint() {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(m_hWnd, &paint);
        CRect client;
        GetClientRect(&client);
        HBRUSH brush = ::CreateSolidBrush(Face());
        ::FillRect(dc, &client, brush);
        ::DeleteObject(brush);
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, RGB(30, 50, 90));
        CString text;
        text.Format(L"%s view (test stand-in)", Name());
        // DT_VCENTER now centres the name in the top 60 pixels, not in the whole view.
        client.bottom = client.top + 60;
        ::DrawTextW(dc, text, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        ::EndPaint(m_hWnd, &paint);
    }
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNAMIC(CFakeView, CView)

BEGIN_MESSAGE_MAP(CFakeView, CView)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

#define FAKE_VIEW(className, name, slot, face)                       \
    class className : public CFakeView {                             \
        DECLARE_DYNCREATE(className)                                 \
    public:                                                          \
        const wchar_t* Name() const override { return name; }        \
        int Slot() const override { return slot; }                   \
        COLORREF Face() const override { return face; }              \
    };                                                               \
    IMPLEMENT_DYNCREATE(className, CFakeView)

FAKE_VIEW(CFakeDiskView, L"Explorer", 0, RGB(236, 244, 255))
FAKE_VIEW(CFakeLoginView, L"Login", 1, RGB(244, 250, 255))
FAKE_VIEW(CFakeInsertView, L"Sign-up", 2, RGB(248, 251, 255))

namespace {

// Hands out a class, not a window. A null out pointer is tolerated and the result is still 0.
int InitView(const wchar_t* name, CRuntimeClass** viewClass, CRuntimeClass* cls) {
    Report(L"%s", name);
    if (viewClass) *viewClass = cls;
    return 0;
}

}

FAKE_EXPORT CWnd* GetLumbrel2(CWnd* host, int appType, LPCWSTR domain, LPCWSTR userId, LPCWSTR password) {
    g_host = host;
    Report(L"GetLumbrel2 type=%d domain=%s user=%s password=%s", appType, TextOf(domain), TextOf(userId), TextOf(password));
    auto* main = new CFakeMain(appType);
    g_main = main;
    if (!main->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), host, 12)) {
        g_main = nullptr;
        delete main;
        return nullptr;
    }
    return main;
}

FAKE_EXPORT int InitDisk(CRuntimeClass** viewClass) { return InitView(L"InitDisk", viewClass, RUNTIME_CLASS(CFakeDiskView)); }

#ifndef FAKE_WITHOUT_INITLOGIN
FAKE_EXPORT int InitLogin(CRuntimeClass** viewClass) {
    return InitView(L"InitLogin", viewClass, RUNTIME_CLASS(CFakeLoginView));
}
#endif

FAKE_EXPORT int InitInsert(CRuntimeClass** viewClass) {
    return InitView(L"InitInsert", viewClass, RUNTIME_CLASS(CFakeInsertView));
}

// A call with 2 and the main control writes "SetConfig 2 main"; a null window is written as
// "null".
FAKE_EXPORT int SetConfig(int slot, CWnd* wnd) {
    Report(L"SetConfig %d %s", slot, NameOf(wnd));
    return 0;
}
