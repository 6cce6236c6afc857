/*
 * Exercises dialog data exchange, the binding of controls to objects, and the modal loop, against
 * real windows made from a dialog template. CExchangeDialog pairs its members with controls on
 * every exchange, while its CBoundEdit objects write the focus they receive into the dialog's log.
 * CProbeDialog posts itself a message while initializing, so its probe runs once the modal loop is
 * pumping, and leaves what it saw in members the test reads after DoModal. CModalHost starts such
 * a dialog from within the application's own loop, which nests the two loops for the quit test.
 */
#include "tests/frame/ControlFixtures.h"
#include "tests/frame/FrameTestRes.h"
#include <climits>

using frametest::CTestParent;
using frametest::Join;

namespace {

// An edit bound to an object; records how it was bound and the focus it is given.
class CBoundEdit : public CEdit {
public:
    // Not owned. While it is null, focus messages pass through unrecorded.
    std::vector<std::string>* log = nullptr;
    int preSubclassCalls = 0;
    HWND handleAtPreSubclass = nullptr;
    bool framedAtPreSubclass = false;
    void PreSubclassWindow() override {
        ++preSubclassCalls;
        handleAtPreSubclass = m_hWnd;
        // Samples the window procedure installed at this very moment. Finding FrameWndProc would
        // mean the object took the window over before its hook ran.
        framedAtPreSubclass = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == &FrameWndProc;
        CEdit::PreSubclassWindow();
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SETFOCUS && log) log->push_back("focus" + std::to_string(GetDlgCtrlID()));
        return CEdit::WindowProc(message, wParam, lParam);
    }
};

// Entry i is the control bound to edits[i]. The failure test finds an edit as edits[id -
// IDC_TEST_NAME], so these ids must stay consecutive and in this order.
const int kEditIds[] = {IDC_TEST_NAME, IDC_TEST_COUNT, IDC_TEST_SIZE, IDC_TEST_OFFSET};

// Every form of exchange over the controls of one template.
class CExchangeDialog : public CDialog {
public:
    CExchangeDialog() : CDialog(IDD_TEST_EXCHANGE) {}
    // Declared before edits and so destroyed after them, because each edit keeps a pointer to it.
    std::vector<std::string> log;
    CBoundEdit edits[4];
    CString name = L"box";
    int count = 5;
    // Above the largest int, 2147483647, so a conversion through a signed type would show
    // -294967296 instead.
    UINT size = 4000000000u;
    long offset = -7;
    int remember = BST_CHECKED;
    int keep = BST_CHECKED;
    // Zero-based position among the radio buttons: 0 is IDC_TEST_SMALL, 1 IDC_TEST_MEDIUM, 2
    // IDC_TEST_LARGE.
    int choice = 2;
    int language = 1;

    BOOL OnInitDialog() override {
        // The list must be filled before the base class runs the first exchange, which selects
        // entry 1; an empty list would have nothing to select.
        for (const wchar_t* s : {L"English", L"Korean", L"Chinese"})
            SendDlgItemMessage(IDC_TEST_LANGUAGE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* dx) override {
        for (int i = 0; i < 4; ++i) {
            // Set before the binding below, so that focus arriving from then on is recorded.
            edits[i].log = &log;
            DDX_Control(dx, kEditIds[i], edits[i]);
        }
        DDX_Text(dx, IDC_TEST_NAME, name);
        // Follows the exchange of the same control, since a failed check sends the focus to the
        // control exchanged last. When filling the controls it also sets the edit's typing limit,
        // which the test reads back as 8.
        DDV_MaxChars(dx, name, 8);
        DDX_Text(dx, IDC_TEST_COUNT, count);
        DDV_MinMaxInt(dx, count, 1, 99);
        DDX_Text(dx, IDC_TEST_SIZE, size);
        DDX_Text(dx, IDC_TEST_OFFSET, offset);
        DDX_Check(dx, IDC_TEST_REMEMBER, remember);
        DDX_Check(dx, IDC_TEST_KEEP, keep);
        // Takes the first button of the group and covers the following ones itself, so the other
        // radio ids are not listed here.
        DDX_Radio(dx, IDC_TEST_SMALL, choice);
        DDX_CBIndex(dx, IDC_TEST_LANGUAGE, language);
    }
    std::string Text(int id) const {
        CString text;
        GetDlgItemText(id, text);
        return qvtest::Narrow(text);
    }
};

}

TEST_CASE("Data exchange fills the controls from the members and reads them back") {
    qvtest::MessageBoxRecorder boxes;
    CExchangeDialog dlg;
    REQUIRE(dlg.Create(IDD_TEST_EXCHANGE));
    CHECK(dlg.Text(IDC_TEST_NAME) == "box");
    CHECK(dlg.Text(IDC_TEST_COUNT) == "5");
    CHECK(dlg.Text(IDC_TEST_SIZE) == "4000000000");
    CHECK(dlg.Text(IDC_TEST_OFFSET) == "-7");
    CHECK(dlg.edits[0].GetLimitText() == 8);
    CHECK(dlg.IsDlgButtonChecked(IDC_TEST_REMEMBER) == BST_CHECKED);
    CHECK(dlg.IsDlgButtonChecked(IDC_TEST_LARGE) == BST_CHECKED);
    // The range stops before IDC_TEST_LARGE, the checked one, so 0 here means that neither of the
    // other two is checked as well.
    CHECK(dlg.GetCheckedRadioButton(IDC_TEST_SMALL, IDC_TEST_MEDIUM) == 0);
    CHECK(dlg.IsDlgButtonChecked(IDC_TEST_KEEP) == BST_CHECKED);  // inside the radios' group, but no radio button
    CHECK(dlg.SendDlgItemMessage(IDC_TEST_LANGUAGE, CB_GETCURSEL) == 1);

    // What a person changed comes back, surrounding blanks and the extremes of each type included.
    dlg.SetDlgItemText(IDC_TEST_NAME, L"new name");
    dlg.SetDlgItemText(IDC_TEST_COUNT, L" 17 ");
    dlg.SetDlgItemText(IDC_TEST_SIZE, L"4294967295");
    // The smallest long, which has 32 bits on Windows.
    dlg.SetDlgItemText(IDC_TEST_OFFSET, L"-2147483648");
    dlg.CheckDlgButton(IDC_TEST_REMEMBER, BST_UNCHECKED);
    dlg.CheckRadioButton(IDC_TEST_SMALL, IDC_TEST_LARGE, IDC_TEST_MEDIUM);
    dlg.SendDlgItemMessage(IDC_TEST_LANGUAGE, CB_SETCURSEL, 2);
    REQUIRE(dlg.UpdateData(TRUE));
    CHECK(dlg.name == L"new name");
    CHECK(dlg.count == 17);
    CHECK(dlg.size == 4294967295u);
    CHECK(dlg.offset == LONG_MIN);
    CHECK(dlg.remember == BST_UNCHECKED);
    CHECK(dlg.keep == BST_CHECKED);
    CHECK(dlg.choice == 1);
    CHECK(dlg.language == 2);

    // No radio button checked reads as -1; -1 written back checks none.
    dlg.CheckDlgButton(IDC_TEST_MEDIUM, BST_UNCHECKED);
    REQUIRE(dlg.UpdateData(TRUE));
    CHECK(dlg.choice == -1);
    dlg.choice = 0;
    REQUIRE(dlg.UpdateData(FALSE));
    CHECK(dlg.GetCheckedRadioButton(IDC_TEST_SMALL, IDC_TEST_LARGE) == IDC_TEST_SMALL);
    // Writing the radio choice clears the other radio buttons; a check box met on the way must
    // keep its state.
    CHECK(dlg.IsDlgButtonChecked(IDC_TEST_KEEP) == BST_CHECKED);
    CHECK(boxes.boxes.empty());
}

TEST_CASE("A value that does not convert or validate fails the exchange: a box, then the focus on its control") {
    // Each row spoils one control and leaves the rest valid; box is a fragment to be found in the
    // message. "ninechars" has 9 characters against a limit of 8, and gets in because an edit's
    // limit restrains typing, not text set by the program.
    const struct { int id; const wchar_t* text; const char* box; } rows[] = {
        {IDC_TEST_NAME, L"ninechars", "8 characters"},
        {IDC_TEST_COUNT, L"abc", "number"},
        {IDC_TEST_COUNT, L"12x", "number"},
        {IDC_TEST_COUNT, L"", "number"},
        {IDC_TEST_COUNT, L"99999999999", "number"},  // no int holds it
        {IDC_TEST_COUNT, L"0", "between 1 and 99"},
        {IDC_TEST_COUNT, L"100", "between 1 and 99"},
        {IDC_TEST_SIZE, L"-1", "number"},  // unsigned
        {IDC_TEST_SIZE, L"4294967296", "number"},
        {IDC_TEST_OFFSET, L"2147483648", "number"},
    };
    for (const auto& row : rows) {
        CAPTURE(row.id);
        CAPTURE(qvtest::Narrow(row.text));
        qvtest::MessageBoxRecorder boxes;
        CExchangeDialog dlg;
        REQUIRE(dlg.Create(IDD_TEST_EXCHANGE));
        // The focus is then parked on the OK button. An edit that already had it would get no new
        // WM_SETFOCUS, and the log would stay empty.
        dlg.ShowWindow(SW_SHOW);
        ::SetFocus(::GetDlgItem(dlg.m_hWnd, IDOK));
        dlg.SetDlgItemText(row.id, row.text);
        // Drops the focus changes of creation and showing, so what remains comes from the failed
        // exchange.
        dlg.log.clear();
        CHECK_FALSE(dlg.UpdateData(TRUE));
        // Must stop the test on failure, as the lines below index the first box.
        REQUIRE(boxes.boxes.size() == 1);
        CAPTURE(qvtest::Narrow(boxes.boxes[0].text.c_str()));
        CHECK(qvtest::Narrow(boxes.boxes[0].text.c_str()).find(row.box) != std::string::npos);
        CHECK((boxes.boxes[0].type & MB_ICONMASK) == MB_ICONEXCLAMATION);
        CHECK(Join(dlg.log) == "focus" + std::to_string(row.id));
        // The whole text is selected, ready to be typed over.
        int start = -1, end = -1;
        dlg.edits[row.id - IDC_TEST_NAME].GetSel(start, end);
        // For "12x" the selection runs from 0 to 3; for the empty text both ends are 0.
        CHECK((start == 0 && end == static_cast<int>(wcslen(row.text))));
    }
}

TEST_CASE("PreSubclassWindow runs once, with the handle set, however a control is bound to its object") {
    typedef BOOL (*Bind)(CBoundEdit& edit, CDialog& dlg);
    const struct { const char* how; Bind bind; } rows[] = {
        {"SubclassDlgItem", [](CBoundEdit& e, CDialog& d) { return e.SubclassDlgItem(IDC_TEST_NAME, &d); }},
        {"DDX_Control", [](CBoundEdit& e, CDialog& d) {
             for (int i = 0; i < 2; ++i) {  // bound at the first exchange only
                 // The first pass fills the controls and the second reads them, so a second
                 // binding would show as a second PreSubclassWindow call.
                 CDataExchange dx(&d, i == 1);
                 DDX_Control(&dx, IDC_TEST_NAME, e);
             }
             return TRUE;
         }},
        {"Create", [](CBoundEdit& e, CDialog& d) { return e.Create(WS_VISIBLE, CRect(0, 0, 50, 20), &d, IDC_TEST_NAME + 100); }},
    };
    for (const auto& row : rows) {
        CAPTURE(std::string(row.how));
        // A plain CDialog, because CExchangeDialog would already have bound the name control to an
        // edit of its own.
        CDialog dlg;
        REQUIRE(dlg.Create(IDD_TEST_EXCHANGE));
        CBoundEdit edit;
        std::vector<std::string> log;
        edit.log = &log;
        REQUIRE(row.bind(edit, dlg));
        CHECK(edit.preSubclassCalls == 1);
        CHECK(edit.handleAtPreSubclass == edit.m_hWnd);
        CHECK_FALSE(edit.framedAtPreSubclass);  // before the object's procedure takes over
        CHECK(CWnd::FromHandlePermanent(edit.m_hWnd) == &edit);
        // Sent directly, so the result does not depend on which window really has the focus. Only
        // the prefix is compared, since the control id differs between rows.
        edit.SendMessage(WM_SETFOCUS);
        CHECK(Join(log).find("focus") == 0);  // messages reach the object
    }
    CDialog dlg;
    REQUIRE(dlg.Create(IDD_TEST_EXCHANGE));
    CBoundEdit missing;
    // No control has this id, so binding fails before the hook is called.
    CHECK_FALSE(missing.SubclassDlgItem(4242, &dlg));
    CHECK(missing.preSubclassCalls == 0);
}

namespace {

const UINT WM_TEST_PROBE = WM_APP + 30;
const UINT WM_TEST_RUN_DIALOG = WM_APP + 31;

// Looks at its owner from inside the modal loop, then ends, or posts a quit when quitCode is set, or
// ends its loop in a way other than EndDialog: by destroying itself or its owner.
class CProbeDialog : public CDialog {
public:
    enum Ending { kEndDialog, kDestroySelf, kDestroyOwner };
    explicit CProbeDialog(CWnd* parent, Ending ending = kEndDialog) : CDialog(IDD_TEST_EXCHANGE, parent), m_ending(ending) {}
    HWND owner = nullptr;
    // Starts as TRUE so that a probe that never ran fails the test's check for a disabled owner.
    BOOL ownerEnabled = TRUE;
    // Negative means no quit. It counts only with kEndDialog, as the other endings are tested
    // first.
    int quitCode = -1;
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // Posted rather than sent: the message waits in the queue until the modal loop fetches it,
        // by which time the owner has been dealt with.
        PostMessage(WM_TEST_PROBE);
        return TRUE;
    }
protected:
    afx_msg LRESULT OnProbe(WPARAM, LPARAM) {
        // Read before any ending, since afterwards the dialog or its owner may be gone. Destroying
        // the owner takes the dialog along, as Windows destroys owned windows with their owner.
        owner = ::GetWindow(m_hWnd, GW_OWNER);
        ownerEnabled = ::IsWindowEnabled(owner);
        if (m_ending == kDestroySelf) DestroyWindow();
        else if (m_ending == kDestroyOwner) ::DestroyWindow(owner);
        else if (quitCode >= 0) ::PostQuitMessage(quitCode);
        else EndDialog(IDOK);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
private:
    Ending m_ending;
};

BEGIN_MESSAGE_MAP(CProbeDialog, CDialog)
    ON_MESSAGE(WM_TEST_PROBE, OnProbe)
END_MESSAGE_MAP()

// Runs a modal dialog from a message of the application's own loop.
class CModalHost : public CTestParent {
public:
    int quitCode = -1;
protected:
    afx_msg LRESULT OnRunDialog(WPARAM, LPARAM) {
        CProbeDialog dlg(this);
        dlg.quitCode = quitCode;
        // A quit makes DoModal return -1, hence the expected entry "modal-1". The entry after it
        // shows whether the owner was usable again by the time DoModal returned.
        events.push_back("modal" + std::to_string(dlg.DoModal()));
        events.push_back(IsWindowEnabled() ? "enabled" : "disabled");
        return 0;
    }
    afx_msg void OnTimer(UINT_PTR) { ::PostQuitMessage(99); }  // the quit never came back
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CModalHost, CTestParent)
    ON_MESSAGE(WM_TEST_RUN_DIALOG, OnRunDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

}

TEST_CASE("DoModal disables the top-level owner while it runs and restores it afterwards") {
    // The second row passes a child control as parent, yet its top-level window must become the
    // owner. In the third the owner was disabled beforehand and must stay so, not be enabled on
    // the way out.
    const struct { bool fromChild; bool disabledBefore; } rows[] = {{false, false}, {true, false}, {false, true}};
    for (const auto& row : rows) {
        CAPTURE(row.fromChild);
        CAPTURE(row.disabledBefore);
        CTestParent top;
        CStatic child;
        REQUIRE(child.Create(L"child", WS_VISIBLE, CRect(0, 0, 50, 20), &top));
        if (row.disabledBefore) top.EnableWindow(FALSE);
        CProbeDialog dlg(row.fromChild ? static_cast<CWnd*>(&child) : &top);
        CHECK(dlg.DoModal() == IDOK);
        CHECK(dlg.owner == top.m_hWnd);
        CHECK_FALSE(dlg.ownerEnabled);
        CHECK(top.IsWindowEnabled() == !row.disabledBefore);
        CHECK(dlg.m_hWnd == nullptr);
    }
}

namespace {

// A loop that never ends would hang the test: the watchdog ends it with a code of its own.
CDialog* g_watched = nullptr;
void CALLBACK Watchdog(HWND, UINT, UINT_PTR, DWORD) {
    // The code -2 differs from the expected -1, so a stuck loop shows as a failed check. The
    // pointer is null outside the guarded call, because a timer message already queued can outlive
    // KillTimer.
    if (g_watched) g_watched->EndDialog(-2);
}

}

TEST_CASE("A modal dialog destroyed by other means than EndDialog ends its loop and gives its owner back") {
    for (bool destroyOwner : {false, true}) {
        CAPTURE(destroyOwner);
        CTestParent top;
        CTestParent other;  // stays enabled: a modal loop disables its owner only
        CProbeDialog dlg(&top, destroyOwner ? CProbeDialog::kDestroyOwner : CProbeDialog::kDestroySelf);
        g_watched = &dlg;
        // With no window the timer belongs to the thread, so the modal loop itself dispatches the
        // callback. The returned id, not the 0 passed in, is what stops it.
        UINT_PTR watchdog = ::SetTimer(nullptr, 0, 5000, &Watchdog);
        INT_PTR result = dlg.DoModal();
        ::KillTimer(nullptr, watchdog);
        g_watched = nullptr;
        CHECK(result == -1);
        CHECK(dlg.m_hWnd == nullptr);
        CHECK_FALSE(dlg.ContinueModal());
        CHECK_FALSE(dlg.IsModal());
        if (destroyOwner) {
            CHECK(top.m_hWnd == nullptr);
        } else {
            CHECK(top.IsWindowEnabled());
        }
        CHECK(other.IsWindowEnabled());
    }
}

TEST_CASE("A quit inside the modal loop ends the dialog and reaches the application's loop with its code") {
    CWinApp app(L"modal quit");
    CModalHost host;
    host.quitCode = 7;
    // Fallback for a lost quit: after ten seconds the timer ends the outer loop with 99.
    host.SetTimer(1, 10000, nullptr);
    // Posted so that the dialog opens from inside Run, with the application's loop beneath the
    // modal one.
    REQUIRE(host.PostMessage(WM_TEST_RUN_DIALOG));
    // The modal loop takes the quit with code 7 out of the queue, so it has to pass it on for Run
    // to end with 7.
    CHECK(app.Run() == 7);
    CHECK(Join(host.events) == "modal-1,enabled");
}
