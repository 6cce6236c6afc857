/*
 * Takes a word from the user and turns it into a search request for the parent window. The button
 * and the Enter key both end in OnBnClickedOk, which fills the one request record and sends it
 * synchronously. Captions come from the language table, at the initial update and again on
 * MM_LANGUAGE. The form paints its own background, and one brush of the same colour serves the
 * label and option controls.
 */
#include "control/explorer/Search.h"
#include "control/explorer/SearchRes.h"
#include "common/CommandCodes.h"
#include "common/Log.h"
#include "common/QuarvText.h"

namespace {
const COLORREF kFormColor = RGB(251, 251, 251);
}

IMPLEMENT_DYNCREATE(CSearch, CFormView)

BEGIN_MESSAGE_MAP(CSearch, CFormView)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
    ON_BN_CLICKED(IDC_SEARCH_BUTTON, OnBnClickedOk)
    ON_COMMAND(IDOK, OnBnClickedOk)  // Enter in the word
END_MESSAGE_MAP()

CSearch::CSearch() : CFormView(IDD_SEARCH) {}

CSearch::~CSearch() = default;

BOOL CSearch::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                     CCreateContext* context) {
    if (!CFormView::Create(className, windowName, style, rect, parent, id, context)) return FALSE;
    if (!m_bInitialized) OnInitialUpdate();
    return TRUE;
}

void CSearch::DoDataExchange(CDataExchange* dx) {
    CFormView::DoDataExchange(dx);
    DDX_Control(dx, IDC_SEARCH_BUTTON, m_btnSearch);
    DDX_Control(dx, IDC_SEARCH_EDIT, m_editWord);
}

void CSearch::OnInitialUpdate() {
    // Has to come first: the base call runs DoDataExchange, which attaches m_btnSearch and
    // m_editWord to their windows, and the button is used below.
    CFormView::OnInitialUpdate();
    m_bInitialized = TRUE;
    // Guarded because the initial update may run again, and a CBrush that already has a handle
    // must not be given a second one.
    if (!m_brush.GetSafeHandle()) m_brush.CreateSolidBrush(kFormColor);
    m_btnSearch.setType(CQuarvButton::TYPE_HOT);
    m_btnSearch.setGradient(true);
    CheckDlgButton(IDC_SEARCH_OWN, BST_CHECKED);
    // The texts of the language loaded now; the template holds the Korean ones.
    Relabel();
}

BOOL CSearch::OnEraseBkgnd(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kFormColor);
    return TRUE;
}

// The listed controls draw their text transparently over the form's colour. Windows uses the
// returned brush after this call ends, so it has to be a member; without a handle the default
// colours apply.
HBRUSH CSearch::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    switch (wnd ? wnd->GetDlgCtrlID() : 0) {
    case IDC_SEARCH_LABEL:
    case IDC_SEARCH_OWN:
    case IDC_SEARCH_SHARE:
    case IDC_SEARCH_ALL:
        if (m_brush.GetSafeHandle()) {
            dc->SetBkMode(TRANSPARENT);
            return static_cast<HBRUSH>(m_brush.GetSafeHandle());
        }
        break;
    default:
        break;
    }
    return CFormView::OnCtlColor(dc, wnd, ctlColor);
}

LRESULT CSearch::OnQuarvCommand(WPARAM code, LPARAM) {
    if (code == MM_LANGUAGE) Relabel();
    return 0;
}

void CSearch::Relabel() {
    SetDlgItemText(IDC_SEARCH_LABEL, GetLangText(9431));
    SetDlgItemText(IDC_SEARCH_OWN, GetLangText(9432));
    SetDlgItemText(IDC_SEARCH_SHARE, GetLangText(9433));
    SetDlgItemText(IDC_SEARCH_ALL, GetLangText(9434));
    m_btnSearch.SetWindowText(GetLangText(9435));
    Invalidate();
}

void CSearch::OnBnClickedOk() {
    CString word;
    m_editWord.GetWindowText(word);
    if (word.IsEmpty()) {
        MessageBox(L"검색어를 입력하셔야 합니다.", L"검색", MB_OK);
        return;
    }
    WriteLog(0x4200, L"OnBnClickedOk %s.", word.GetString());
    m_request.Reset();
    m_request.SetCommand("file");
    m_request.SetSubCommand("search");
    m_request.SetString("value", word);
    m_request.SetString("path", L"/");
    m_request.Build();
    // Sent, not posted: the parent handles m_request during the call, before another search can
    // refill it.
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_QUARV_COMMAND, MM_SEARCH, reinterpret_cast<LPARAM>(&m_request));
}
