/*
 * Checks the window classes against real windows: how a CWnd is attached to its handle and leaves
 * it, how classes, dialogs and window classes from a loaded library work from the program, and how
 * message maps route commands and contain exceptions. The helper windows and dialogs record what
 * reaches them, and the tests compare that record in order. Tests that use the library's classes
 * or templates create a TestLibrary first, because those are found only while it is loaded. Many
 * windows live on the stack, so the tests also cover what happens when an object ends before or
 * after its window.
 */
#include "tests/support/TestSupport.h"
#include "tests/frame/testdll/TestDll.h"
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Loads the test library for the life of a test, as the programs load the control library.
struct TestLibrary {
    // Loading makes the library's classes and dialog templates available. Objects declared after
    // this one in a test are destroyed first, while the library's code is still in memory. A
    // failed load leaves null, which the destructor skips.
    HMODULE module = LoadLibraryW(L"frame_testdll.dll");
    ~TestLibrary() { if (module) FreeLibrary(module); }
};

// Puts a comma before every item but the first, so a whole record compares as one text such as
// init,push.
std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (auto& s : items) out += (out.empty() ? "" : ",") + s;
    return out;
}

// Records the messages that reach the object, by name, in order.
class CRecordingWnd : public CWnd {
public:
    std::vector<UINT> messages;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Recorded before the base handles it, so an outer message stands ahead of those sent
        // while it is handled, and WM_NCDESTROY is noted before the object lets go of its window.
        messages.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

const wchar_t* kPlainClass = L"QvTestPlainWindow";

void RegisterPlainClass() {
    // DefWindowProcW as the procedure keeps the framework out of these windows, so to it they are
    // foreign until they are subclassed.
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kPlainClass;
    RegisterClassW(&wc);
}

}

TEST_CASE("A window is attached before its first message and leaves the map when destroyed") {
    // Later checks compare with this count, since other windows may already be in the map.
    int before = CWnd::GetPermanentCount();
    CRecordingWnd wnd;
    // A window of this style gets WM_GETMINMAXINFO ahead of WM_NCCREATE, so attaching only at
    // WM_NCCREATE would be one message too late.
    REQUIRE(wnd.CreateEx(0, nullptr, L"recorder", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    CHECK(CWnd::FromHandlePermanent(wnd.m_hWnd) == &wnd);
    CHECK(CWnd::GetPermanentCount() == before + 1);
    REQUIRE(wnd.messages.size() >= 3);
    // The object sees the very first messages of the window, WM_GETMINMAXINFO included.
    CHECK(wnd.messages[0] == WM_GETMINMAXINFO);
    CHECK(wnd.messages[1] == WM_NCCREATE);

    // One object per window: a second object cannot take the same window.
    CWnd other;
    CHECK_FALSE(other.Attach(wnd.m_hWnd));

    // Kept aside because the object's own handle becomes null when the window is destroyed.
    HWND h = wnd.m_hWnd;
    wnd.DestroyWindow();
    CHECK(wnd.messages.back() == WM_NCDESTROY);
    CHECK(wnd.m_hWnd == nullptr);
    CHECK(CWnd::FromHandlePermanent(h) == nullptr);
    CHECK(CWnd::GetPermanentCount() == before);
}

namespace {

// A hook installed after the framework's that keeps the creation hook chain to itself, as a
// host program's own hook may.
LRESULT CALLBACK SwallowingHook(int, WPARAM, LPARAM) { return 0; }

class CCountingWnd : public CWnd {
public:
    // PostNcDestroy is where a self-deleting window frees itself. Counting the calls instead lets
    // the object live on the stack and be read afterwards.
    int postNcDestroyCalls = 0;
    void PostNcDestroy() override { ++postNcDestroyCalls; }
};

}

TEST_CASE("CreateEx fails, and leaves no window behind, when the window could not be attached") {
    CWnd first;  // puts the framework's creation hook in place on this thread
    REQUIRE(first.CreateEx(0, nullptr, L"first", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // Has to follow the creation of the first window: Windows calls the newest hook first, so this
    // one runs before the framework's hook and never passes the call on.
    HHOOK hook = ::SetWindowsHookExW(WH_CBT, &SwallowingHook, nullptr, ::GetCurrentThreadId());
    REQUIRE(hook);
    int before = CWnd::GetPermanentCount();
    CCountingWnd wnd;
    // The system does make this window, but the framework never sees it being created, so CreateEx
    // has to destroy it again and report failure.
    BOOL created = wnd.CreateEx(0, nullptr, L"never attached", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    ::UnhookWindowsHookEx(hook);
    CHECK_FALSE(created);
    CHECK(wnd.m_hWnd == nullptr);
    CHECK(wnd.postNcDestroyCalls == 1);  // a self-deleting object is let go
    CHECK(CWnd::GetPermanentCount() == before);
    // The title is used by this window alone, so finding nothing shows that the unattached window
    // is gone.
    CHECK(::FindWindowW(nullptr, L"never attached") == nullptr);

    // With the chain whole again the next creation attaches as usual.
    CCountingWnd again;
    CHECK(again.CreateEx(0, nullptr, L"attached", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    CHECK(CWnd::FromHandlePermanent(again.m_hWnd) == &again);
    again.DestroyWindow();
    first.DestroyWindow();
}

TEST_CASE("FromHandle of a foreign window gives one temporary wrapper until the temporary map is freed") {
    RegisterPlainClass();
    HWND h = CreateWindowExW(0, kPlainClass, L"foreign", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    REQUIRE(h);
    int before = CWnd::GetPermanentCount();
    CWnd* temp = CWnd::FromHandle(h);
    REQUIRE(temp);
    CHECK(temp->m_hWnd == h);
    CHECK((temp->m_nFlags & WF_TEMPORARY) != 0);
    CHECK(CWnd::FromHandle(h) == temp);
    CHECK(CWnd::FromHandlePermanent(h) == nullptr);
    CHECK(CWnd::GetPermanentCount() == before);
    // Frees the wrapper, so temp must not be used after this line.
    CWnd::DeleteTempMap();
    CHECK(IsWindow(h));  // freeing a wrapper never destroys the window

    // Subclassing makes it permanent; destroying it removes the entry.
    CRecordingWnd wnd;
    REQUIRE(wnd.SubclassWindow(h));
    CHECK(CWnd::FromHandle(h) == &wnd);
    SendMessageW(h, WM_NULL, 0, 0);
    // Exactly one message: subclassing itself sent nothing to the object.
    CHECK(wnd.messages.size() == 1);
    // Destroyed through the system call and not the object, which still learns of it through its
    // subclassed procedure and clears its handle.
    DestroyWindow(h);
    CHECK(CWnd::FromHandlePermanent(h) == nullptr);
    CHECK(wnd.m_hWnd == nullptr);
    CHECK(CWnd::GetPermanentCount() == before);
}

TEST_CASE("Destroying the object of a live window destroys the window after detaching it") {
    // Declared outside the block so the handle's value outlives the object.
    HWND h = nullptr;
    {
        CRecordingWnd wnd;
        REQUIRE(wnd.CreateEx(0, nullptr, L"short-lived", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        h = wnd.m_hWnd;
    }
    CHECK_FALSE(IsWindow(h));
    CHECK(CWnd::FromHandlePermanent(h) == nullptr);
}

TEST_CASE("Dynamic creation by class name makes the library's own class across the module boundary") {
    TestLibrary lib;
    REQUIRE(lib.module);
    CRuntimeClass* cls = CRuntimeClass::FromName("CDllView");
    REQUIRE(cls);
    // The class remembers which module it came from, here the library and not the program.
    CHECK(cls->m_hModule == lib.module);
    CHECK(cls->IsDerivedFrom(RUNTIME_CLASS(CWnd)));
    CObject* obj = cls->CreateObject();
    REQUIRE(obj);
    CHECK(std::string(obj->GetRuntimeClass()->m_lpszClassName) == "CDllView");
    CHECK(obj->IsKindOf(RUNTIME_CLASS(CWnd)));
    // The cast is right because IsKindOf has just shown that the object is a CWnd.
    CWnd* wnd = static_cast<CWnd*>(obj);
    REQUIRE(wnd->CreateEx(0, nullptr, L"view", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // The library's message map answers.
    CHECK(wnd->SendMessage(WM_DLLVIEW_ANSWER) == DLLVIEW_ANSWER);
    // The window goes first and the object second, both before the library is freed, because the
    // object's code lives there.
    wnd->DestroyWindow();
    delete wnd;
    CHECK(CRuntimeClass::FromName(L"CDllView") == cls);
}

TEST_CASE("A library's code gets its own instance, and a window of its class is made under it") {
    TestLibrary lib;
    REQUIRE(lib.module);
    // GetProcAddress gives an untyped function pointer, so the type written here must match the
    // exported function's real signature.
    auto instance = reinterpret_cast<HINSTANCE (*)()>(reinterpret_cast<void*>(GetProcAddress(lib.module, "TestDllInstance")));
    auto windowClass = reinterpret_cast<LPCWSTR (*)()>(reinterpret_cast<void*>(GetProcAddress(lib.module, "TestDllWindowClass")));
    // The inner parentheses give the macro a single value instead of an expression to take apart.
    REQUIRE((instance && windowClass));
    // The program's code gets the program's instance, while the exported function, running in the
    // library, gets the library's.
    CHECK(AfxGetInstanceHandle() == GetModuleHandleW(nullptr));
    CHECK(instance() == lib.module);

    LPCWSTR cls = windowClass();
    REQUIRE(cls);
    WNDCLASSW wc;
    CHECK(GetClassInfoW(lib.module, cls, &wc));
    // A window class belongs to the instance that registered it, so a lookup under the program's
    // instance doesn't find it.
    CHECK_FALSE(GetClassInfoW(GetModuleHandleW(nullptr), cls, &wc));
    CWnd wnd;
    // Only the class name is given. CreateEx has to find the owning module itself, which the check
    // of the window's instance below confirms.
    REQUIRE(wnd.CreateEx(0, cls, L"library class", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    CHECK(reinterpret_cast<HMODULE>(GetWindowLongPtrW(wnd.m_hWnd, GWLP_HINSTANCE)) == lib.module);
    wnd.DestroyWindow();
}

TEST_CASE("A library's classes leave the class list when it unloads") {
    {
        TestLibrary lib;
        // Found only while the block keeps the library loaded; the same lookup after the block
        // answers null.
        REQUIRE(CRuntimeClass::FromName("CDllView"));
    }
    CHECK(CRuntimeClass::FromName("CDllView") == nullptr);
}

namespace {

const UINT WM_TEST_CLICK = WM_APP + 10;
const UINT WM_TEST_ESCAPE = WM_APP + 11;

// A dialog of the library's template, driven from its own message queue once the modal loop runs.
class CPushDialog : public CDialog {
public:
    // The template lies in the library's resources, so a TestLibrary must exist before the dialog
    // runs.
    CPushDialog() : CDialog(IDD_DLL_DIALOG) {}
    std::vector<std::string> events;
    // The message that OnInitDialog posts to itself. A test sets it before DoModal to choose what
    // the dialog does.
    UINT script = WM_TEST_CLICK;
    CString text;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        events.push_back("init");
        // Posted, not sent, so it waits in the queue until the modal loop is running; a sent
        // message would act while the dialog is still being set up.
        PostMessage(script);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        // Noted before the base sees the key, because the base may turn it into a command and the
        // record has to show which came first.
        if (msg->message == WM_KEYDOWN) events.push_back("pretranslate-key");
        return CDialog::PreTranslateMessage(msg);
    }
    // The same line serves both directions: dx decides whether the text goes into the control or
    // comes back from it.
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, IDC_DLL_EDIT, text); }
    void OnCancel() override {
        events.push_back("cancel");
        CDialog::OnCancel();
    }

protected:
    afx_msg void OnPush() {
        events.push_back("push");
        // 77 differs from IDOK and IDCANCEL, so DoModal returns it only if this handler ended the
        // dialog.
        EndDialog(77);
    }
    // BM_CLICK makes the button notify its parent as a real click does, so OnPush is reached
    // through the message map and not called directly.
    afx_msg LRESULT OnTestClick(WPARAM, LPARAM) {
        ::SendMessageW(::GetDlgItem(m_hWnd, IDC_DLL_PUSH), BM_CLICK, 0, 0);
        return 0;
    }
    // The key is posted because a sent one would go straight to the edit control and skip
    // PreTranslateMessage.
    afx_msg LRESULT OnTestEscape(WPARAM, LPARAM) {
        // A key for the edit control goes through the loop, as typed keys do.
        HWND edit = ::GetDlgItem(m_hWnd, IDC_DLL_EDIT);
        ::SetFocus(edit);
        ::PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPushDialog, CDialog)
    ON_BN_CLICKED(IDC_DLL_PUSH, OnPush)
    ON_MESSAGE(WM_TEST_CLICK, OnTestClick)
    ON_MESSAGE(WM_TEST_ESCAPE, OnTestEscape)
END_MESSAGE_MAP()

}

TEST_CASE("A library's dialog template runs modally from the program and its button reaches the handler") {
    TestLibrary lib;
    REQUIRE(lib.module);
    CPushDialog dlg;
    dlg.text = L"typed";
    CHECK(dlg.DoModal() == 77);
    CHECK(Join(dlg.events) == "init,push");
    CHECK(dlg.m_hWnd == nullptr);
}

TEST_CASE("PreTranslateMessage sees a key before the dialog manager turns it into Cancel") {
    TestLibrary lib;
    CPushDialog dlg;
    dlg.script = WM_TEST_ESCAPE;
    CHECK(dlg.DoModal() == IDCANCEL);
    // Escape is seen as a key first and only then becomes the Cancel command that OnCancel
    // records.
    CHECK(Join(dlg.events) == "init,pretranslate-key,cancel");
}

TEST_CASE("OK exchanges the dialog's data before the modal loop ends") {
    TestLibrary lib;
    class COkDialog : public CPushDialog {
        BOOL OnInitDialog() override {
            // Calls CDialog directly and passes over CPushDialog, so no script message is posted.
            // The base call also comes before the new text is set, because it copies the member
            // into the control and would overwrite a text set earlier.
            CDialog::OnInitDialog();
            ::SetDlgItemTextW(m_hWnd, IDC_DLL_EDIT, L"changed");
            ::PostMessageW(m_hWnd, WM_COMMAND, IDOK, 0);
            return TRUE;
        }
    } dlg;
    dlg.text = L"start";
    CHECK(dlg.DoModal() == IDOK);
    // The member held start, so the new text can only have come back from the edit control.
    CHECK(dlg.text == L"changed");
}

TEST_CASE("A dialog template that names its own window class is created with that class") {
    TestLibrary lib;
    WNDCLASSW wc{};
    // A window class used for dialogs needs the dialog procedure and the extra window bytes set on
    // the next line, where the dialog manager keeps its state.
    wc.lpfnWndProc = DefDlgProcW;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QvTestDialogClass";
    // Registered before the dialog is created, because the template refers to the class by name.
    REQUIRE(AfxRegisterClass(&wc));
    CDialog dlg(IDD_DLL_CLASSDIALOG);
    REQUIRE(dlg.Create(IDD_DLL_CLASSDIALOG));
    wchar_t name[64] = L"";
    GetClassNameW(dlg.m_hWnd, name, 64);
    CHECK(std::wstring(name) == L"QvTestDialogClass");
    // Modeless: OK ends it without a loop, the window is still ours to destroy.
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
    CHECK(dlg.m_nModalResult == IDOK);
    dlg.DestroyWindow();
    CHECK(dlg.m_hWnd == nullptr);
}

TEST_CASE("The message-box hook answers a box raised by code under test") {
    qvtest::MessageBoxRecorder boxes;
    boxes.Answer(IDNO);
    // The prepared answer reaches this call as though a user had chosen No. The second box below
    // has just an OK button and answers IDOK.
    CHECK(AfxMessageBox(L"Really delete?", MB_YESNO | MB_ICONQUESTION) == IDNO);
    CWnd wnd;
    REQUIRE(wnd.CreateEx(0, nullptr, L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    CHECK(wnd.MessageBox(L"Done", L"Lumbrel", MB_OK) == IDOK);
    REQUIRE(boxes.boxes.size() == 2);
    CHECK(boxes.boxes[0].text == L"Really delete?");
    // The mask drops the icon bits, so only the choice of buttons is compared.
    CHECK((boxes.boxes[0].type & MB_TYPEMASK) == MB_YESNO);
    CHECK(boxes.boxes[1].caption == L"Lumbrel");
}

namespace {
// Commands reach the map entry of their id, a range entry and a registered message entry.
class CCommandWnd : public CWnd {
public:
    std::vector<std::string> events;
    // The system assigns the number at run time, so it can't be a constant like the other message
    // ids.
    static UINT s_registered;
protected:
    afx_msg void OnOne() { events.push_back("one"); }
    afx_msg void OnRange(UINT id) { events.push_back("range" + std::to_string(id)); }
    // Returning the parameter plus one shows both directions at once: 41 arrives and 42 goes back
    // to the sender.
    afx_msg LRESULT OnRegistered(WPARAM w, LPARAM) { events.push_back("registered"); return static_cast<LRESULT>(w) + 1; }
    afx_msg void OnSize(UINT, int cx, int) { events.push_back("size" + std::to_string(cx)); }
    DECLARE_MESSAGE_MAP()
};
UINT CCommandWnd::s_registered = RegisterWindowMessageW(L"QvTestRegistered");

BEGIN_MESSAGE_MAP(CCommandWnd, CWnd)
    ON_COMMAND(100, OnOne)
    ON_COMMAND_RANGE(200, 210, OnRange)
    ON_REGISTERED_MESSAGE(s_registered, OnRegistered)
    ON_WM_SIZE()
END_MESSAGE_MAP()
}

TEST_CASE("Message map entries: commands, ranges, registered messages and cracked parameters") {
    CCommandWnd wnd;
    REQUIRE(wnd.CreateEx(0, nullptr, L"commands", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // Creating the window sends WM_SIZE too, which OnSize records, so the list is emptied before
    // the messages under test.
    wnd.events.clear();
    wnd.SendMessage(WM_COMMAND, 100, 0);
    // 205 lies inside the range of 200 to 210, and the handler is told which id it was.
    wnd.SendMessage(WM_COMMAND, 205, 0);
    wnd.SendMessage(WM_COMMAND, 300, 0);  // no entry: default handling
    CHECK(wnd.SendMessage(CCommandWnd::s_registered, 41, 0) == 42);
    // The width is the low word and the height the high word, so OnSize gets 123 as cx.
    wnd.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(123, 45));
    CHECK(Join(wnd.events) == "one,range205,registered,size123");
    wnd.DestroyWindow();
}

namespace {
const UINT WM_TEST_THROW = WM_APP + 20;
const UINT WM_TEST_ANSWER = WM_APP + 21;

// Goes up with each exception object made and down with each one deleted, so zero means that none
// has leaked.
int g_liveExceptions = 0;
class CCountedException : public CException {
public:
    CCountedException() { ++g_liveExceptions; }
    ~CCountedException() override { --g_liveExceptions; }
};

// Its handlers throw every kind of exception; none may leave the window procedure.
class CThrowingWnd : public CWnd {
public:
    enum Kind { kFrame, kUser, kStandard, kOther };
protected:
    afx_msg LRESULT OnThrow(WPARAM kind, LPARAM) {
        switch (kind) {
        // Thrown as a pointer to a heap object, which whoever catches it has to delete.
        case kFrame: throw new CCountedException;
        // This call throws and doesn't return, so control never falls into the next case.
        case kUser: AfxThrowUserException();
        case kStandard: throw std::runtime_error("handler failed");
        // An int is neither a framework nor a standard exception, so it tests the handler of last
        // resort.
        default: throw 42;
        }
    }
    afx_msg LRESULT OnAnswer(WPARAM, LPARAM) { return 42; }
    // A nested message that throws leaves the outer message's default handling intact.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_SETTEXT) return CWnd::WindowProc(message, wParam, lParam);
        // The exception ends inside the nested message's own window procedure, so this call
        // returns normally.
        SendMessage(WM_TEST_THROW, kOther);
        // Default has to act on the outer WM_SETTEXT. If the nested message had left itself as the
        // current one, the new text would be lost.
        return Default();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CThrowingWnd, CWnd)
    ON_MESSAGE(WM_TEST_THROW, OnThrow)
    ON_MESSAGE(WM_TEST_ANSWER, OnAnswer)
END_MESSAGE_MAP()
}

TEST_CASE("An exception thrown in a message handler ends in the window procedure and the window goes on working") {
    qvtest::ExceptionRecorder reported;
    CThrowingWnd wnd;
    REQUIRE(wnd.CreateEx(0, nullptr, L"thrower", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    const struct { int kind; const char* what; } rows[] = {
        {CThrowingWnd::kFrame, "CException"},
        {CThrowingWnd::kUser, "CUserException"},
        {CThrowingWnd::kStandard, "handler failed"},
        {CThrowingWnd::kOther, "unknown type"},
    };
    for (const auto& row : rows) {
        int kind = row.kind;
        CAPTURE(kind);
        // Reports add up over the rows, so each row counts from where it starts.
        size_t before = reported.Reports().size();
        CHECK(wnd.SendMessage(WM_TEST_THROW, kind) == 0);
        // Reported, not swallowed: where it ended (the message) and what it was.
        auto reports = reported.Reports();
        REQUIRE(reports.size() == before + 1);
        // 0x8014 is WM_APP, 0x8000, plus 20, the number of the throwing message.
        CHECK(reports.back().where.find("window procedure (message 0x8014)") != std::string::npos);
        CHECK(reports.back().what.find(row.what) != std::string::npos);
        // Posted, it unwinds to the same place under the loop's DispatchMessage.
        REQUIRE(wnd.PostMessage(WM_TEST_THROW, kind));
        MSG msg;
        // Looks without removing, so the pump itself takes the message out and dispatches it. The
        // wait ends when none is left or the limit of 2000 runs out.
        CHECK(qvtest::PumpUntil([&] { return !::PeekMessageW(&msg, wnd.m_hWnd, WM_TEST_THROW, WM_TEST_THROW, PM_NOREMOVE); }, 2000));
        CHECK(g_liveExceptions == 0);  // the framework's exception objects are deleted
        // One report from the sent message and one from the posted message.
        CHECK(reported.Reports().size() == before + 2);
        CHECK(wnd.SendMessage(WM_TEST_ANSWER) == 42);
    }
    // Sends WM_SETTEXT, which this class answers by first sending itself a message that throws.
    // The text read back shows that the outer message still did its work.
    wnd.SetWindowText(L"still here");
    CString text;
    wnd.GetWindowText(text);
    CHECK(qvtest::Narrow(text) == "still here");
    wnd.DestroyWindow();
}

TEST_CASE("The safe handle getters answer null through a null object, as callers rely on") {
    // The callers write pParent->GetSafeHwnd() with a parent that may be none, as FromHandle gives it.
    CWnd* wnd = CWnd::FromHandle(nullptr);
    // A null handle yields no wrapper at all, so the calls below start from a null pointer.
    CHECK(frame::IsNullThis(wnd));
    CHECK(wnd->GetSafeHwnd() == nullptr);
    CHECK(static_cast<HWND>(*wnd) == nullptr);
    CHECK(CDC::FromHandle(nullptr)->GetSafeHdc() == nullptr);
    CHECK(CGdiObject::FromHandle(nullptr)->GetSafeHandle() == nullptr);
    CHECK(CMenu::FromHandle(nullptr)->GetSafeHmenu() == nullptr);
    CHECK(CImageList::FromHandle(nullptr)->GetSafeHandle() == nullptr);
}
