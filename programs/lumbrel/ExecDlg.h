#pragma once
// lumbrel's main window: the notification-area icon and its menu, the control host and the frame
// around qvcontrol's views. It sizes itself for the view shown, answers the tray menu and asks
// before the program closes.
#include "ui/TrayDialog.h"
#include "programs/shared/ControlHost.h"
#include <memory>

class CExecApp;

class CExecDlg : public CTrayDialog {
public:
    // The login data come from the application's buffers (its password is wiped once handed on).
    explicit CExecDlg(CExecApp* app, CWnd* parent = nullptr);
    ~CExecDlg() override;

    void UpdateTrayMenu();
    void UpdateMenuState(int state);
    void OnTrayRButtonDown(CPoint point) override;

    CControlHost* GetControlHost() const { return m_pControlHost.get(); }

    HICON m_hIcon;
    std::unique_ptr<CControlHost> m_pControlHost;
    BOOL m_bReady;
    int m_nMenuState;

protected:
    // The host of the given application type over this dialog (the tests' host loads a stand-in).
    virtual CControlHost* CreateHost(int appType);
    virtual LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);

    BOOL OnInitDialog() override;
    // Enter and Escape in a view do not end the program: only the host's close does.
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnSysCommand(UINT id, LPARAM argument);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnAbout();
    afx_msg void OnExit();
    afx_msg void OnLogin();
    afx_msg void OnOpen();
    afx_msg void OnOpenTransfer();
    afx_msg void OnDestroy();
    afx_msg LRESULT OnQuarvCommandMessage(WPARAM code, LPARAM argument);
    afx_msg LRESULT OnQuarvSocket(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    // The library or an export is missing: the user is told which and the program ends.
    void EndWithoutControl();
    // Through the host; a host without its main control cannot end it, so the dialog ends itself.
    void CloseProgram();
    void ComeToFront();
    void SetMenuText(UINT command, int text);

    CExecApp* m_pApp;
};
