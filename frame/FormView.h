#pragma once
// A view made from a dialog template, as a child window of its parent: the template's controls,
// the dialog manager's keyboard handling and data exchange. Whatever the template's own style,
// the form is a caption-less child; it is shown when Create's style asks for WS_VISIBLE. The
// total scroll size is the template's size, so a form placed smaller than that scrolls.
#include "frame/ScrollView.h"
#include "frame/DataExchange.h"

class FRAME_API CFormView : public CScrollView {
    DECLARE_DYNAMIC(CFormView)
public:
    ~CFormView() override;

    // The class name is not used (a form has the dialog class); a null window name keeps the
    // template's. An empty rectangle keeps the template's size at (left, top). The context is
    // readable in m_pCreateContext while the window is being made. A form whose template is
    // missing deletes itself and returns FALSE.
    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                CCreateContext* context = nullptr) override;

    // Moves the members into the controls, then repaints.
    void OnInitialUpdate() override;
    virtual void DoDataExchange(CDataExchange* dx);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    BOOL PreTranslateMessage(MSG* msg) override;

    LPCTSTR m_lpszTemplateName;

protected:
    explicit CFormView(UINT templateId);
    explicit CFormView(LPCTSTR templateName);

    CCreateContext* m_pCreateContext = nullptr;

    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
