/*
 * Declares the dialog base class: a derived class lists its transfers in DoDataExchange and
 * overrides OnInitDialog, OnOK and OnCancel for its start and end, and an OnInitDialog that skips
 * the base must call UpdateData(FALSE) itself to fill the controls.
 */
#pragma once
// Dialogs from templates: modal (our own loop, which honours PreTranslateMessage) and modeless.
#include "frame/Wnd.h"
#include "frame/DataExchange.h"

class FRAME_API CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCTSTR templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // Modeless.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    virtual BOOL Create(LPCTSTR templateName, CWnd* parent = nullptr);
    virtual BOOL CreateIndirect(LPCDLGTEMPLATEW dialogTemplate, CWnd* parent = nullptr);
    // Modal.
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    BOOL ContinueModal() const { return (m_nFlags & WF_CONTINUEMODAL) != 0; }
    // Stays set until the loop has ended, so after EndDialog this is still TRUE while
    // ContinueModal is already FALSE.
    BOOL IsModal() const { return (m_nFlags & WF_MODALLOOP) != 0; }

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* dx);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    BOOL PreTranslateMessage(MSG* msg) override;

    void NextDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
    void PrevDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
    // lParam 1 makes wParam a control handle; the two calls above pass 0 there, and their wParam
    // picks the direction.
    void GotoDlgCtrl(CWnd* control) { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->GetSafeHwnd()), 1); }
    void SetDefID(UINT id) { ::SendMessageW(m_hWnd, DM_SETDEFID, id, 0); }
    // The low word is the id; the high word is DC_HASDEFID when there is one.
    DWORD GetDefID() const { return static_cast<DWORD>(::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0)); }
    BOOL MapDialogRect(LPRECT rect) const { return ::MapDialogRect(m_hWnd, rect); }

    // Holds the pointer, not a copy: a name string must live until Create or DoModal has loaded
    // the template.
    LPCTSTR m_lpszTemplateName;
    UINT m_nIDHelp;
    CWnd* m_pParentWnd;
    int m_nModalResult;

protected:
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    // The window that owns a modal dialog: the top-level window of the parent, else the main window.
    HWND GetModalOwner() const;
    BOOL CreateFromTemplate(LPCDLGTEMPLATEW dialogTemplate, HWND parent, HINSTANCE instance);

    DECLARE_MESSAGE_MAP()

private:
    int RunModalLoop();
    LPCDLGTEMPLATEW LoadTemplate(HINSTANCE* instance) const;
};
