/*
 * Exercises the wait object, the bounded text stack, the thread base class and the explorer list
 * reader. Waits that should succeed get up to ten seconds and normally end early, while waits that
 * should time out use 30 ms to keep the run short. CRecordingThread writes down the hooks
 * CQuarvThread calls, so the thread cases can compare their order once the thread has ended. The
 * wait object count is shared by the whole process, so the first case needs every other wait
 * object except the process-wide one to be gone.
 */
#include "tests/support/TestSupport.h"
#include "common/ExplorerReader.h"
#include "common/QuarvThread.h"
#include "common/QuarvWait.h"
#include "common/Stack.h"
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

TEST_CASE("CQuarvWait labels count the live wait objects and the event is private") {
    // The process-wide object is alive from the start.
    REQUIRE(CQuarvWait::GetWaitCount() == 1);
    {
        CQuarvWait first;
        CQuarvWait second(1);
        CHECK(CQuarvWait::GetWaitCount() == 3);
        // The number in the label is the live count including the new object: the process-wide one
        // is 1, so these two become 2 and 3.
        CHECK(qvtest::Narrow(first.GetLabel()) == "WaitEvent00002");
        CHECK(qvtest::Narrow(second.GetLabel()) == "WaitEvent00003");
        // No other program can open (and signal) the event by its label.
        for (LPCWSTR label : {first.GetLabel(), second.GetLabel()}) {
            // EVENT_MODIFY_STATE is the right that SetEvent needs. A null handle means that no
            // event can be opened under the label.
            HANDLE other = OpenEventW(EVENT_MODIFY_STATE, FALSE, label);
            CHECK(other == nullptr);
            if (other) CloseHandle(other);
        }
    }
    CHECK(CQuarvWait::GetWaitCount() == 1);
}

TEST_CASE("A self-arming CQuarvWait blocks each wait until the next notify") {
    CQuarvWait wait;
    // Nobody waits yet: nothing to release.
    CHECK(wait.Notify() == 0);

    // A single Notify could come before the main thread has armed the object and would release
    // nobody, so the thread repeats it until one takes effect.
    std::thread notifier([&] {
        // Notify answers nonzero only once the waiter has armed the object.
        while (wait.Notify() == 0) Sleep(1);
    });
    CHECK(wait.Wait(10000) == 0);
    CHECK_FALSE(wait.IsTimeout());
    // Joined before the next waits, so that no late Notify can release them.
    notifier.join();

    // A wait that timed out stays armed: the next one returns at once until a notify comes.
    CHECK(wait.Wait(30) == WAIT_TIMEOUT);
    CHECK(wait.IsTimeout());
    CHECK(wait.Wait(10000) == 0);
    // Nonzero because the object is still armed from the timed-out wait. After this the next wait
    // arms itself again and blocks.
    CHECK(wait.Notify() != 0);
    CHECK(wait.Wait(30) == WAIT_TIMEOUT);
    // The wait above timed out, which would let the next one through at once. Reset clears that
    // state, so the wait below blocks for its full 30 ms.
    wait.Reset();
    CHECK(wait.Wait(30) == WAIT_TIMEOUT);
}

TEST_CASE("A manual CQuarvWait blocks only between a reset and the next notify") {
    // Flag 1 selects the manual mode. The object starts out blocking, as the first wait shows.
    CQuarvWait wait(1);
    CHECK(wait.Wait(30) == WAIT_TIMEOUT);
    CHECK(wait.Notify() != 0);
    CHECK(wait.Wait(10000) == 0);
    // A second wait passes too: in this mode a wait does not use up the notify.
    CHECK(wait.Wait(10000) == 0);

    // The reset comes before the thread starts. Done later, it could wipe out the very notify that
    // the wait below needs.
    wait.Reset();
    std::thread notifier([&] {
        Sleep(20);
        wait.Notify();
    });
    CHECK(wait.Wait(10000) == 0);
    CHECK_FALSE(wait.IsTimeout());
    notifier.join();

    // Switched to self-arming by a reset with flag 0.
    wait.Reset(0);
    // With flag 0 a notify without an armed waiter answers 0 and is not kept for later, so the
    // next wait times out.
    CHECK(wait.Notify() == 0);
    CHECK(wait.Wait(30) == WAIT_TIMEOUT);
}

TEST_CASE("Destroying a CQuarvWait releases its waiter first") {
    auto* wait = new CQuarvWait();
    std::atomic<int> state{0};
    // Starts at a value that is neither 0 nor a time-out, so the final check proves that Wait
    // itself returned 0.
    std::atomic<DWORD> result{1234};
    std::thread waiter([&] {
        state = 1;
        result = wait->Wait(INFINITE);
        state = 2;
    });
    // The waiter is inside Wait (arming or blocked) before the object goes.
    REQUIRE(qvtest::PumpUntil([&] { return wait->GetWaiting() == 1; }, 10000));
    delete wait;
    waiter.join();
    // Read after the join, when the value is final; 2 means the waiter got out of Wait.
    CHECK(state == 2);
    CHECK(result == 0);
}

TEST_CASE("CStack keeps texts last in first out within its capacity") {
    CStack history;
    CHECK(history.GetSize() == 1000);
    CHECK(history.GetTop() == 0);
    // Taking from an empty stack gives an empty text and must not move the top below 0.
    CHECK(history.Out().IsEmpty());
    CHECK(history.GetTop() == 0);

    for (int i = 0; i < 1000; ++i) {
        CString text;
        text.Format(L"/folder%d", i);
        history.In(text);
    }
    CHECK(history.GetTop() == 1000);
    // A push onto a full stack is dropped and overwrites nothing, so the next text out is still
    // number 999.
    history.In(L"/one too many");
    CHECK(history.GetTop() == 1000);
    CHECK(qvtest::Narrow(history.Out()) == "/folder999");
    CHECK(qvtest::Narrow(history.Out()) == "/folder998");

    CStack small(2);
    CHECK(small.GetSize() == 2);
    small.In(L"a");
    small.In(L"b");
    // With room for two, c is refused and b comes out first. That frees one place, which d takes,
    // so d and then a follow.
    small.In(L"c");
    CHECK(qvtest::Narrow(small.Out()) == "b");
    small.In(L"d");
    CHECK(qvtest::Narrow(small.Out()) == "d");
    CHECK(qvtest::Narrow(small.Out()) == "a");
    CHECK(small.Out().IsEmpty());
    CHECK(small.GetTop() == 0);
}

namespace {

// Records its hooks; Run either pumps thread messages or waits on the stop event.
class CRecordingThread : public CQuarvThread {
public:
    explicit CRecordingThread(bool pumpMessages, bool throwInRun = false)
        : m_pump(pumpMessages), m_throw(throwInRun) {
        // A manual-reset event stays signalled, so WaitRunning succeeds even when it is called
        // long after Run began.
        m_running = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    // The thread has to end here. Its hooks use this class's members, which are already gone when
    // the base destructor runs, and Run signals the handle closed below.
    ~CRecordingThread() override {
        Stop();
        CloseHandle(m_running);
    }
    void Init() override { Record("Init"); }
    void Run() override {
        Record("Run");
        // Stored before the event is set, so whoever has waited for the event can read it.
        m_threadId = GetCurrentThreadId();
        SetEvent(m_running);
        if (m_throw) throw 1;
        if (m_pump) {
            MSG msg;
            // Ends on WM_QUIT, where GetMessage returns 0, and also on an error, where it returns
            // -1.
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            }
        } else {
            WaitForSingleObject(GetStopEvent(), INFINITE);
        }
    }
    void Exit() override { Record("Exit"); }

    // Joins the hooks in call order, such as "Init,Run,Exit". It takes no lock, so call it only
    // after the thread has ended.
    std::string Hooks() {
        std::string out;
        for (auto& h : m_hooks) out += (out.empty() ? "" : ",") + h;
        return out;
    }
    bool WaitRunning() { return WaitForSingleObject(m_running, 10000) == WAIT_OBJECT_0; }
    DWORD m_threadId = 0;

private:
    void Record(const char* hook) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_hooks.push_back(hook);
    }
    bool m_pump, m_throw;
    HANDLE m_running;
    std::mutex m_lock;
    std::vector<std::string> m_hooks;
};

} // namespace

TEST_CASE("CQuarvThread runs Init Run and Exit on its own thread") {
    // Has to exist before the thread starts in order to catch the report of the exception.
    qvtest::ExceptionRecorder reported;
    CRecordingThread thread(false, true);
    CHECK(qvtest::Narrow(thread.GetName()).empty());
    CHECK_FALSE(thread.IsActive());
    REQUIRE(thread.Start());
    CHECK(thread.IsActive());
    // An exception from a hook ends at the thread's boundary; Exit still runs.
    CHECK(thread.Wait());
    CHECK(thread.Hooks() == "Init,Run,Exit");
    CHECK(reported.Count("The thread procedure") == 1);  // reported, not swallowed
    CHECK(thread.m_threadId == thread.GetThreadID());
    CHECK(thread.m_threadId != GetCurrentThreadId());
    CHECK(qvtest::Narrow(thread.GetName()) == "Thread " + std::to_string(thread.GetThreadID()));

    CRecordingThread named(false);
    // A long name is cut to 127 characters: of the 200 given here, the rest is dropped.
    named.SetName(std::wstring(200, L'n').c_str());
    CHECK(qvtest::Narrow(named.GetName()) == std::string(127, 'n'));
    named.SetName(L"pipe reader");
    REQUIRE(named.Start());
    CHECK(qvtest::Narrow(named.GetName()) == "pipe reader");
    // This thread waits on its stop event and reads no messages, so the call has to return 0
    // without an answer from it.
    CHECK(named.SendMessage(WM_USER, 1, 2) == 0);
}

TEST_CASE("Stopping a CQuarvThread asks it to end and waits without killing it") {
    struct Row {
        const char* name;
        bool pump;
        bool suspend;
        bool kill;
    };
    const Row rows[] = {
        {"message loop", true, false, false},
        {"stop event", false, false, false},
        {"suspended", false, true, false},
        {"Kill", true, false, true},
    };
    for (const auto& row : rows) {
        INFO(row.name);
        CRecordingThread thread(row.pump);
        REQUIRE(thread.Start());
        // Makes sure that Run has been entered, so the suspend and stop below meet a thread at
        // work and not one still starting.
        REQUIRE(thread.WaitRunning());
        if (row.suspend) {
            // A suspended thread cannot notice a stop request. Stop has to let it run again, which
            // the recorded Exit proves.
            CHECK(thread.Suspend());
            CHECK_FALSE(thread.IsActive());
        }
        CHECK(thread.IsActive() == !row.suspend);
        CHECK((row.kill ? thread.Kill() : thread.Stop()));
        // A killed thread would never have run Exit.
        CHECK(thread.Hooks() == "Init,Run,Exit");
        CHECK_FALSE(thread.IsActive());
    }

    // A stop that comes before the thread has made its message queue still ends its loop.
    for (int i = 0; i < 20; ++i) {
        CRecordingThread thread(true);
        REQUIRE(thread.Start());
        CHECK(thread.Stop());
        CHECK(thread.Hooks() == "Init,Run,Exit");
    }

    // The object can start a new thread after the last one ended.
    CRecordingThread again(false);
    REQUIRE(again.Start());
    // Refused while the first thread is still running.
    CHECK_FALSE(again.Start());
    CHECK(again.Stop());
    CHECK(again.Start());
    CHECK(again.Stop());
    CHECK(again.Hooks() == "Init,Run,Exit,Init,Run,Exit");
}

namespace {

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

TEST_CASE("The explorer reader takes the last file list of the explorer window") {
    CExplorerReader reader;
    // No explorer window here yet.
    CHECK(reader.Read(nullptr) == 0);
    CHECK(reader.GetWindow() == nullptr);
    CHECK(qvtest::Narrow(reader.GetText()).empty());

    // The list view class must be registered before windows of that class can be created.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ExploreWClass";
    RegisterClassW(&wc);
    HWND explorer = CreateWindowExW(0, L"ExploreWClass", L"explorer", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                    nullptr, wc.hInstance, nullptr);
    REQUIRE(explorer != nullptr);
    // Two list views with another control between them: the reader has to skip the static one and
    // settle on the later list.
    HWND first = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD, 0, 0, 100, 100, explorer, nullptr, wc.hInstance, nullptr);
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, explorer, nullptr, wc.hInstance, nullptr);
    HWND last = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD, 0, 0, 100, 100, explorer, nullptr, wc.hInstance, nullptr);
    REQUIRE((first && other && last));

    int read = reader.Read(nullptr);
    CHECK(reader.GetWindow() == last);
    CHECK(wcslen(reader.GetText()) < 1024);
    // What an empty list reads as is left open; only a result of 0 has to come with an empty text.
    if (read == 0) CHECK(qvtest::Narrow(reader.GetText()).empty());

    // A window passed in is used as it is, without the search, so the first list can be read
    // although the search prefers the last.
    CHECK(reader.Read(first) == read);
    CHECK(reader.GetWindow() == first);

    // Takes the child windows with it. A class can be unregistered only when none of its windows
    // is left.
    DestroyWindow(explorer);
    UnregisterClassW(L"ExploreWClass", wc.hInstance);
}
