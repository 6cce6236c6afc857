/*
 * Makes dialogs from templates, modeless through Create or modal through DoModal, which runs its
 * own message loop. The modal steps share m_nFlags and m_nModalResult: DoModal sets
 * WF_CONTINUEMODAL, RunModalLoop turns while it is set, and EndDialog stores the result and clears
 * it, leaving DoModal to hide and destroy the window. Members meet controls through UpdateData,
 * which calls DoDataExchange: OnInitDialog fills the controls, and OnOK reads them back before it
 * ends the dialog.
 */
#include "frame/Dialog.h"
#include "frame/ModuleState.h"
#include "frame/WinApp.h"
#include "frame/ThreadState.h"
#include "frame/DialogTemplate.h"
#include "frame/Exception.h"
#include "frame/OwnerDrawKeys.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() : m_lpszTemplateName(nullptr), m_nIDHelp(0), m_pParentWnd(nullptr), m_nModalResult(-1) {}

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCEW(templateId)), m_nIDHelp(templateId), m_pParentWnd(parent), m_nModalResult(-1) {}

CDialog::CDialog(LPCTSTR templateName, CWnd* parent)
    : m_lpszTemplateName(templateName), m_nIDHelp(0), m_pParentWnd(parent), m_nModalResult(-1) {}

CDialog::~CDialog() {
    // Only the object the window is permanently attached to may destroy it.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) DestroyWindow();
}

LPCDLGTEMPLATEW CDialog::LoadTemplate(HINSTANCE* instance) const {
    frame::DialogTemplate t = frame::FindDialogTemplate(m_lpszTemplateName);
    if (t.data) *instance = t.module;
    return t.data;
}

BOOL CDialog::CreateFromTemplate(LPCDLGTEMPLATEW dialogTemplate, HWND parent, HINSTANCE instance) {
    return frame::CreateDialogWindow(this, dialogTemplate, parent, instance);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) { return Create(MAKEINTRESOURCEW(templateId), parent); }

BOOL CDialog::Create(LPCTSTR templateName, CWnd* parent) {
    m_lpszTemplateName = templateName;
    if (IS_INTRESOURCE(templateName)) m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(templateName));
    // A null parent keeps the one given to the constructor.
    if (parent) m_pParentWnd = parent;
    HINSTANCE instance = nullptr;
    LPCDLGTEMPLATEW t = LoadTemplate(&instance);
    if (!t) return FALSE;
    return CreateFromTemplate(t, m_pParentWnd->GetSafeHwnd(), instance);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEW dialogTemplate, CWnd* parent) {
    if (parent) m_pParentWnd = parent;
    return CreateFromTemplate(dialogTemplate, m_pParentWnd->GetSafeHwnd(), frame::GetProgramInstance());
}

HWND CDialog::GetModalOwner() const {
    HWND parent = m_pParentWnd->GetSafeHwnd();
    if (!parent) {
        CWnd* main = AfxGetMainWnd();
        // The dialog may be the main window, and it cannot own itself.
        if (main != this) parent = main->GetSafeHwnd();
    }
    if (!parent) parent = ::GetActiveWindow();
    // Disabling a child would leave the rest of its top-level window open to input, so the root is
    // taken.
    if (parent) parent = ::GetAncestor(parent, GA_ROOT);
    return parent;
}

INT_PTR CDialog::DoModal() {
    HINSTANCE instance = nullptr;
    LPCDLGTEMPLATEW t = LoadTemplate(&instance);
    if (!t) return -1;
    HWND owner = GetModalOwner();
    // Only an owner disabled here is enabled again; one that another modal dialog already holds
    // disabled stays so.
    bool reenable = false;
    if (owner && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        reenable = true;
    }
    m_nModalResult = -1;
    // Set before the window is made: an EndDialog from OnInitDialog then clears WF_CONTINUEMODAL,
    // the loop is skipped and its result is returned.
    m_nFlags |= WF_CONTINUEMODAL | WF_MODALLOOP;
    if (CreateFromTemplate(t, owner, instance) && ContinueModal()) RunModalLoop();
    m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
    // Hide before the owner comes back, so activation goes to the owner and not elsewhere.
    if (m_hWnd)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    if (reenable && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
    // Activation goes back to the owner; a dialog destroyed early may have left it with no window.
    HWND active = ::GetActiveWindow();
    if (owner && ::IsWindow(owner) && (m_hWnd ? active == m_hWnd : active == nullptr)) ::SetActiveWindow(owner);
    if (m_hWnd) DestroyWindow();
    return m_nModalResult;
}

int CDialog::RunModalLoop() {
    bool shown = (GetStyle() & WS_VISIBLE) != 0;
    MSG msg;
    while (ContinueModal()) {
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // Shown when the queue first goes idle, as the system's own modal dialogs are.
            if (!shown && m_hWnd) {
                ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
                ::UpdateWindow(m_hWnd);
                shown = true;
                // Showing and painting run handlers that may post messages or end the dialog, so
                // both are looked at again before waiting.
                continue;
            }
            CWnd::DeleteTempMap();
            frame::DeleteTempObjects();
            if (!ContinueModal()) break;  // destroyed by a message sent while the queue was read
            ::WaitMessage();
            continue;
        }
        if (!::GetMessageW(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));  // leave the quit for the outer loop
            // m_nModalResult is left alone, so a quit normally makes DoModal return -1.
            m_nFlags &= ~WF_CONTINUEMODAL;
            break;
        }
        if (!AfxPreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return m_nModalResult;
}

// In a modal dialog the window outlives this call: DoModal destroys it once the loop has ended, so
// a handler can still use its controls.
void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wake the modal loop
    } else if (m_hWnd) {
        ::EndDialog(m_hWnd, result);
    }
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    // TRUE lets the dialog manager set the first focus; an override that sets the focus itself
    // returns FALSE.
    return TRUE;
}

void CDialog::OnOK() {
    // A refused value keeps the dialog open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    return frame::RunDataExchange(this, saveAndValidate, [this](CDataExchange* dx) { DoDataExchange(dx); });
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
    if (!m_hWnd || !(msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) return FALSE;
    // Asked first, because IsDialogMessageW acts on keys such as Enter and Tab itself and the
    // button would not see them.
    if (frame::PressFocusedOwnerDrawButton(m_hWnd, msg)) return TRUE;
    return ::IsDialogMessageW(m_hWnd, msg);
}
