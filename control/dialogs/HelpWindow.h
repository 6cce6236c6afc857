#pragma once
// A window that shows one web page: the help pages (modeless, OpenHelp) and the page shown after
// a login (modal, on the address of the setting "ad.URL").
#include "frame/Frame.h"

class CHtmlView;

class CHelpWindow : public CDialog {
public:
    explicit CHelpWindow(const CString& url, CWnd* parent = nullptr);
    ~CHelpWindow() override;

    // Replaces the address; the page shown changes at the next OnInitDialog.
    void SetURL(const CString& url);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;

    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    friend CHelpWindow* OpenHelp(CWnd* parent, const CString& section);
    // Closes a modeless window for good: OpenHelp makes a new one for every request.
    void CloseModeless();

    CString m_strURL;
    CHtmlView* m_pView = nullptr;  // a child that frees itself with its window
    bool m_bAutoDelete = false;    // made by OpenHelp: freed when its window goes
};

// Opens the help page of a section over the parent, modeless, at the rectangle stored for the main
// window (a default one, stored, when that is missing or too small). The window frees itself when
// it is closed or its parent goes; null when it could not be made.
CHelpWindow* OpenHelp(CWnd* parent, const CString& section);

// The address of the help page of a section on the installation's web server.
CString GetHelpAddress(const CString& section);
