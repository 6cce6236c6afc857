/*
 * Hosts a web view that fills a dialog, run either modally or as a modeless window that owns
 * itself. OpenHelp builds the address, creates the window and only then turns on self-deletion;
 * OnInitDialog creates the view and starts the navigation. OnOK and OnCancel choose between the
 * modal and the modeless way of closing, and PostNcDestroy frees a modeless object as the last
 * step.
 */
#include "control/dialogs/HelpWindow.h"
#include "control/dialogs/HelpWindowRes.h"
#include "control/main/ControlIcon.h"
#include "common/QuarvSettings.h"

namespace {
// The help window's place when none usable is stored.
const CRect kDefaultPlace(10, 10, 600, 800);
const int kSmallestEdge = 300;

// The web server's scheme and host; the installation's value names the host alone.
CString WebServerAddress() {
    CString host = CQuarvSettings::ReadWebHost();
    host.TrimRight(L'/');
    CString lower(host);
    lower.MakeLower();
    if (lower.Find(L"http://") == 0 || lower.Find(L"https://") == 0) return host;
    return L"http://" + host;
}
}

BEGIN_MESSAGE_MAP(CHelpWindow, CDialog)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CHelpWindow::CHelpWindow(const CString& url, CWnd* parent) : CDialog(IDD_HELPWINDOW, parent), m_strURL(url) {}

CHelpWindow::~CHelpWindow() = default;

void CHelpWindow::SetURL(const CString& url) { m_strURL = url; }

BOOL CHelpWindow::OnInitDialog() {
    CDialog::OnInitDialog();
    SetControlIcon(this);
    CRect client;
    GetClientRect(&client);
    auto* view = DYNAMIC_DOWNCAST(CHtmlView, RUNTIME_CLASS(CHtmlView)->CreateObject());
    if (!view) return FALSE;
    // A failed Create has freed the view already.
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, this, IDC_HELPWINDOW_VIEW)) return FALSE;
    // Kept only once the view has its window; until then OnSize finds null and leaves it alone.
    m_pView = view;
    m_pView->Navigate2(m_strURL);
    return TRUE;
}

void CHelpWindow::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    if (m_pView && m_pView->GetSafeHwnd()) m_pView->MoveWindow(0, 0, cx, cy);
}

void CHelpWindow::OnOK() {
    // The base class ends a modal loop; a modeless dialog would merely be hidden by that, so it is
    // destroyed instead.
    if (IsModal()) CDialog::OnOK();
    else CloseModeless();
}

void CHelpWindow::OnCancel() {
    if (IsModal()) CDialog::OnCancel();
    else CloseModeless();
}

void CHelpWindow::CloseModeless() { DestroyWindow(); }

void CHelpWindow::PostNcDestroy() {
    m_pView = nullptr;  // gone with its window
    CDialog::PostNcDestroy();
    // Must stay the last statement, since no member may be touched after it.
    if (m_bAutoDelete) delete this;
}

CString GetHelpAddress(const CString& section) {
    CQuarvSettings settings;
    CString address;
    // The values go in as they are, as the help pages read them.
    address.Format(L"%s/help/index.php?mode=%s&lang=%s&sub=%s&target=app&version=%s",
                   WebServerAddress().GetString(), L"quarv", settings.GetLanguage().GetString(),
                   section.GetString(), settings.GetVersion().GetString());
    return address;
}

CHelpWindow* OpenHelp(CWnd* parent, const CString& section) {
    CQuarvSettings settings;
    CRect place = settings.GetMainWindowPos();
    // Tests the right and bottom coordinates, not width and height: (0, 0, 250, 700) gives way to
    // the default, (0, 0, 300, 300) is kept.
    if (place.right < kSmallestEdge || place.bottom < kSmallestEdge) {
        place = kDefaultPlace;
        settings.SetMainWindowPos(place);
    }
    auto* window = new CHelpWindow(GetHelpAddress(section), parent);
    if (!window->Create(IDD_HELPWINDOW, parent)) {
        delete window;
        return nullptr;
    }
    // Set only after Create succeeded: were it on earlier, a failing Create could free the object
    // in PostNcDestroy and the delete above would free it again.
    window->m_bAutoDelete = true;
    window->ModifyStyle(0, WS_THICKFRAME | WS_MAXIMIZEBOX, SWP_FRAMECHANGED);
    window->MoveWindow(&place, TRUE);
    window->SetWindowText(L"Help");
    window->UpdateWindow();
    window->ShowWindow(SW_SHOW);
    return window;
}
