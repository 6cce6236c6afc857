#pragma once
// The About box: the product's name and its stored version.
#include "frame/Frame.h"

class CAboutDialog : public CDialog {
public:
    explicit CAboutDialog(CWnd* parent = nullptr);
    ~CAboutDialog() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    CString m_strVersion;
};
