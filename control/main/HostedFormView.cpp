/*
 * Gives hosted form views their shared steps: creation with the initial update, data exchange, and
 * captions by control id.
 */
#include "control/main/HostedFormView.h"
#include "common/QuarvText.h"
#include "ui/LabelCtrl.h"

IMPLEMENT_DYNAMIC(CHostedFormView, CFormView)

CHostedFormView::CHostedFormView(UINT templateId) : CFormView(templateId), m_bInitialized(0) {}

CHostedFormView::~CHostedFormView() = default;

BOOL CHostedFormView::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                             UINT id, CCreateContext* context) {
    if (!CFormView::Create(className, windowName, style, rect, parent, id, context)) return FALSE;
    // The flag is only read here, so a view that must not be updated twice sets it itself.
    if (!m_bInitialized) OnInitialUpdate();
    return TRUE;
}

void CHostedFormView::Exchange(CDataExchange* dx, std::initializer_list<std::pair<int, CWnd*>> controls,
                               std::initializer_list<Field> fields) {
    for (const auto& control : controls) DDX_Control(dx, control.first, *control.second);
    for (const Field& field : fields) {
        DDX_Text(dx, field.id, *field.value);
        // The length check must directly follow the DDX_Text of the same field, because a failed
        // check returns the focus to the control exchanged last.
        if (field.most) DDV_MaxChars(dx, *field.value, field.most);
    }
}

void CHostedFormView::SetTexts(std::initializer_list<std::pair<int, int>> texts) {
    for (const auto& text : texts) {
        CWnd* control = GetDlgItem(text.first);
        if (!control) continue;
        // Only a C++ object attached to the handle is found, so a control without a bound
        // CLabelCtrl gives null and takes the plain SetWindowText path.
        CLabelCtrl* label = DYNAMIC_DOWNCAST(CLabelCtrl, CWnd::FromHandlePermanent(control->GetSafeHwnd()));
        if (label) label->SetText(GetLangText(text.second));
        else control->SetWindowText(GetLangText(text.second));
    }
}
