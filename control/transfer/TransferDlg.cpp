// The transfer window itself: its controls and look, the rows and their items, the dispatcher,
// adding and removing rows, the buttons, the list's clicks, resetting and hiding.
#include "control/transfer/TransferDlg.h"
#include "control/main/WindowRegistry.h"
#include "control/transfer/SkinLook.h"
#include "control/transfer/TransferDlgRes.h"
#include "control/transfer/TransferItem.h"
#include "control/transfer/TransferOptionDialog.h"
#include "common/DrawUtil.h"
#include "common/Log.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocket.h"
#include "common/QuarvText.h"
#include "common/TextUtil.h"
#include "ui/Skin.h"
#include "ui/SystemImageList.h"
#include <algorithm>
#include <climits>

namespace {

const UINT kLogLevel = 0x4200;
const UINT WM_TRANSFER_REAP = WM_APP + 0x40;    // wParam: the retirements it may free
const UINT WM_TRANSFER_ICONS = WM_APP + 0x41;   // the list has its icons: it is drawn again

const COLORREF kGradientStart = 0xF6F6F6, kGradientEnd = 0xE7E7E7;
const COLORREF kHoverStart = 0xFFFAF5, kHoverEnd = 0xFAE3C1;
const COLORREF kTitleKey = 0x00FFFF;
const int kHeaderBand = 47;  // pixels of the background's header

// The queue's columns: header text, width, alignment. The state is wide enough for a reason.
const struct {
    // A language text number, read again by ApplyLanguage when the language changes. The position
    // in this table is the column index, so the cells AddItem fills by number (1 size, 2 path, 3
    // state, 4 target) depend on the order of the rows here.
    int text;
    int width;
    int format;
} kColumns[] = {{9801, 140, LVCFMT_LEFT},  {9802, 70, LVCFMT_RIGHT}, {9805, 60, LVCFMT_LEFT},
                {9806, 110, LVCFMT_CENTER}, {9807, 60, LVCFMT_LEFT},  {9814, 70, LVCFMT_RIGHT},
                {9815, 60, LVCFMT_RIGHT},  {9819, 75, LVCFMT_RIGHT}};

// The picture buttons in bitmap order: the six actions, then the title bar.
const struct {
    int id;
    const wchar_t* picture;
} kPictures[] = {{IDC_TRANSFER_START, L"t_start.bmp"},       {IDC_TRANSFER_CANCEL, L"t_trans.bmp"},
                 {IDC_TRANSFER_DELETE, L"t_delete.bmp"},     {IDC_TRANSFER_REMOVE, L"t_complete.bmp"},
                 {IDC_TRANSFER_CHANGE, L"t_change.bmp"},     {IDC_TRANSFER_OPTIONS, L"t_config.bmp"},
                 {IDC_TRANSFER_MINIMIZE, L"t_but01.bmp"},    {IDC_TRANSFER_TRAY, L"t_but02.bmp"},
                 {IDC_TRANSFER_CLOSE, L"t_but04.bmp"}};
// Splits kPictures at index 6: bitmaps 0 to 5 go to the action buttons, 6 to 8 to the title bar.
// SetUpControls pairs them with its own button arrays by index, so the two orders must change
// together.
const int kActionButtons = 6;
const int kTitleX[] = {624, 652, 679};
const int kTitleY = 11, kTitleSize = 27;

// A language text with "%s" replaced by the argument (the texts are not format strings).
CString TextWith(int number, const CString& argument) {
    CString text = GetLangText(number);
    // Replaces the first marker and nothing else: "A %s B" with "5" becomes "A 5 B", the + 2
    // stepping over the marker's two characters. A text without a marker gets the argument
    // appended after a space, so the value is still shown.
    int at = text.Find(L"%s");
    if (at < 0) return text + L" " + argument;
    return text.Left(at) + argument + text.Mid(at + 2);
}

HICON LoadTransferIcon(int size) {
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(IDI_TRANSFER), RT_GROUP_ICON);
    return static_cast<HICON>(
        ::LoadImageW(module, MAKEINTRESOURCEW(IDI_TRANSFER), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

}

IMPLEMENT_DYNAMIC(CTransferDlg, CTrayDialog)

BEGIN_MESSAGE_MAP(CTransferDlg, CTrayDialog)
    // Virtual: a derived window handles them its own way; the window procedure catches what they throw.
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
    ON_MESSAGE(WM_QUARV_SOCKET, OnSocketEvent)
    ON_MESSAGE(WM_TRAY_TRANSFER, OnTrayNotify)
    ON_MESSAGE(WM_TRANSFER_REAP, OnReap)
    ON_MESSAGE(WM_TRANSFER_ICONS, OnIcons)
    ON_COMMAND(IDCANCEL, OnEscape)
    ON_BN_CLICKED(IDC_TRANSFER_CANCEL, OnTransferCancel)
    ON_BN_CLICKED(IDC_TRANSFER_DELETE, OnDeleteItems)
    ON_BN_CLICKED(IDC_TRANSFER_REMOVE, OnRemoveFinished)
    ON_BN_CLICKED(IDC_TRANSFER_OPTIONS, OnOptions)
    ON_BN_CLICKED(IDC_TRANSFER_CHANGE, OnChangeFolder)
    ON_BN_CLICKED(IDC_TRANSFER_CLOSE, CloseRequest)
    ON_BN_CLICKED(IDC_TRANSFER_MINIMIZE, OnMinimizeButton)
    ON_BN_CLICKED(IDC_TRANSFER_TRAY, OnTrayButton)
    ON_BN_CLICKED(IDC_TRANSFER_CLOSEDONE, OnCloseDoneClicked)
    ON_BN_CLICKED(IDC_TRANSFER_EXITDONE, OnExitDoneClicked)
    ON_NOTIFY(LVN_INSERTITEM, IDC_TRANSFER_LIST, OnListInsert)
    ON_NOTIFY(NM_CLICK, IDC_TRANSFER_LIST, OnListClick)
    ON_NOTIFY(NM_DBLCLK, IDC_TRANSFER_LIST, OnListDoubleClick)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_WM_PAINT()
    ON_WM_SHOWWINDOW()
    ON_WM_SIZE()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CTransferDlg::CTransferDlg(CWnd* parent)
    : CTrayDialog(IDD_TRANSFER, WM_TRAY_TRANSFER, parent), m_pSocket(nullptr), m_nCurrent(-1), m_nSelected(-1),
      m_pCurrent(nullptr), m_pTotal(new CQuarvFile()), m_nDupDownload(0), m_nDupUpload(0), m_nDupCopy(0),
      m_nDupMove(0), m_nTransferNum(0), m_bStartPending(false), m_bRequestPending(false), m_bClosing(false),
      m_bChannelStale(false), m_bInitialised(false),
      m_dwFocusMoved(0), m_bRedrawPending(false), m_bTotalsDirty(false), m_nTimerId(0), m_dwStartTime(0), m_nRemain(0), m_nLastDone(0), m_nPercent(0),
      m_nRate(0), m_pRateItem(nullptr), m_nRetireGeneration(0) {}

CTransferDlg::~CTransferDlg() {
    // No thread may touch an item or the totals once they go.
    EndTimerThread();
    ReapTimers(true);
    m_pCurrent = nullptr;
    if (m_list.GetSafeHwnd()) {
        // The list holds plain pointers, so the items are deleted through the rows before the rows
        // themselves go. Retired items have left the list already and are freed separately below,
        // which keeps them from being deleted twice.
        for (int row = m_list.GetItemCount() - 1; row >= 0; --row) delete RowItem(row);
        m_list.DeleteAllItems();
    }
    for (auto& retired : m_retired) delete retired.first;
    m_retired.clear();
    if (GetTransferSocket() == m_pSocket && m_pSocket) SetTransferSocket(nullptr);
}

void CTransferDlg::PreSubclassWindow() { CTrayDialog::PreSubclassWindow(); }

void CTransferDlg::DoDataExchange(CDataExchange* dx) {
    CTrayDialog::DoDataExchange(dx);
    const struct {
        int id;
        CWnd* control;
    } controls[] = {
        {IDC_TRANSFER_START, &m_btnStart},          {IDC_TRANSFER_CANCEL, &m_btnTransferCancel},
        {IDC_TRANSFER_DELETE, &m_btnDelete},        {IDC_TRANSFER_REMOVE, &m_btnRemoveFinished},
        {IDC_TRANSFER_CHANGE, &m_btnChange},        {IDC_TRANSFER_OPTIONS, &m_btnOptions},
        {IDC_TRANSFER_MINIMIZE, &m_btnMinimize},    {IDC_TRANSFER_TRAY, &m_btnTray},
        {IDC_TRANSFER_CLOSE, &m_btnClose},          {IDC_TRANSFER_CLOSEDONE, &m_chkCloseDone},
        {IDC_TRANSFER_EXITDONE, &m_chkExitDone},    {IDC_TRANSFER_LIST, &m_list},
        {IDC_TRANSFER_PROGRESS, &m_progress},       {IDC_TRANSFER_COUNT, &m_lblCount},
        {IDC_TRANSFER_BYTES, &m_lblBytes},          {IDC_TRANSFER_ELAPSED, &m_lblElapsed},
        {IDC_TRANSFER_REMAINING, &m_lblRemaining},
    };
    for (const auto& control : controls) DDX_Control(dx, control.id, *control.control);
}

BOOL CTransferDlg::OnInitDialog() {
    CTrayDialog::OnInitDialog();
    SetIcon(LoadTransferIcon(::GetSystemMetrics(SM_CXSMICON)), FALSE);
    SetIcon(LoadTransferIcon(::GetSystemMetrics(SM_CXICON)), TRUE);
    TraySetIcon(static_cast<UINT>(IDI_TRANSFER));
    TraySetMenu(static_cast<UINT>(IDR_TRANSFER_MENU));

    // A program with a connection of its own has put it here already.
    if (!m_pSocket) m_pSocket = GetMainSocket();
    SetTransferSocket(&m_pSocket);
    m_request.Reset();
    m_reply.Reset();
    ResetTotals();

    if (CHeaderCtrl* header = m_list.GetHeaderCtrl()) m_header.SubclassWindow(header->GetSafeHwnd());
    SetWindowText(GetLangText(5130));
    for (int i = 0; i < static_cast<int>(ARRAYSIZE(kColumns)); ++i)
        m_list.InsertColumn(i, GetLangText(kColumns[i].text), kColumns[i].format, kColumns[i].width);
    // The system's icons reach the list with its next messages; rows drawn before then are drawn again.
    CSystemImageList::Global.SetListCtrl(&m_list, TRUE);
    PostMessage(WM_TRANSFER_ICONS);
    m_list.SetImageList(g_skin.GetTransferImageList(), LVSIL_STATE);
    m_progress.SetRange32(0, 0);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);

    SetUpControls();
    PlaceTitleButtons();
    m_whiteBrush.CreateSolidBrush(RGB(255, 255, 255));
    ApplyLanguage();
    SetRoundRegion();
    UpdateButtons(0);
    LoadCompletionBox();
    SetDupPolicy(ITEM_DIRECTION_MASK, 0);
    CQuarvSettings settings;
    m_chkCloseDone.SetCheck(settings.GetTransferClose() ? BST_CHECKED : BST_UNCHECKED);

    // The rows and their header in the list's own, smaller face: the times and rates fit their columns.
    LOGFONTW font{};
    // A negative height asks for characters 11 units high, not for a cell of 11. If the font
    // cannot be made, the list and its header keep the one they have.
    font.lfHeight = -11;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(font.lfFaceName, L"굴림", LF_FACESIZE);
    if (m_headerFont.CreateFontIndirect(&font)) {
        m_list.SetFont(&m_headerFont);
        m_header.SetFont(&m_headerFont);
    }
    m_bInitialised = true;
    return FALSE;
}

void CTransferDlg::SetUpControls() {
    for (int i = 0; i < static_cast<int>(ARRAYSIZE(kPictures)); ++i) m_bitmaps[i] = LoadSkinBitmap(kPictures[i].picture);
    CQuarvButton* actions[kActionButtons] = {&m_btnStart, &m_btnTransferCancel, &m_btnDelete,
                                             &m_btnRemoveFinished, &m_btnChange, &m_btnOptions};
    for (int i = 0; i < kActionButtons; ++i) {
        actions[i]->setGradient(true, kGradientStart, kGradientEnd, kHoverStart, kHoverEnd);
        actions[i]->setType(CQuarvButton::TYPE_HOT);
        actions[i]->setTextStyle(CQuarvButton::TEXT_LEFT);
        actions[i]->setBitmapHandle(static_cast<HBITMAP>(m_bitmaps[i]->GetSafeHandle()), nullptr, RGB(255, 255, 255));
    }
    m_btnStart.setTextStyle(CQuarvButton::TEXT_CENTER);
    CQuarvButton* title[] = {&m_btnMinimize, &m_btnTray, &m_btnClose};
    for (int i = 0; i < 3; ++i) {
        HBITMAP face = static_cast<HBITMAP>(m_bitmaps[kActionButtons + i]->GetSafeHandle());
        title[i]->setBitmapHandle(face, face, kTitleKey);
        title[i]->setTextStyle(CQuarvButton::TEXT_NONE);
        title[i]->setType(CQuarvButton::TYPE_HOT);
        title[i]->setBGTransparent(true);
    }
    for (CLabelCtrl* label : {&m_lblCount, &m_lblBytes, &m_lblElapsed, &m_lblRemaining}) label->SetTransparent(true);
    m_lblRemaining.SetAlignment(CLabelCtrl::ALIGN_RIGHT);
    m_lblBytes.SetText(L"0 Kb/0 Kb");
    m_lblCount.SetText(L"");
}

void CTransferDlg::PlaceTitleButtons() {
    CQuarvButton* title[] = {&m_btnMinimize, &m_btnTray, &m_btnClose};
    for (int i = 0; i < 3; ++i)
        title[i]->SetWindowPos(nullptr, kTitleX[i], kTitleY, kTitleSize, kTitleSize, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTransferDlg::LoadCompletionBox() {
    CQuarvSettings settings;
    bool exit = settings.GetTransferUploadEnd() || settings.GetTransferDownloadEnd();
    m_chkExitDone.SetCheck(exit ? BST_CHECKED : BST_UNCHECKED);
}

// ---- Rows ------------------------------------------------------------------------------------

bool CTransferDlg::IsRow(int row) const { return m_list.GetSafeHwnd() && row >= 0 && row < m_list.GetItemCount(); }

// The item pointer is the lParam that AddItem gave the row. A row outside the list gives null,
// which lets callers pass -1 or a number that is too high. The list does not own the item: code
// that deletes a row must fetch the pointer first and hand it to Retire.
CTransferItem* CTransferDlg::RowItem(int row) const {
    if (!IsRow(row)) return nullptr;
    return reinterpret_cast<CTransferItem*>(m_list.GetItemData(row));
}

int CTransferDlg::GetRowCount() const { return m_list.GetSafeHwnd() ? m_list.GetItemCount() : 0; }

CQuarvFileTransfer* CTransferDlg::GetRowItem(int row) const { return RowItem(row); }

CQuarvFileTransfer* CTransferDlg::GetCurrentItem() const { return m_pCurrent; }

// In place: workers and the timer hold the totals while they run.
void CTransferDlg::ResetTotals() {
    m_pTotal->m_nIndex = 0;
    m_pTotal->m_nCount = 0;
    m_pTotal->m_nFlags = 0;
    m_pTotal->m_nSize = 0;
    m_pTotal->m_nSeconds = 0;
    m_pTotal->SetDone(0);
}

// Returns 1 on each path, failure included, so the result does not tell whether a row was added. A
// record with status "end" adds none: it leads to OnOK unless the totals are already marked as
// running.
int CTransferDlg::AddItem(CQuarvParse* record, int position) {
    if (!record) return 1;
    m_bClosing = false;
    if (record->Check("status", L"end")) {
        WriteLog(kLogLevel, L"[F] (Backup) Excute Autometically %d.", static_cast<int>(m_pTotal->m_nFlags));
        if (!(m_pTotal->m_nFlags & ITEM_RUNNING)) OnOK();
        return 1;
    }
    WriteLog(kLogLevel, L"[F] %s", record->GetLogText().GetString());
    // Zero means append, so position 0 with five rows gives row 5, while position 3 gives row 3.
    const int row = position ? position : m_list.GetItemCount();
    std::unique_ptr<CTransferItem> item(new CTransferItem(this, row, record));
    CString name = record->GetString("name");
    if (name.GetLength() > 259) name = name.Left(259);

    // Picks the state picture: a "none" record gets 1 when its status is "client" and 2 otherwise,
    // "copy" gets 3, the rest 4. State images count from 1; 0 would show none.
    int state = 0;
    if (record->IsSubCommand("none")) state = record->Check("status", L"client") ? 1 : 2;
    else state = record->IsSubCommand("copy") ? 3 : 4;
    LVITEMW entry{};
    entry.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    entry.iItem = row;
    entry.pszText = const_cast<LPWSTR>(name.GetString());
    entry.iImage = record->GetInt("num");
    entry.lParam = reinterpret_cast<LPARAM>(item.get());
    entry.state = INDEXTOSTATEIMAGEMASK(state);
    entry.stateMask = LVIS_STATEIMAGEMASK;
    // The control sends LVN_INSERTITEM during this call, so OnListInsert may make the row current
    // before the lines below count it. Until success is known the unique_ptr still owns the item,
    // and a failed insertion frees it on return.
    int inserted = m_list.InsertItem(&entry);
    if (inserted < 0) {
        WriteLog(kLogLevel, L"[E] The row of %s cannot be added.", name.GetString());
        return 1;
    }
    CTransferItem* added = item.release();
    m_list.SetItemText(inserted, 1, GetSizeText(added->m_nSize, SIZE_NUMBER));
    m_list.SetItemText(inserted, 2, record->GetString("path"));
    m_list.SetItemText(inserted, 3, GetLangText(9861));
    m_list.SetItemText(inserted, 4, record->GetString("target"));

    m_pTotal->m_nSize += added->m_nSize;
    m_pTotal->m_nCount += 1;
    // The bar counts in units of 256 bytes because its range is an int: 10,485,760 bytes become
    // 40,960 steps. A total of about 512 GB or more is held at INT_MAX. RemoveRows scales range
    // and position the same way, and they must stay on one scale.
    m_progress.SetRange32(0, static_cast<int>(std::min<LONGLONG>(m_pTotal->m_nSize >> 8, INT_MAX)));
    return 1;
}

void CTransferDlg::Renumber() {
    for (int row = 0, count = m_list.GetItemCount(); row < count; ++row)
        if (CTransferItem* item = RowItem(row)) item->m_nIndex = row;
}

void CTransferDlg::RemoveRows(std::vector<int> rows, bool reduceTotals) {
    // Highest row first, so that a deletion does not shift the rows still to be deleted; sorting
    // also brings duplicates together for unique. Rows 1, 4, 4 become 4, 1: deleting 4 leaves row
    // 1 where it was.
    std::sort(rows.begin(), rows.end(), [](int a, int b) { return a > b; });
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty()) return;
    // Every row goes (finished rows of a queue that is done): the list is emptied in one step.
    const bool all = static_cast<int>(rows.size()) == m_list.GetItemCount() && rows.back() == 0;
    std::vector<CTransferItem*> items;
    if (all) {
        // The pointers are read before DeleteAllItems, since the item data goes with the rows. The
        // cleared row list makes the second loop idle, and reduceTotals does not matter here
        // because EmptyState resets the totals anyway.
        for (int row : rows) items.push_back(RowItem(row));
        m_list.DeleteAllItems();
        rows.clear();
    }
    m_list.SetRedraw(FALSE);
    for (CTransferItem* item : items) Retire(item);
    for (int row : rows) {
        CTransferItem* item = RowItem(row);
        if (!item) continue;
        if (reduceTotals) {
            // Takes the item's whole share back out: its size, the bytes it had done and, if it
            // was already counted, its place in the first number of the counter, so that counter
            // and bar describe the remaining queue.
            m_pTotal->m_nSize -= item->m_nSize;
            m_pTotal->AddDone(-item->GetDone());
            m_pTotal->m_nCount -= 1;
            if (item->counted) m_pTotal->m_nIndex -= 1;
        }
        m_list.DeleteItem(row);
        // A deletion above the current row moves it up by one: with m_nCurrent 5, removing rows 7
        // and 2 leaves 4. When the current row itself goes, the number stays and names the row
        // that moved into its place, whereas a deleted selection becomes -1.
        if (row < m_nCurrent) --m_nCurrent;
        if (row == m_nSelected) m_nSelected = -1;
        else if (row < m_nSelected) --m_nSelected;
        Retire(item);
    }
    m_list.SetRedraw(TRUE);
    m_list.Invalidate();
    Renumber();
    m_progress.SetRange32(0, static_cast<int>(std::min<LONGLONG>(std::max<LONGLONG>(m_pTotal->m_nSize, 0) >> 8, INT_MAX)));
    m_progress.SetPos(static_cast<int>(std::min<LONGLONG>(std::max<LONGLONG>(m_pTotal->GetDone(), 0) >> 8, INT_MAX)));
    if (m_list.GetItemCount() == 0) EmptyState();
    else RefreshCounters();
}

// The list is empty: counters, labels and buttons as at the start; the transfer bits go.
void CTransferDlg::EmptyState() {
    m_progress.SetRange32(0, 0);
    ResetTotals();
    SetLabel(m_lblCount, L"");
    SetLabel(m_lblBytes, L"0 Kb/0 Kb");
    // Only the transfer bits go: the rest of the word (logged in, reconnecting) is not the queue's.
    if (m_pSocket && (m_pSocket->GetStatus() & SOCK_STATUS_TRANSFER)) m_pSocket->RemoveStatus(SOCK_STATUS_TRANSFER);
    UpdateButtons(0);
    // With -1 here OnListInsert takes the next inserted row as the current one, so a refilled
    // queue begins at its first new row.
    m_nCurrent = -1;
    m_nSelected = -1;
}

void CTransferDlg::SetLabel(CLabelCtrl& label, const CString& text) {
    if (!label.GetSafeHwnd()) return;
    CString shown;
    label.GetWindowText(shown);
    if (shown == text) return;
    label.SetWindowText(text);
    // A see-through label shows the window under it: that spot is drawn again, the label with it.
    CRect rect;
    label.GetWindowRect(&rect);
    ScreenToClient(&rect);
    InvalidateRect(&rect, TRUE);
}

void CTransferDlg::SetTextOf(CWnd& wnd, const CString& text) {
    if (!wnd.GetSafeHwnd()) return;
    CString shown;
    wnd.GetWindowText(shown);
    if (shown != text) wnd.SetWindowText(text);
}

void CTransferDlg::SetCell(int row, int column, const CString& text) {
    if (m_list.GetItemText(row, column) != text) m_list.SetItemText(row, column, text);
}

void CTransferDlg::MoveFocus(int row) {
    if (!IsRow(row) || (m_list.GetItemState(row, LVIS_FOCUSED) & LVIS_FOCUSED)) return;
    const DWORD now = GetTickCount();
    // Limits the focus to one move a second. The unsigned difference stays right when GetTickCount
    // wraps: from 0xFFFFFF00 to 100 it is 356 ms, so the move is refused. Zero in m_dwFocusMoved
    // means no move so far.
    if (m_dwFocusMoved && now - m_dwFocusMoved < 1000) return;
    m_dwFocusMoved = now;
    m_list.SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
}

void CTransferDlg::RefreshCounters() {
    CString count;
    count.Format(L"[%d/%d]", m_pTotal->m_nIndex, m_pTotal->m_nCount);
    SetLabel(m_lblCount, count);
    SetLabel(m_lblBytes, GetSizeText(m_pTotal->GetDone(), SIZE_KILO) + L"/" + GetSizeText(m_pTotal->m_nSize, SIZE_KILO));
}

// Takes an item out of use without freeing it, because messages already queued may still carry its
// result; OnReap deletes it later. The caller has to remove the row as well, since the list's
// pointer would dangle after the reap.
void CTransferDlg::Retire(CTransferItem* item) {
    if (!item) return;
    // The current pointer and the waiting redraws let go of the item first, so nothing in this
    // window reaches it through them while its worker is being stopped.
    if (item == m_pCurrent) SetCurrentItem(nullptr);
    m_redraws.erase(std::remove(m_redraws.begin(), m_redraws.end(), item), m_redraws.end());
    // Its worker is stopped and waited for: after this no thread touches the item, and anything
    // it posted is in the queue ahead of the reap below.
    item->Join();
    if (item->IsOpen()) item->Close();
    m_retired.emplace_back(item, ++m_nRetireGeneration);
    // One reap at a time, for everything retired before it was posted.
    if (!m_bReapPosted && GetSafeHwnd() && PostMessage(WM_TRANSFER_REAP, m_nRetireGeneration, 0)) m_bReapPosted = true;
}

LRESULT CTransferDlg::OnIcons(WPARAM, LPARAM) {
    m_list.Invalidate();
    return 0;
}

// Frees the items whose number is not above the one posted, and posts again for the rest. If item
// 1 posts the reap and 2 and 3 are retired before it arrives, the first pass frees 1 and posts 3,
// and the second frees both. Messages queued before a reap are thereby handled while the items
// they refer to still exist.
LRESULT CTransferDlg::OnReap(WPARAM generation, LPARAM) {
    m_bReapPosted = false;
    auto keep = m_retired.begin();
    for (auto it = m_retired.begin(); it != m_retired.end(); ++it) {
        if (it->second <= static_cast<unsigned>(generation)) {
            if (CQuarvParse* result = it->first->GetResult()) m_results.erase(result);
            delete it->first;
        } else {
            *keep++ = *it;
        }
    }
    m_retired.erase(keep, m_retired.end());
    if (!m_retired.empty() && PostMessage(WM_TRANSFER_REAP, m_nRetireGeneration, 0)) m_bReapPosted = true;
    return 0;
}


CTransferItem* CTransferDlg::ResultOwner(LPARAM record) const {
    // The address alone serves as the key; the record itself is not read, so the lookup does not
    // need it to be alive still.
    auto it = m_results.find(reinterpret_cast<const CQuarvParse*>(record));
    return it == m_results.end() ? nullptr : it->second;
}

// ---- Commands --------------------------------------------------------------------------------

LRESULT CTransferDlg::OnSocketEvent(WPARAM, LPARAM) { return 0; }

LRESULT CTransferDlg::OnQuarvCommand(WPARAM code, LPARAM argument) {
    // This cast means something just for the codes that carry a record. MM_NEXT reads the argument
    // as a number and MM_PROGRESS as bits, so record must not be dereferenced before the switch
    // has told them apart.
    CQuarvParse* record = reinterpret_cast<CQuarvParse*>(argument);
    switch (code) {
    case MM_END:
        if (argument == 0 && m_pCurrent) {
            m_pCurrent->cancelRequested = true;
            m_pCurrent->SendMessage(WM_QUARV_COMMAND, MM_CANCEL, m_nSelected);
        }
        break;
    case MM_SEND: SendRecord(record); break;
    case MM_DOWNLOAD:
    case MM_UPLOAD:
    case MM_MOVE:
    case MM_COPY: DispatchRecord(code, record); break;
    case MM_BACKUP:
        if (record) {
            m_reply.Copy(record);
            AddItem(&m_reply, 0);
        }
        break;
    case MM_NEXT: NextItem(static_cast<int>(argument)); break;
    case MM_TRANSFER: {
        // Posted as a copy of its own: this window frees it.
        std::unique_ptr<CQuarvParse> owned(record);
        TransferControl(MM_TRANSFER, record);
        break;
    }
    // The TRANSFER_PROGRESS_ROW bits name a row; if that row has gone, RowItem gives null, the
    // same argument that otherwise stands for the totals.
    case MM_PROGRESS:
        // The timer's redraws join the others: a row or the totals at most ten times a second.
        if (argument & TRANSFER_PROGRESS_WHOLE) RequestRedraw(RowItem(static_cast<int>(argument & TRANSFER_PROGRESS_ROW)));
        else RequestRedraw(nullptr);
        break;
    case MM_LANGUAGE: ApplyLanguage(); break;
    default: break;
    }
    return 0;
}

// Replies and worker results. A worker's result belongs to its item; an "upload" reply that the
// main control posted is a copy this window frees.
LRESULT CTransferDlg::DispatchRecord(WPARAM code, CQuarvParse* record) {
    if (!record) return 0;
    CTransferItem* owner = ResultOwner(reinterpret_cast<LPARAM>(record));
    std::unique_ptr<CQuarvParse> posted;
    // An upload record without an owner in m_results belongs to this function from here on and is
    // freed on return; a record with an owner is left to its item.
    if (code == MM_UPLOAD && !owner) posted.reset(record);
    if (owner && owner != m_pCurrent) {
        // A row that was removed or ended meanwhile: its worker's word comes too late.
        WriteLog(kLogLevel, L"[M] A late result of %s is left alone.", owner->m_szName);
        return 0;
    }
    m_reply.Copy(record);
    switch (code) {
    case MM_DOWNLOAD: OnDownloadReply(&m_reply); break;
    case MM_UPLOAD: OnUploadReply(&m_reply); break;
    case MM_MOVE: OnMoveReply(&m_reply); break;
    case MM_COPY: OnCopyReply(&m_reply); break;
    default: break;
    }
    return 0;
}

int CTransferDlg::SendRecord(CQuarvParse* record) {
    if (!record) return -1;
    // A record that already has a length is sent as built; an empty one is built here, and if it
    // is still empty the call gives up with -1.
    if (record->GetLength() < 1) record->Build();
    if (record->GetLength() < 1) return -1;
    if (!m_pSocket) {
        WriteLog(kLogLevel, L"[E] No connection to send %s on.", record->GetLogText().GetString());
        return -1;
    }
    int result = m_pSocket->Send(record);
    // A failed send is passed to CheckError, and the function still returns 0: -1 means that
    // nothing was handed to the socket, not that sending failed.
    if (result < 0) m_pSocket->CheckError(m_pSocket->GetStatus(), result);
    return 0;
}

// The choice matters for pointers: SendMessage returns after the main control has handled the
// code, so the argument may live on the caller's stack, while a posted argument must outlive this
// call. Without a main window the message is dropped silently.
void CTransferDlg::PostToMain(WPARAM code, LPARAM argument, bool send) {
    CWnd* main = GetMainControl();
    if (!main || !main->GetSafeHwnd()) return;
    if (send) main->SendMessage(WM_QUARV_COMMAND, code, argument);
    else main->PostMessage(WM_QUARV_COMMAND, code, argument);
}

// ---- Buttons ---------------------------------------------------------------------------------

void CTransferDlg::UpdateButtons(DWORD flags) {
    if (!m_list.GetSafeHwnd()) return;
    // The socket decides whether a transfer runs, while the flags come from the caller; Start
    // depends on the first, Cancel and Delete on the second.
    const bool running = m_pSocket && m_pSocket->IsTransferFile();
    // Every row of a queue asks again: nothing changes, nothing is done.
    const DWORD state = (flags & (ITEM_RUNNING | ITEM_WAITING)) | (running ? 1 : 0);
    if (m_bButtonsSet && state == m_nButtonState) return;
    m_bButtonsSet = true;
    m_nButtonState = state;
    m_btnStart.EnableWindow(!running);
    m_btnTransferCancel.EnableWindow((flags & ITEM_RUNNING) != 0);
    m_btnDelete.EnableWindow((flags & ITEM_WAITING) != 0);
    m_btnRemoveFinished.EnableWindow(TRUE);
    m_btnOptions.EnableWindow(TRUE);
    m_btnChange.EnableWindow(FALSE);
    if (m_btnChange.IsWindowVisible()) m_btnChange.ShowWindow(SW_HIDE);
    // The change button is hidden and the options button moves into its place. After the first
    // move both rectangles are equal, so later calls leave it still.
    CRect place, now;
    GetChildRect(this, &m_btnChange, &place);
    GetChildRect(this, &m_btnOptions, &now);
    if (place != now) m_btnOptions.MoveWindow(&place, TRUE);
}

void CTransferDlg::SetStartText() {
    int text = 5131;
    if (CTransferItem* item = m_pCurrent) {
        if (item->m_nFlags & ITEM_PAUSED) text = 5133;
        else if (item->m_nFlags & ITEM_RUNNING) text = 5132;
    }
    SetTextOf(m_btnStart, GetLangText(text));
}

void CTransferDlg::ApplyLanguage() {
    if (!m_list.GetSafeHwnd()) return;
    SetWindowText(GetLangText(5130));
    TraySetToolTip(GetLangText(5130));
    for (int i = 0; i < static_cast<int>(ARRAYSIZE(kColumns)); ++i) {
        CString text = GetLangText(kColumns[i].text);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = const_cast<LPWSTR>(text.GetString());
        m_list.SetColumn(i, &column);
    }
    SetStartText();
    m_btnTransferCancel.SetWindowText(GetLangText(5143));
    m_btnDelete.SetWindowText(GetLangText(5145));
    m_btnRemoveFinished.SetWindowText(GetLangText(5144));
    m_btnChange.SetWindowText(GetLangText(5141));
    m_btnOptions.SetWindowText(GetLangText(5142));
    m_chkCloseDone.SetWindowText(GetLangText(5140));
    m_chkExitDone.SetWindowText(GetLangText(5139));
    m_lblElapsed.SetText(TextWith(5136, GetSizeText(0, SIZE_SECONDS)));
    m_lblRemaining.SetText(TextWith(5137, GetSizeText(0, SIZE_SECONDS)));
    Invalidate();
}

void CTransferDlg::SetRoundRegion() { SetRoundWindowRegion(this); }

// A running row, or the row whose request is out, stays.
void CTransferDlg::OnDeleteItems() {
    std::vector<int> rows;
    // The rows are gathered before anything is deleted, since a deletion would shift the numbers
    // this walk through the selection relies on.
    for (POSITION pos = m_list.GetFirstSelectedItemPosition(); pos;) {
        int row = m_list.GetNextSelectedItem(pos);
        CTransferItem* item = RowItem(row);
        if (item && (item->IsRunning() || item == m_pCurrent || (row == m_nCurrent && m_bRequestPending))) continue;
        rows.push_back(row);
    }
    RemoveRows(rows, true);
}

void CTransferDlg::OnRemoveFinished() {
    std::vector<int> rows;
    for (int row = m_list.GetItemCount() - 1; row >= 0; --row) {
        CTransferItem* item = RowItem(row);
        if (item && item->IsComplete() && item != m_pCurrent && !(row == m_nCurrent && m_bRequestPending))
            rows.push_back(row);
    }
    // Unlike in OnDeleteItems the totals are kept, as the finished rows are part of what was done:
    // a counter of [3/10] still reads [3/10] afterwards. If the list ends up empty, EmptyState
    // resets it all the same.
    RemoveRows(rows, false);
}

void CTransferDlg::OnOptions() {
    CTransferOptionDialog dialog(this);
    CQuarvSettings settings;
    if (dialog.DoModal() == IDOK) {
        // Read after DoModal, so the values are those the dialog left in the settings. An answer
        // other than OK sets both directions back to 0, which is what OnInitDialog starts with.
        SetDupPolicy(ITEM_DOWNLOAD, static_cast<DWORD>(settings.GetTransferPCDup()));
        SetDupPolicy(ITEM_UPLOAD, static_cast<DWORD>(settings.GetTransferServerDup()));
    } else {
        SetDupPolicy(ITEM_DOWNLOAD | ITEM_UPLOAD, 0);
    }
    LoadCompletionBox();
}

void CTransferDlg::OnChangeFolder() {}

void CTransferDlg::OnMinimizeButton() { SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); }

void CTransferDlg::OnTrayButton() {
    // Hiding sends WM_SHOWWINDOW with FALSE, for which OnShowWindow leaves the tray alone; the
    // icon put up next goes when the window is shown again.
    ShowWindow(SW_HIDE);
    TrayShow();
}

void CTransferDlg::OnCloseDoneClicked() {
    CQuarvSettings settings;
    settings.SetTransferClose(m_chkCloseDone.GetCheck() == BST_CHECKED ? 1 : 0);
}

// The box says "end the program when done", which the options dialog stores as the two end
// flags; the box is read from them, so its click writes them.
void CTransferDlg::OnExitDoneClicked() {
    CQuarvSettings settings;
    bool on = m_chkExitDone.GetCheck() == BST_CHECKED;
    settings.SetTransferUploadEnd(on);
    settings.SetTransferDownloadEnd(on);
}

void CTransferDlg::OnEscape() { CloseRequest(); }

void CTransferDlg::CloseRequest() {
    // A running transfer needs the user's consent, and an answer other than OK leaves the queue as
    // it was. After OK the closing mark and the selection are set first, so they are in place when
    // OnTransferCancel runs.
    if (m_pSocket && m_pSocket->IsTransferFile()) {
        if (frame::ShowMessageBox(GetSafeHwnd(), GetLangText(9938), GetLangText(5130), MB_OKCANCEL | MB_ICONWARNING) !=
            IDOK)
            return;
        m_bClosing = true;
        m_nSelected = m_nCurrent;
        OnTransferCancel();
    }
    NextItem(-1);
    // The qualified name calls this class's OnCancel even if a derived window overrides it.
    CTransferDlg::OnCancel();
}

// Empties and hides the window without ending the dialog, so it can be shown again with a new
// queue. The timer stops and the current item is dropped before the rows go; Retire then waits for
// each worker, so MM_CLOSE is handled after the workers have stopped.
void CTransferDlg::OnCancel() {
    StopTimer();
    SetCurrentItem(nullptr);
    std::vector<CTransferItem*> items;
    for (int row = 0, count = m_list.GetItemCount(); row < count; ++row)
        if (CTransferItem* item = RowItem(row)) items.push_back(item);
    m_list.DeleteAllItems();
    for (CTransferItem* item : items) Retire(item);
    EmptyState();
    SetLabel(m_lblElapsed, TextWith(5136, GetSizeText(0, SIZE_SECONDS)));
    SetLabel(m_lblRemaining, TextWith(5137, GetSizeText(0, SIZE_SECONDS)));
    UpdateButtons(0);
    CRect place;
    GetWindowRect(&place);
    CQuarvSettings settings;
    settings.SetTransferWindowPos(place);
    ShowWindow(SW_HIDE);
    TrayHide();
    TransferControl(MM_CLOSE, nullptr);
}

// ---- The list --------------------------------------------------------------------------------

void CTransferDlg::OnListInsert(NMHDR* header, LRESULT* result) {
    auto* info = reinterpret_cast<NMLISTVIEW*>(header);
    // -1 means that no row is current: the first row put into an empty queue becomes it, and later
    // insertions leave it unchanged.
    if (m_nCurrent == -1) m_nCurrent = info->iItem;
    *result = 0;
}

void CTransferDlg::OnListClick(NMHDR* header, LRESULT* result) {
    auto* info = reinterpret_cast<NMITEMACTIVATE*>(header);
    DWORD flags = 0;
    POSITION pos = m_list.GetFirstSelectedItemPosition();
    if (pos) {
        // A click beside the rows gives iItem -1; the first selected row is then used instead. The
        // flags of the selected rows are combined, so one waiting row among several is enough to
        // enable Delete.
        m_nSelected = IsRow(info->iItem) ? info->iItem : -1;
        while (pos) {
            int row = m_list.GetNextSelectedItem(pos);
            if (m_nSelected < 0) m_nSelected = row;
            if (CTransferItem* item = RowItem(row)) flags |= item->m_nFlags;
        }
    }
    UpdateButtons(flags);
    *result = 0;
}

void CTransferDlg::OnListDoubleClick(NMHDR* header, LRESULT* result) {
    auto* info = reinterpret_cast<NMITEMACTIVATE*>(header);
    *result = 0;
    CTransferItem* item = RowItem(info->iItem);
    if (!item) {
        UpdateButtons(0);
        return;
    }
    m_nSelected = info->iItem;
    UpdateButtons(item->m_nFlags);
    LogDetails(info->iItem, item);
}

void CTransferDlg::LogDetails(int row, CTransferItem* item) {
    const wchar_t* rule = L"----------------------------------------------------------------------------------------";
    WriteLog(kLogLevel,
             L"%s\nIndex [%d]\nFile Name : %s\nSource Path : %s\nTarget Path : %s\n%s\nStatus : %s\nSize : %s\n"
             L"Transfer Size : %s\n%s\nSocket : %x\nFlag : %08x\nTransfer Index : %d\n%s\nID : %s\nSHARE : %s\n%s",
             rule, row, item->m_szName, item->m_szPath, item->m_szTarget, rule, item->GetStatusText().GetString(),
             GetSizeText(item->m_nSize, SIZE_BYTE).GetString(), GetSizeText(item->GetDone(), SIZE_BYTE).GetString(),
             rule, static_cast<unsigned>(m_pSocket ? m_pSocket->GetStatus() : 0), static_cast<unsigned>(item->m_nFlag),
             m_nCurrent, rule, item->m_szSID, item->m_szSPath, rule);
}

// ---- Look and mouse --------------------------------------------------------------------------

BOOL CTransferDlg::OnEraseBkgnd(CDC* dc) {
    
    // The default erase comes first, since it would paint over the picture and title drawn after
    // it.
    Default();
    g_skin.GetPicture(3010)->Draw(dc);
    // The window has no caption: its title goes into the background's header band.
    CString title;
    GetWindowText(title);
    // The band runs from x 48 to 624 - 8 = 616, which leaves a gap before the minimise button; a
    // longer title ends in an ellipsis.
    CRect band(48, 0, kTitleX[0] - 8, kHeaderBand);
    int mode = dc->SetBkMode(TRANSPARENT);
    COLORREF colour = dc->SetTextColor(RGB(255, 255, 255));
    CFont* old = dc->SelectObject(GetFont());
    dc->DrawText(title, &band, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
    dc->SelectObject(old);
    dc->SetTextColor(colour);
    dc->SetBkMode(mode);
    return TRUE;
}

void CTransferDlg::InvalidateTitle() {
    if (!GetSafeHwnd()) return;
    // The title is painted as part of the background, so a changed title shows once this strip is
    // erased again; TRUE asks for that erase.
    CRect band(0, 0, kTitleX[0], kHeaderBand);
    InvalidateRect(&band, TRUE);
}

HBRUSH CTransferDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    int id = wnd ? wnd->GetDlgCtrlID() : 0;
    if (id == IDC_TRANSFER_CLOSEDONE || id == IDC_TRANSFER_EXITDONE) {
        // Transparent text mode lets the white brush returned here show behind the captions of the
        // two boxes.
        dc->SetBkMode(TRANSPARENT);
        return m_whiteBrush;
    }
    return CTrayDialog::OnCtlColor(dc, wnd, ctlColor);
}

LRESULT CTransferDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The drag helper sees the message first, then normal handling goes on in either case. Presses
    // on a button go to the button's own procedure, so they do not start a drag.
    DragByClientArea(m_move, this, message, lParam);
    return CTrayDialog::WindowProc(message, wParam, lParam);
}

void CTransferDlg::OnPaint() {
    if (!IsIconic()) {
        Default();
        return;
    }
    // CPaintDC begins and ends a paint cycle of its own, so it is made for the iconic case alone;
    // Default above does the painting otherwise. Adding 1 before halving rounds up: a 37 pixel
    // client and a 32 pixel icon give (37 - 32 + 1) / 2 = 3.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    HICON icon = reinterpret_cast<HICON>(SendMessage(WM_GETICON, ICON_BIG, 0));
    int cx = ::GetSystemMetrics(SM_CXICON), cy = ::GetSystemMetrics(SM_CYICON);
    if (icon) dc.DrawIcon((client.Width() - cx + 1) / 2, (client.Height() - cy + 1) / 2, icon);
}

void CTransferDlg::OnShowWindow(BOOL show, UINT status) {
    CTrayDialog::OnShowWindow(show, status);
    if (show) TrayHide();
}

void CTransferDlg::OnSize(UINT type, int cx, int cy) { CTrayDialog::OnSize(type, cx, cy); }

void CTransferDlg::OnTrayLButtonDblClk(CPoint) {
    // A visible window needs no restoring. Otherwise the icon goes before the window comes back,
    // and OnShowWindow then asks for its removal a second time.
    if (IsWindowVisible()) return;
    TrayHide();
    ShowWindow(SW_SHOW);
}
