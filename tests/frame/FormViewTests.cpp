// Form views: made from a template as a child of a window, by run-time class, updated by their own
// Create, scrolled when smaller than their template, driven from the keyboard.
#include "tests/frame/ControlFixtures.h"
#include "tests/frame/FrameTestRes.h"

using frametest::CTestParent;
using frametest::Join;

namespace formtest {

int g_liveForms = 0;

// A view as the client's views are: its Create runs the initial update at once.
class CTestFormView : public CFormView {
    DECLARE_DYNCREATE(CTestFormView)
public:
    CTestFormView() : CTestFormView(IDD_TEST_FORM) {}
    explicit CTestFormView(UINT templateId) : CFormView(templateId) { ++g_liveForms; }
    ~CTestFormView() override { --g_liveForms; }

    CString name = L"first";
    int initialUpdates = 0;
    const CCreateContext* contextAtCreate = nullptr;
    bool followClient = false;  // the scroll sizes follow the client, as the client's pages do
    std::vector<std::string> events;

    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                CCreateContext* context = nullptr) override {
        if (!CFormView::Create(className, windowName, style, rect, parent, id, context)) return FALSE;
        OnInitialUpdate();
        return TRUE;
    }
    void OnInitialUpdate() override {
        ++initialUpdates;
        CFormView::OnInitialUpdate();
    }
    void DoDataExchange(CDataExchange* dx) override {
        if (GetDlgItem(IDC_TEST_FORM_NAME)) DDX_Text(dx, IDC_TEST_FORM_NAME, name);
    }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        contextAtCreate = m_pCreateContext;
        return CFormView::OnCreate(cs);
    }
    afx_msg void OnSize(UINT type, int cx, int cy) {
        if (followClient) SetScrollSizes(MM_TEXT, CSize(cx, cy));
        CFormView::OnSize(type, cx, cy);
    }
    afx_msg void OnGo() { events.push_back("go"); }
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CTestFormView, CFormView)

BEGIN_MESSAGE_MAP(CTestFormView, CFormView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_COMMAND(IDOK, OnGo)
END_MESSAGE_MAP()

}

namespace {

using formtest::CTestFormView;
using formtest::g_liveForms;

std::string Text(CWnd* wnd, int id) {
    CString text;
    wnd->GetDlgItemText(id, text);
    return qvtest::Narrow(text);
}

// Where a child control sits in the form's client area.
CPoint ControlAt(CWnd* form, int id) {
    CRect r;
    ::GetWindowRect(::GetDlgItem(form->m_hWnd, id), &r);
    form->ScreenToClient(&r);
    return r.TopLeft();
}

// The template's size in pixels.
CSize TemplateSize(CWnd* form, int cx, int cy) {
    CRect r(0, 0, cx, cy);
    ::MapDialogRect(form->m_hWnd, &r);
    return r.Size();
}

bool HasBars(CWnd* form, DWORD bars) { return (form->GetStyle() & bars) == bars; }

}

TEST_CASE("A form view made by its run-time class is a hidden child of its parent, updated once by its Create") {
    CTestParent parent(400, 300);
    CRuntimeClass* cls = CRuntimeClass::FromName("CTestFormView");
    REQUIRE(cls != nullptr);
    auto* view = static_cast<CTestFormView*>(cls->CreateObject());
    REQUIRE(view != nullptr);
    CCreateContext context;
    context.m_pNewViewClass = cls;
    REQUIRE(view->Create(nullptr, nullptr, WS_CHILD | WS_BORDER, CRect(2, 2, 302, 202), &parent, 1, &context));

    CHECK(view->contextAtCreate == &context);
    CHECK(view->initialUpdates == 1);
    CHECK(::GetParent(view->m_hWnd) == parent.m_hWnd);
    CHECK(view->GetDlgCtrlID() == 1);
    CHECK_FALSE(view->IsWindowVisible());
    CHECK((view->GetStyle() & (WS_CHILD | WS_POPUP | WS_CAPTION)) == (WS_CHILD | WS_BORDER));
    CHECK((view->GetExStyle() & WS_EX_CONTROLPARENT) != 0);  // the dialog manager steps into it
    CRect place;
    view->GetWindowRect(&place);
    parent.ScreenToClient(&place);
    CHECK(place == CRect(2, 2, 302, 202));
    HWND focus = ::GetFocus();
    bool focusInForm = focus && ::IsChild(view->m_hWnd, focus);
    CHECK_FALSE(focusInForm);  // a hidden form takes no focus

    // The initial update put the member into its control; what a person types comes back.
    CHECK(Text(view, IDC_TEST_FORM_NAME) == "first");
    view->SetDlgItemText(IDC_TEST_FORM_NAME, L"typed");
    REQUIRE(view->UpdateData(TRUE));
    CHECK(view->name == L"typed");

    // A view goes with its window.
    REQUIRE(g_liveForms == 1);
    parent.DestroyWindow();
    CHECK(g_liveForms == 0);
}

TEST_CASE("Any template becomes a caption-less child, and an empty rectangle keeps the template's size") {
    CTestParent parent(500, 400);
    auto* view = new CTestFormView(IDD_TEST_EXCHANGE);  // a captioned pop-up dialog template
    REQUIRE(view->Create(nullptr, L"exchange form", WS_CHILD | WS_VISIBLE, CRect(5, 6, 5, 6), &parent, 7));
    CHECK(view->IsWindowVisible());
    CHECK((view->GetStyle() & (WS_CHILD | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)) == WS_CHILD);
    CHECK((view->GetExStyle() & WS_EX_DLGMODALFRAME) == 0);
    CString title;
    view->GetWindowText(title);
    CHECK(title == L"exchange form");
    CRect place;
    view->GetWindowRect(&place);
    parent.ScreenToClient(&place);
    CSize size = TemplateSize(view, 220, 120);
    CHECK(place == CRect(CPoint(5, 6), size));
    CHECK(view->GetTotalSize() == size);
    CHECK_FALSE(HasBars(view, WS_HSCROLL));
    CHECK_FALSE(HasBars(view, WS_VSCROLL));
    view->DestroyWindow();
    CHECK(g_liveForms == 0);
}

TEST_CASE("A form whose template is missing, or that has no parent, fails and deletes itself") {
    CTestParent parent;
    auto* missing = new CTestFormView(9999);
    CHECK_FALSE(missing->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 100, 100), &parent, 1));
    CHECK(g_liveForms == 0);
    auto* orphan = new CTestFormView;
    CHECK_FALSE(orphan->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 100, 100), nullptr, 1));
    CHECK(g_liveForms == 0);
}

TEST_CASE("A form smaller than its template scrolls its controls, and scroll sizes that follow the client show no bars") {
    CTestParent parent(500, 400);
    auto* view = new CTestFormView;
    REQUIRE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 150, 100), &parent, 1));
    CSize total = TemplateSize(view, 200, 120);
    CHECK(view->GetTotalSize() == total);
    CHECK(HasBars(view, WS_HSCROLL | WS_VSCROLL));
    CRect client;
    view->GetClientRect(&client);
    CPoint far0 = ControlAt(view, IDC_TEST_FORM_FAR);

    // A line down moves the content up by a tenth of the visible height.
    view->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    int line = std::max(client.Height() / 10, 1);
    CHECK(view->GetScrollPosition() == CPoint(0, line));
    CHECK(ControlAt(view, IDC_TEST_FORM_FAR) == CPoint(far0.x, far0.y - line));
    CHECK(::GetScrollPos(view->m_hWnd, SB_VERT) == line);

    // To the far corner: the last control is in view, and no further.
    view->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    view->SendMessage(WM_HSCROLL, SB_RIGHT, 0);
    view->SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    CPoint end(total.cx - client.Width(), total.cy - client.Height());
    CHECK(view->GetScrollPosition() == end);
    CHECK(ControlAt(view, IDC_TEST_FORM_FAR) == far0 - end);
    CRect farRect;
    ::GetWindowRect(::GetDlgItem(view->m_hWnd, IDC_TEST_FORM_FAR), &farRect);
    view->ScreenToClient(&farRect);
    CHECK(farRect.right <= client.right);
    CHECK(farRect.bottom <= client.bottom);

    // Grown past the template: no bars, the content back at its place.
    view->MoveWindow(0, 0, total.cx + 40, total.cy + 40);
    CHECK_FALSE(HasBars(view, WS_HSCROLL));
    CHECK_FALSE(HasBars(view, WS_VSCROLL));
    CHECK(view->GetScrollPosition() == CPoint(0, 0));
    CHECK(ControlAt(view, IDC_TEST_FORM_FAR) == far0);

    // A page that sets its scroll sizes to its client size never scrolls, however small.
    view->followClient = true;
    view->MoveWindow(0, 0, 90, 60);
    CHECK_FALSE(HasBars(view, WS_HSCROLL));
    CHECK_FALSE(HasBars(view, WS_VSCROLL));
    view->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    CHECK(view->GetScrollPosition() == CPoint(0, 0));
    CHECK(ControlAt(view, IDC_TEST_FORM_FAR) == far0);
}

TEST_CASE("Tab moves between the form's controls and Enter reaches the form as its default button") {
    CTestParent parent(500, 400);
    auto* view = new CTestFormView;
    REQUIRE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &parent, 1));
    HWND name = ::GetDlgItem(view->m_hWnd, IDC_TEST_FORM_NAME);
    HWND note = ::GetDlgItem(view->m_hWnd, IDC_TEST_FORM_NOTE);
    ::SetFocus(name);
    REQUIRE(::GetFocus() == name);

    MSG tab{name, WM_KEYDOWN, VK_TAB, 0x000F0001, 0, {0, 0}};
    CHECK(AfxPreTranslateMessage(&tab));
    CHECK(::GetFocus() == note);

    MSG enter{note, WM_KEYDOWN, VK_RETURN, 0x001C0001, 0, {0, 0}};
    CHECK(AfxPreTranslateMessage(&enter));
    qvtest::Pump(20);
    CHECK(Join(view->events) == "go");

    // Keys for windows outside the form are not the form's.
    MSG other{parent.m_hWnd, WM_KEYDOWN, VK_TAB, 0x000F0001, 0, {0, 0}};
    CHECK_FALSE(view->PreTranslateMessage(&other));
}
