/*
 * Builds the bar over the remote file list and passes its clicks to the parent window as
 * WM_QUARV_COMMAND messages. OnCreate makes the pictures, buttons and label once, and OnSize lays
 * them out from then on. A click on the information button also flips a state kept here, which
 * decides the picture shown next.
 */
#include "control/explorer/RemoteFilePane.h"
#include "control/explorer/RemotePane.h"
#include "common/CommandCodes.h"
#include "common/QuarvText.h"

BEGIN_MESSAGE_MAP(CRemoteFilePane, CPaneBar)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
    ON_BN_CLICKED(IDC_REMOTEFILEPANE_INFO, OnInfo)
    ON_BN_CLICKED(IDC_REMOTEFILEPANE_STYLE, OnStyle)
END_MESSAGE_MAP()

CRemoteFilePane::CRemoteFilePane() : m_pShown(nullptr), m_nFolderInfo(0) {}

CRemoteFilePane::~CRemoteFilePane() {
    // Takes the child windows down while the pictures and the font their buttons were given still
    // exist; the members are freed only after this body.
    if (GetSafeHwnd()) DestroyWindow();
}

int CRemoteFilePane::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    CRect client;
    GetClientRect(&client);
    const int w = client.Width() - 135;
    m_pDown = std::make_unique<CPicture>();
    m_pDown->Load(GetPanePicturePath(L"_down3.bmp"));
    m_pUp = std::make_unique<CPicture>();
    m_pUp->Load(GetPanePicturePath(L"_up3.bmp"));
    m_pStylePicture = std::make_unique<CPicture>();
    m_pStylePicture->Load(GetPanePicturePath(L"_style.bmp"));
    // Both buttons start on this one rectangle; OnSize gives each its own place.
    const CRect place(w + 5, 2, w + 27, 22);
    m_pInfo = CreatePaneButton(this, IDC_REMOTEFILEPANE_INFO, GetLangText(9898), CQuarvButton::TEXT_LEFT, m_pUp.get(), place);
    m_pShown = m_pUp.get();
    m_pStyle = CreatePaneButton(this, IDC_REMOTEFILEPANE_STYLE, CString(), CQuarvButton::TEXT_LEFT, m_pStylePicture.get(), place);
    LOGFONTW font = GetWindowLogFont(GetParent());
    m_font.CreateFontIndirect(&font);
    m_pLabel = CreatePaneLabel(this, font);
    for (CQuarvButton* button : {m_pInfo.get(), m_pStyle.get()})
        if (button) button->SetFont(&m_font);
    return 0;
}

void CRemoteFilePane::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // With cx 400, w is 265: the style button covers 4 to 29, the label 32 to 240 and the
    // information button 290 to 392.
    const int w = cx - 135, h = cy;
    if (m_pStyle && m_pStyle->GetSafeHwnd()) m_pStyle->MoveWindow(4, 2, 25, 20, TRUE);
    if (m_pLabel && m_pLabel->GetSafeHwnd()) m_pLabel->MoveWindow(32, 1, (w - 25) - 32, (h - 2) - 1, TRUE);
    if (m_pInfo && m_pInfo->GetSafeHwnd()) m_pInfo->MoveWindow(w + 25, 2, 102, 20, TRUE);
}

LRESULT CRemoteFilePane::OnQuarvCommand(WPARAM code, LPARAM) {
    if (code == MM_LANGUAGE && m_pInfo && m_pInfo->GetSafeHwnd()) {
        m_pInfo->SetWindowText(GetLangText(9898));
        m_pInfo->Invalidate();
    }
    return 0;
}

void CRemoteFilePane::SetCaption(const CString& text) {
    if (m_pLabel && m_pLabel->GetSafeHwnd()) m_pLabel->SetText(text);
}

void CRemoteFilePane::OnInfo() {
    // The parent runs its handler before the state flips, so GetFolderInfoState still gives the
    // old value there. The first click finds 0, shows the down picture and leaves 1.
    if (GetParent()) GetParent()->SendMessage(WM_QUARV_COMMAND, MM_FOLDERINFO, 0);
    m_pShown = m_nFolderInfo ? m_pUp.get() : m_pDown.get();
    if (m_pInfo) {
        m_pInfo->setBitmapHandle(m_pShown ? m_pShown->GetHandle() : nullptr, nullptr, RGB(255, 255, 255));
        m_pInfo->Invalidate();
    }
    m_nFolderInfo = !m_nFolderInfo;
}

void CRemoteFilePane::OnStyle() {
    if (GetParent()) GetParent()->SendMessage(WM_QUARV_COMMAND, MM_PANEBUTTON, 0);
}
