#pragma once
// A dialog with one icon in the notification area: the icon's mouse messages become virtual calls,
// a right click shows the tray menu, a double click brings the dialog back, the close command hides
// the dialog (while minimise-to-tray is on), and the icon comes back when the taskbar is recreated.
// A derived class maps its callback message to OnTrayNotify:
//     ON_MESSAGE(WM_MY_TRAY, OnTrayNotify)
#include "frame/Frame.h"

class CTrayDialog : public CDialog {
    DECLARE_DYNAMIC(CTrayDialog)
public:
    CTrayDialog(UINT templateId, UINT callbackMessage, CWnd* parent = nullptr);
    ~CTrayDialog() override;

    void TraySetIcon(HICON icon);
    // The icon is kept only when it loads; otherwise the previous one stays.
    BOOL TraySetIcon(UINT resourceId);
    BOOL TraySetIcon(LPCTSTR resourceName);
    // At most 63 characters are kept.
    void TraySetToolTip(LPCTSTR text);
    // The shell's result; 0 and nothing done when already shown (TrayShow) or not shown (the others).
    BOOL TrayShow();
    BOOL TrayHide();
    BOOL TrayUpdate();
    BOOL TrayIsVisible() const { return m_shown; }
    // Submenu 0 of the menu pops up on a right click, the item at defaultItem (a position) bold.
    BOOL TraySetMenu(UINT resourceId, UINT defaultItem = 0);
    BOOL TraySetMenu(LPCTSTR resourceName, UINT defaultItem = 0);
    BOOL TraySetMenu(HMENU menu, UINT defaultItem = 0);
    void TraySetMinimizeToTray(BOOL on) { m_minimizeToTray = on; }

    // Points in screen coordinates.
    virtual void OnTrayLButtonDown(CPoint point);
    virtual void OnTrayLButtonDblClk(CPoint point);
    virtual void OnTrayRButtonDown(CPoint point);
    virtual void OnTrayRButtonDblClk(CPoint point);
    virtual void OnTrayMouseMove(CPoint point);
    // "TaskbarCreated": an icon that was shown is added again.
    virtual LRESULT OnTrayShow(WPARAM wParam, LPARAM lParam);

    // wParam the icon id (1), lParam the mouse message.
    afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);

    const NOTIFYICONDATAW& GetTrayRecord() const { return m_nid; }
    CMenu& GetTrayMenu() { return m_menu; }

    // Every live tray dialog counts itself here (from 0x401).
    static int m_nTrayIconNotifyMessage;

    // The call that reaches the shell; the tests put a recorder in its place. Answers the previous one.
    typedef BOOL(WINAPI* ShellNotifyFunc)(DWORD message, PNOTIFYICONDATAW data);
    static ShellNotifyFunc SetShellNotify(ShellNotifyFunc func);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    BOOL Notify(DWORD message);

    BOOL m_minimizeToTray;
    BOOL m_shown;
    NOTIFYICONDATAW m_nid;
    CMenu m_menu;
    UINT m_defaultItem;
};
