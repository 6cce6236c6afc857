#include "frame/FormView.h"
#include "frame/DialogTemplate.h"
#include <cstring>
#include <vector>

namespace {
// Style bits of a template that a child form cannot have.
const DWORD kTopLevelStyles = WS_POPUP | WS_VISIBLE | WS_DISABLED | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                              WS_MAXIMIZEBOX | DS_MODALFRAME | DS_CENTER | DS_CENTERMOUSE | DS_SETFOREGROUND |
                              DS_SYSMODAL | DS_ABSALIGN;
const DWORD kTopLevelExStyles = WS_EX_APPWINDOW | WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
// What Create's style may add to the form.
const DWORD kRequestedStyles = WS_BORDER | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_GROUP | WS_TABSTOP | WS_DISABLED;

// A copy of the template with the style of a caption-less child; DLGTEMPLATEEX keeps its
// styles after the version, signature and help id, DLGTEMPLATE at the start.
std::vector<BYTE> ChildTemplate(const frame::DialogTemplate& t, DWORD requested) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(t.data);
    std::vector<BYTE> copy(bytes, bytes + t.size);
    bool extended = reinterpret_cast<const WORD*>(t.data)[1] == 0xFFFF;
    size_t exStyleAt = extended ? 8 : 4;
    size_t styleAt = extended ? 12 : 0;
    DWORD style = 0, exStyle = 0;
    memcpy(&style, &copy[styleAt], sizeof(style));
    memcpy(&exStyle, &copy[exStyleAt], sizeof(exStyle));
    DWORD frame = (style & WS_CAPTION) == WS_CAPTION ? WS_CAPTION : WS_DLGFRAME;
    // Not DS_CONTROL, which would take a requested border away with the caption: the dialog
    // manager steps into the form as into any control parent.
    style = (style & ~(kTopLevelStyles | frame | DS_CONTROL)) | WS_CHILD | (requested & kRequestedStyles);
    exStyle = (exStyle & ~kTopLevelExStyles) | WS_EX_CONTROLPARENT;
    memcpy(&copy[styleAt], &style, sizeof(style));
    memcpy(&copy[exStyleAt], &exStyle, sizeof(exStyle));
    return copy;
}
}

IMPLEMENT_DYNAMIC(CFormView, CScrollView)

BEGIN_MESSAGE_MAP(CFormView, CScrollView)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CFormView::CFormView(UINT templateId) : m_lpszTemplateName(MAKEINTRESOURCEW(templateId)) {}
CFormView::CFormView(LPCTSTR templateName) : m_lpszTemplateName(templateName) {}
CFormView::~CFormView() = default;

BOOL CFormView::Create(LPCTSTR, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                       CCreateContext* context) {
    if (m_hWnd) return FALSE;
    frame::DialogTemplate t = frame::FindDialogTemplate(m_lpszTemplateName);
    HWND parentWnd = parent->GetSafeHwnd();
    if (!t.data || t.size < sizeof(DLGTEMPLATE) || !parentWnd) {
        PostNcDestroy();
        return FALSE;
    }
    std::vector<BYTE> child = ChildTemplate(t, style);
    m_pCreateContext = context;
    bool attached = false;
    BOOL made = frame::CreateDialogWindow(this, reinterpret_cast<LPCDLGTEMPLATEW>(child.data()), parentWnd, t.module,
                                          &attached);
    if (!made) {
        // A window that was made and destroyed again has run PostNcDestroy already.
        if (!attached) {
            m_pCreateContext = nullptr;
            PostNcDestroy();
        }
        return FALSE;
    }
    m_pCreateContext = nullptr;

    CRect client;
    GetClientRect(&client);
    SetScrollSizes(MM_TEXT, client.Size());
    SetDlgCtrlID(static_cast<int>(id));
    if (windowName) SetWindowText(windowName);
    CRect place(rect);
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (place.IsRectEmpty() ? SWP_NOSIZE : 0);
    SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(), flags);
    if (style & WS_VISIBLE) ShowWindow(SW_SHOWNOACTIVATE);
    return TRUE;
}

// The form does not take the focus when it is made: it may be hidden, or one of several views.
LRESULT CFormView::HandleInitDialog(WPARAM, LPARAM) { return FALSE; }

void CFormView::OnInitialUpdate() {
    UpdateData(FALSE);
    CScrollView::OnInitialUpdate();
}

void CFormView::DoDataExchange(CDataExchange*) {}

BOOL CFormView::UpdateData(BOOL saveAndValidate) {
    return frame::RunDataExchange(this, saveAndValidate, [this](CDataExchange* dx) { DoDataExchange(dx); });
}

BOOL CFormView::PreTranslateMessage(MSG* msg) {
    // The dialog manager's keys (Tab, arrows, Enter, mnemonics) for the form's own controls.
    bool key = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
    if (!key || !m_hWnd || !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
    return ::IsDialogMessageW(m_hWnd, msg);
}
