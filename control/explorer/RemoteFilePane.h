#pragma once
// The bar over the remote file list: a style button at the left (report or icon view), a caption
// that the explorer view sets, and the folder-information button at the right, on the pane bars'
// gradient.
#include "frame/Frame.h"
#include "ui/LabelCtrl.h"
#include "ui/Picture.h"
#include "ui/QuarvButton.h"
#include "control/explorer/RemotePane.h"
#include <memory>

#define IDC_REMOTEFILEPANE_INFO 9901
#define IDC_REMOTEFILEPANE_STYLE 9902

class CRemoteFilePane : public CPaneBar {
public:
    CRemoteFilePane();
    ~CRemoteFilePane() override;

    void SetCaption(const CString& text);
    // 1 while the folder information is shown (flipped on every click of 9901).
    int GetFolderInfoState() const { return m_nFolderInfo; }
    CQuarvButton* GetInfoButton() const { return m_pInfo.get(); }
    CQuarvButton* GetStyleButton() const { return m_pStyle.get(); }
    CLabelCtrl* GetLabel() const { return m_pLabel.get(); }
    // The face picture button 9901 shows now ("_up3.bmp" or "_down3.bmp").
    const CPicture* GetInfoPicture() const { return m_pShown; }
    const CPicture* GetUpPicture() const { return m_pUp.get(); }
    const CPicture* GetDownPicture() const { return m_pDown.get(); }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);
    afx_msg void OnInfo();
    afx_msg void OnStyle();
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<CLabelCtrl> m_pLabel;
    std::unique_ptr<CQuarvButton> m_pInfo;
    std::unique_ptr<CQuarvButton> m_pStyle;
    std::unique_ptr<CPicture> m_pDown, m_pUp, m_pStylePicture;
    const CPicture* m_pShown;
    CFont m_font;
    int m_nFolderInfo;
};
