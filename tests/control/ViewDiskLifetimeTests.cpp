// The explorer view when its parts are missing: a capacity or search form that could not be made,
// and a thread whose COM was set up in another mode before the view came.
#include "tests/control/ViewDiskFixtures.h"
#include "control/explorer/Search.h"
#include "control/explorer/ViewDiskRes.h"
#include "control/pages/FormCapacity.h"
#include "common/QuarvText.h"
#include "ui/QuarvSplitter.h"
#include <objbase.h>

namespace {

// Refuses, on this thread, the creation of every window whose object is of the given class.
class RefuseWindows {
public:
    explicit RefuseWindows(const CRuntimeClass* cls) : m_cls(cls) {
        s_current = this;
        m_hook = ::SetWindowsHookExW(WH_CBT, &Proc, nullptr, ::GetCurrentThreadId());
        REQUIRE(m_hook);
    }
    ~RefuseWindows() { Release(); }
    void Release() {
        if (m_hook) ::UnhookWindowsHookEx(m_hook);
        m_hook = nullptr;
        s_current = nullptr;
    }
    int refused = 0;

private:
    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
        RefuseWindows* self = s_current;
        // The framework's own hook attaches the window to its object: let it run first.
        LRESULT next = ::CallNextHookEx(self ? self->m_hook : nullptr, code, wParam, lParam);
        if (!self || code != HCBT_CREATEWND) return next;
        CWnd* wnd = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam));
        if (wnd && wnd->IsKindOf(self->m_cls)) {
            ++self->refused;
            return 1;
        }
        return next;
    }
    static RefuseWindows* s_current;
    const CRuntimeClass* m_cls;
    HHOOK m_hook = nullptr;
};
RefuseWindows* RefuseWindows::s_current = nullptr;

struct ComRun {
    bool multithreaded;
    HRESULT first = E_FAIL;
    HRESULT after = E_FAIL;
};

DWORD WINAPI RunComThread(LPVOID p) {
    ComRun* a = static_cast<ComRun*>(p);
    if (a->multithreaded) a->first = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Made and freed as the host does: from the view's runtime class, freed when done.
    CObject* view = RUNTIME_CLASS(CViewDisk)->CreateObject();
    delete view;
    a->after = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(a->after)) ::CoUninitialize();
    if (a->multithreaded && SUCCEEDED(a->first)) ::CoUninitialize();
    return 0;
}

// The outcome of CoInitializeEx(MTA) on a fresh thread after a view object was made and freed there,
// with the thread first set up as the row says.
HRESULT ComAfterView(bool multithreaded, HRESULT* first) {
    ComRun args{multithreaded};
    HANDLE thread = ::CreateThread(nullptr, 0, RunComThread, &args, 0, nullptr);
    REQUIRE(thread);
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    *first = args.first;
    return args.after;
}

}

TEST_CASE("Without its capacity or search form the explorer view comes up and follows languages refreshes and swaps") {
    const CRuntimeClass* classes[] = {RUNTIME_CLASS(CFormCapacity), RUNTIME_CLASS(CSearch)};
    for (const CRuntimeClass* cls : classes) {
        INFO("refused " << cls->m_lpszClassName);
        const bool noCapacity = cls == RUNTIME_CLASS(CFormCapacity);
        RefuseWindows refuse(cls);
        qvctl::ViewStage stage;
        refuse.Release();
        CHECK(refuse.refused == 1);
        CViewDisk* view = stage.view;
        REQUIRE(view->GetSafeHwnd());
        CHECK(view->IsLayoutReady());
        CHECK((view->GetCapacityView() == nullptr) == noCapacity);
        CHECK((view->GetSearchView() == nullptr) == !noCapacity);
        CQuarvSplitter* remote = view->GetSplitter(CViewDisk::SPLIT_REMOTEVIEW);
        CQuarvSplitter* tree = view->GetSplitter(CViewDisk::SPLIT_REMOTETREE);
        // Without the chart the server list holds its place.
        CWnd* chartArea = noCapacity ? static_cast<CWnd*>(&view->GetRemoteFile()) : view->GetCapacityView();
        CHECK(remote->GetPane(2) == chartArea);

        CQuarvText::Load(L"Korean");
        view->SendMessage(WM_QUARV_COMMAND, MM_LANGUAGE, MM_REFRESH);
        CHECK(qvctl::WindowText(view, IDC_VIEWDISK_CONNECT) == L"로그아웃");
        CQuarvText::Load(L"English (US)");
        view->SendMessage(WM_QUARV_COMMAND, MM_LANGUAGE, MM_REFRESH);
        CHECK(qvctl::WindowText(view, IDC_VIEWDISK_CONNECT) == L"Log out");

        for (int round = 0; round < 2; ++round) {
            view->ShowRemotePane(IDC_VIEWDISK_REMOTEFILE);
            CHECK(remote->GetPane(2) == &view->GetRemoteFile());
            CHECK(view->GetRemoteFile().IsWindowVisible());
            // The home button refreshes the chart and asks for its area.
            view->OnHome();
            CHECK(remote->GetPane(2) == chartArea);
            CHECK(chartArea->IsWindowVisible());
            view->ShowRemotePane(0);
            CHECK(remote->GetPane(2) == chartArea);

            view->SendMessage(WM_QUARV_COMMAND, MM_SEARCH, 0);
            CWnd* searchArea = noCapacity ? static_cast<CWnd*>(view->GetSearchView()) : &view->GetRemoteTree();
            CHECK(tree->GetPane(1) == searchArea);
            CHECK(searchArea->IsWindowVisible());
            view->SendMessage(WM_QUARV_COMMAND, MM_FOLDER, 0);
            CHECK(tree->GetPane(1) == &view->GetRemoteTree());
            CHECK(view->GetRemoteTree().IsWindowVisible());
        }
        qvtest::Pump(30);
        CHECK(::IsWindow(view->GetSafeHwnd()));
    }
}

TEST_CASE("The explorer view leaves a thread's COM as it found it") {
    struct Row {
        bool multithreaded;
        HRESULT after;  // CoInitializeEx(MTA) once the view is gone
    };
    // Already multithreaded: the view's own initialisation fails and nothing of the thread's is undone.
    // Not initialised: the view's initialisation is undone with it, so the thread is free for any mode.
    const Row rows[] = {{true, S_FALSE}, {false, S_OK}};
    for (const Row& row : rows) {
        INFO("multithreaded first: " << row.multithreaded);
        HRESULT first = E_FAIL;
        HRESULT after = ComAfterView(row.multithreaded, &first);
        if (row.multithreaded) CHECK(first == S_OK);
        CHECK(after == row.after);
    }
}
