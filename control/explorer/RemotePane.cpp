/*
 * Draws the shared look of the pane bars, makes their buttons and labels, and runs the bar over
 * the remote tree with its folder history. The history is an array of tree handles filled from
 * slot 0 without gaps, the first null marking its end, and a position that is -1 when no entry is
 * current. Back and Next move the position first and then send the parent the handle found there.
 * After each change to the history EnableButtons must run, so that the buttons match what can be
 * reached.
 */
#include "control/explorer/RemotePane.h"
#include "common/CommandCodes.h"
#include "common/DrawUtil.h"
#include "common/PathUtil.h"
#include "common/QuarvSettings.h"
#include "ui/Skin.h"
#include <algorithm>

namespace {
// The index here is also the index into m_pButtons and m_pPictures, so the table must have
// BUTTON_COUNT rows. OnSize places only the first three, so the hidden buttons have to stay last.
const struct {
    int id;
    const wchar_t* text;
    const wchar_t* picture;
} kButtons[] = {
    {IDC_REMOTEPANE_BACK, L"Back", L"_prev.bmp"},     {IDC_REMOTEPANE_NEXT, L"Next", L"_next.bmp"},
    {IDC_REMOTEPANE_UP, L"Up", L"_up1.bmp"},          {IDC_REMOTEPANE_SEARCH, L"Search", L"_search.bmp"},
    {IDC_REMOTEPANE_FOLDER, L"Folder", L"_folder.bmp"},
};
}

CString GetPanePicturePath(LPCWSTR file) {
    return MakePath(PATH_LOCAL, CQuarvSettings::ReadProgramFolder(), CQuarvSettings::ReadSkin(), file);
}

void DrawPaneGradient(CDC* dc, const CRect& rect) {
    DrawGradient(dc, rect, g_skin.GetColor(2241), g_skin.GetColor(2242), TRUE);
}

// Tries the window's own font, then the system's message font, then the stock GUI font, so the
// caller gets a usable description even for a null window.
LOGFONTW GetWindowLogFont(CWnd* wnd) {
    LOGFONTW font{};
    CFont* own = wnd ? wnd->GetFont() : nullptr;
    if (own && own->GetSafeHandle() && own->GetLogFont(&font)) return font;
    NONCLIENTMETRICSW metrics{};
    // The system call fails unless the structure's size is filled in first.
    metrics.cbSize = sizeof(metrics);
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return metrics.lfMessageFont;
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    return font;
}

BEGIN_MESSAGE_MAP(CPaneBar, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_FONTCHANGE()
END_MESSAGE_MAP()

BOOL CPaneBar::OnEraseBkgnd(CDC* dc) {
    // The default erase comes first; done later, it could paint over the gradient.
    BOOL erased = CWnd::OnEraseBkgnd(dc);
    CRect client;
    GetClientRect(&client);
    DrawPaneGradient(dc, client);
    return erased;
}

void CPaneBar::OnFontChange() { CWnd::OnFontChange(); }

BEGIN_MESSAGE_MAP(CRemotePane, CPaneBar)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
    ON_BN_CLICKED(IDC_REMOTEPANE_BACK, OnBack)
    ON_BN_CLICKED(IDC_REMOTEPANE_NEXT, OnNext)
    ON_BN_CLICKED(IDC_REMOTEPANE_UP, OnUp)
    ON_BN_CLICKED(IDC_REMOTEPANE_SEARCH, OnSearch)
    ON_BN_CLICKED(IDC_REMOTEPANE_FOLDER, OnFolder)
END_MESSAGE_MAP()

CRemotePane::CRemotePane() : m_history{}, m_nPosition(-1) {}

CRemotePane::~CRemotePane() {
    // The child windows must go before the members do, as the pictures are freed ahead of the
    // button objects that were given their handles.
    if (GetSafeHwnd()) DestroyWindow();
}

std::unique_ptr<CQuarvButton> CreatePaneButton(CWnd* parent, int id, const CString& caption, CQuarvButton::Text style,
                                               const CPicture* picture, const CRect& rect) {
    auto button = std::make_unique<CQuarvButton>();
    // Callers must expect null here: OnSize and EnableButtons test each button before using it.
    if (!button->Create(caption, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, rect, parent, static_cast<UINT>(id))) return nullptr;
    button->UpdateWindow();
    button->ShowWindow(SW_SHOW);
    button->SetWindowText(caption);
    button->setTextStyle(style);
    button->setBitmapHandle(picture ? picture->GetHandle() : nullptr, nullptr, RGB(255, 255, 255));
    button->setType(CQuarvButton::TYPE_HOT);
    button->setBGTransparent(true);
    return button;
}

std::unique_ptr<CLabelCtrl> CreatePaneLabel(CWnd* parent, const LOGFONTW& font) {
    auto label = std::make_unique<CLabelCtrl>();
    // Made with no size; the label takes up no room until the bar's OnSize moves it.
    if (!label->Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, 0xFFFF)) return nullptr;
    label->ShowWindow(SW_SHOW);
    label->SetText(L"Folder");
    label->SetTransparent(true);
    label->SetAlignment(CLabelCtrl::ALIGN_LEFT);
    label->SetLogFont(font);
    return label;
}

int CRemotePane::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    CRect client;
    GetClientRect(&client);
    const int w = client.Width() - 135;
    // Pictures are loaded before the buttons are made, because CreatePaneButton passes on their
    // handles at once.
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        m_pPictures[i] = std::make_unique<CPicture>();
        m_pPictures[i]->Load(GetPanePicturePath(kButtons[i].picture));
    }
    for (int i = 0; i < BUTTON_COUNT; ++i)
        m_pButtons[i] = CreatePaneButton(this, kButtons[i].id, kButtons[i].text, CQuarvButton::TEXT_NONE, m_pPictures[i].get(),
                                         CRect(w + 5 + 25 * i, 2, w + 27 + 25 * i, 22));
    for (int id : {IDC_REMOTEPANE_SEARCH, IDC_REMOTEPANE_FOLDER})
        if (CQuarvButton* button = GetButton(id)) button->ShowWindow(SW_HIDE);
    m_pLabel = CreatePaneLabel(this, GetWindowLogFont(GetParent()));
    // With the history still empty this disables Back and Next and leaves Up enabled.
    EnableButtons();
    return 0;
}

void CRemotePane::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // The label is made last in OnCreate, so a size message that comes earlier lays out nothing.
    if (!m_pLabel || !m_pLabel->GetSafeHwnd()) return;
    // With cx 300, w is 215: the label covers 4 to 210 and the buttons start at 220, 245 and 270,
    // the last ending at 292.
    const int w = cx - 85, h = cy;
    m_pLabel->MoveWindow(4, 1, (w - 5) - 4, (h - 2) - 1, TRUE);
    for (int i = 0; i < 3; ++i)
        if (m_pButtons[i] && m_pButtons[i]->GetSafeHwnd()) m_pButtons[i]->MoveWindow(w + 5 + 25 * i, 2, 22, 20, TRUE);
}

LRESULT CRemotePane::OnQuarvCommand(WPARAM, LPARAM) { return 0; }

CQuarvButton* CRemotePane::GetButton(int id) const {
    for (int i = 0; i < BUTTON_COUNT; ++i)
        if (kButtons[i].id == id) return m_pButtons[i].get();
    return nullptr;
}

void CRemotePane::SetTitle(const CString& text) {
    if (m_pLabel && m_pLabel->GetSafeHwnd()) m_pLabel->SetText(text);
}

// SendMessage returns only when the parent has handled the command, so the handlers below call
// EnableButtons on the history as the parent left it.
LRESULT CRemotePane::SendToParent(WPARAM code, LPARAM argument) {
    CWnd* parent = GetParent();
    return parent ? parent->SendMessage(WM_QUARV_COMMAND, code, argument) : 0;
}

void CRemotePane::OnBack() {
    // The argument is null when there is no earlier entry, and the command is sent all the same.
    SendToParent(MM_BACK, reinterpret_cast<LPARAM>(HistoryBack()));
    EnableButtons();
}

void CRemotePane::OnNext() {
    SendToParent(MM_FORWARD, reinterpret_cast<LPARAM>(HistoryNext()));
    EnableButtons();
}

void CRemotePane::OnUp() {
    SendToParent(MM_UP, 0);
    EnableButtons();
}

void CRemotePane::OnSearch() { SendToParent(MM_SEARCH, 0); }
void CRemotePane::OnFolder() { SendToParent(MM_FOLDER, 0); }

void CRemotePane::AddHistory(HTREEITEM node) {
    ++m_nPosition;
    // At position 1000, slots 900 to 999 are copied to 0 to 99 and the new node goes into slot
    // 100. The two ranges do not overlap.
    if (m_nPosition >= HISTORY_SIZE) {
        // Full: the newest entries move to the front.
        std::copy(m_history + HISTORY_SIZE - HISTORY_KEPT, m_history + HISTORY_SIZE, m_history);
        // Old handles left behind the kept ones would be taken for entries that Next can reach.
        std::fill(m_history + HISTORY_KEPT, m_history + HISTORY_SIZE, nullptr);
        m_nPosition = HISTORY_KEPT;
    }
    m_history[m_nPosition] = node;
    // Drops the entries that Next led to. Stopping at the first null is enough because filled
    // slots have no gaps.
    for (int i = m_nPosition + 1; i < HISTORY_SIZE && m_history[i]; ++i) m_history[i] = nullptr;
    EnableButtons();
}

HTREEITEM CRemotePane::HistoryBack() {
    if (m_nPosition < 0) return nullptr;
    // Stepping back from slot 0 leaves the position at -1 and returns null; the entry itself
    // stays, and HistoryNext would return it.
    --m_nPosition;
    return m_nPosition < 0 ? nullptr : m_history[m_nPosition];
}

HTREEITEM CRemotePane::HistoryNext() {
    if (m_nPosition >= 0 && !m_history[m_nPosition]) return nullptr;
    if (m_nPosition + 1 >= HISTORY_SIZE) return nullptr;
    ++m_nPosition;
    if (!m_history[m_nPosition]) {
        // Undoes the step, so the position does not rest on an empty slot past the last entry.
        --m_nPosition;
        return nullptr;
    }
    return m_history[m_nPosition];
}

void CRemotePane::EnableButtons() {
    // The range tests stand before the array access and keep the index inside it: position 0 has
    // no slot before it and 999 none after.
    const bool back = m_nPosition >= 1 && m_nPosition <= HISTORY_SIZE - 1 && m_history[m_nPosition - 1];
    const bool next = m_nPosition >= 0 && m_nPosition <= HISTORY_SIZE - 2 && m_history[m_nPosition + 1];
    if (CQuarvButton* button = GetButton(IDC_REMOTEPANE_BACK)) button->EnableWindow(back);
    if (CQuarvButton* button = GetButton(IDC_REMOTEPANE_NEXT)) button->EnableWindow(next);
    if (CQuarvButton* button = GetButton(IDC_REMOTEPANE_UP)) button->EnableWindow(TRUE);
}

void CRemotePane::ClearHistory() {
    std::fill(m_history, m_history + HISTORY_SIZE, nullptr);
    m_nPosition = -1;
    EnableButtons();
}

HTREEITEM CRemotePane::GetHistoryEntry() const { return m_nPosition < 0 ? nullptr : m_history[m_nPosition]; }

// The handle of a deleted tree node must not stay here, since Back and Next would send it to the
// parent.
void CRemotePane::PurgeNode(HTREEITEM node) {
    if (!node) return;
    int kept = 0, position = -1;
    for (int i = 0; i < HISTORY_SIZE && m_history[i]; ++i) {
        if (m_history[i] != node) {
            m_history[kept] = m_history[i];
            // Follows the last kept entry at or before the old position. With A, B, A, C and
            // position 2, removing A leaves B, C and position 0, on B. If nothing before it is
            // kept, the position becomes -1.
            if (i <= m_nPosition) position = kept;
            ++kept;
        }
    }
    // Entries past the first empty slot are never reached; they go too.
    std::fill(m_history + kept, m_history + HISTORY_SIZE, nullptr);
    if (m_nPosition >= 0) m_nPosition = position;
    EnableButtons();
}
