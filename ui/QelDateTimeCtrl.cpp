/*
 * Text becomes a date in two ways: OnKillFocus rewrites it at once, while OnUpdate, for changes
 * made without the focus, posts the new text to the edit itself. ShowDropDown opens the calendar
 * pop-up, which answers through SetDate and a posted WM_DTC_HIDEDROPDOWN, so that it is deleted
 * outside its own handlers. The edit owns both the button and the pop-up and removes them in
 * OnDestroy, or in the destructor if they are still there.
 */
#include "ui/QelDateTimeCtrl.h"
#include "ui/DialogItem.h"
#include "ui/QelDropButton.h"
#include "ui/QelDropDownWnd.h"
#include "common/CommandCodes.h"
#include "frame/MessageEntries.h"
#include <memory>

BEGIN_MESSAGE_MAP(CQelDateTimeCtrl, CEdit)
    ON_WM_KILLFOCUS()
    ON_CONTROL_REFLECT(EN_UPDATE, OnUpdate)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_MOVE()
    ON_WM_SIZE()
    ON_MESSAGE(WM_DTC_NEWTEXT, OnNewText)
    ON_MESSAGE(WM_DTC_HIDEDROPDOWN, OnHideDropDown)
END_MESSAGE_MAP()

CQelDateTimeCtrl::CQelDateTimeCtrl()
    : m_strDisplayFormat(L"%Y-%m-%d"), m_bUpdating(FALSE), m_dwParserOption(0), m_lHourOption(0), m_nHourThreshold(7),
      m_dwCalendarStyles(QMCS_SHOWTODAY | QMCS_SHOWNONE), m_pfnSpecialDate(nullptr), m_bShowPickerButton(FALSE),
      m_bFirstMessage(TRUE), m_pDropButton(nullptr), m_pDropDown(nullptr) {}

CQelDateTimeCtrl::~CQelDateTimeCtrl() {
    HideDropDown();
    DeleteDropButton();
    if (GetSafeHwnd()) FreePendingTexts();
}

BOOL CQelDateTimeCtrl::PreTranslateMessage(MSG* msg) { return CEdit::PreTranslateMessage(msg); }

BOOL CQelDateTimeCtrl::AttachEdit(CWnd* parent, UINT id) { return AttachDialogItem(*this, parent, id); }

LRESULT CQelDateTimeCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = CEdit::DefWindowProc(message, wParam, lParam);
    // Making the button on the first message also serves an edit that was attached to an existing
    // window and so never gets WM_CREATE here. The destroy messages are left out so that a dying
    // edit makes no button.
    if (m_bFirstMessage) {
        // Cleared first: making the button sends the edit messages of its own.
        m_bFirstMessage = FALSE;
        if (m_bShowPickerButton && message != WM_DESTROY && message != WM_NCDESTROY) CreateDropButton();
    }
    return result;
}

void CQelDateTimeCtrl::CreateDropButton() {
    CWnd* parent = GetParent();
    if (m_pDropButton || !parent) return;
    auto button = std::make_unique<CQelDropButton>();
    button->SetOwnerCtrl(this);
    // On failure the unique_ptr deletes the button object and m_pDropButton stays null. The empty
    // rectangle is replaced by RepositionButton below.
    if (!button->Create(L"  ...  ", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 0, 0), parent, DropButtonId)) return;
    button->SetFont(GetFont(), FALSE);
    m_pDropButton = button.release();
    RepositionButton();
}

void CQelDateTimeCtrl::DeleteDropButton() {
    if (CQelDropButton* button = m_pDropButton) {
        // Cleared before the window goes, so OnMove and OnSize find no button if they run
        // meanwhile.
        m_pDropButton = nullptr;
        if (button->GetSafeHwnd()) button->DestroyWindow();
        delete button;
    }
}

void CQelDateTimeCtrl::RepositionButton() {
    CWnd* parent = GetParent();
    if (!m_pDropButton || !m_pDropButton->GetSafeHwnd() || !parent) return;
    CRect r;
    GetWindowRect(&r);
    parent->ScreenToClient(&r);
    // For an edit at left 100, top 10, right 200, bottom 30 in the parent, the button stands at
    // (201, 11), 16 wide and 18 high.
    m_pDropButton->MoveWindow(r.right + 1, r.top + 1, 16, r.Height() - 2);
}

COleDateTimeEx CQelDateTimeCtrl::Parse(const CString& text) const {
    COleDateTimeEx value;
    value.SetHourOption(static_cast<int>(m_lHourOption));
    value.SetHourThreshold(m_nHourThreshold);
    // A failed parse shows only in the value's status, so callers must ask IsValid before using
    // it.
    value.ParseText(text, m_dwParserOption, LOCALE_USER_DEFAULT);
    return value;
}

CString CQelDateTimeCtrl::GetFormattedDate(const CString& text) const {
    COleDateTimeEx value = Parse(text);
    if (!value.IsValid()) return text;
    return value.Format(m_strDisplayFormat);
}

COleDateTimeEx CQelDateTimeCtrl::GetDate() const {
    CString text;
    if (GetSafeHwnd()) GetWindowText(text);
    // A fresh copy: the hour option and threshold of the parse stay behind.
    return COleDateTimeEx(static_cast<const COleDateTime&>(Parse(text)));
}

void CQelDateTimeCtrl::SetDate(const COleDateTime& date) {
    if (!GetSafeHwnd()) return;
    SetWindowText(date.GetStatus() == COleDateTime::valid ? date.Format(m_strDisplayFormat).GetString() : L"");
}

int CQelDateTimeCtrl::GetDiff() const {
    COleDateTimeEx date = GetDate();
    // The platform's zero span for an invalid date would read as one day.
    if (!date.IsValid()) return InvalidDiff;
    // At noon on the 10th, midnight of the 12th is 1.5 days ahead, which truncates to 1 and gives
    // 2.
    return static_cast<int>((date - COleDateTime::GetCurrentTime()).GetDays()) + 1;
}

void CQelDateTimeCtrl::SetTextQuietly(LPCTSTR text) {
    // SetWindowText can send EN_UPDATE before it returns; the flag makes OnUpdate ignore it.
    m_bUpdating = TRUE;
    SetWindowText(text);
    m_bUpdating = FALSE;
}

void CQelDateTimeCtrl::OnKillFocus(CWnd* newWnd) {
    if (GetSafeHwnd()) {
        CString text;
        GetWindowText(text);
        CString formatted = GetFormattedDate(text);
        if (formatted != text) SetTextQuietly(formatted);
    }
    CEdit::OnKillFocus(newWnd);
}

void CQelDateTimeCtrl::OnUpdate() {
    // While the user types, the text is left alone until the focus leaves.
    if (m_bUpdating || ::GetFocus() == m_hWnd) return;
    CString text;
    GetWindowText(text);
    CString formatted = GetFormattedDate(text);
    // Text already in the display format, or not readable as a date, posts nothing.
    if (formatted == text) return;
    // Never set inside the edit's own notification: the text comes back as a posted message.
    auto posted = std::make_unique<CString>(formatted);
    // The queue owns the string only once the post has succeeded; otherwise the unique_ptr still
    // frees it.
    if (PostMessage(WM_DTC_NEWTEXT, reinterpret_cast<WPARAM>(posted.get()), 0)) posted.release();
}

LRESULT CQelDateTimeCtrl::OnNewText(WPARAM wParam, LPARAM) {
    // Takes back the ownership given up in OnUpdate, so the string is freed on return.
    std::unique_ptr<CString> text(reinterpret_cast<CString*>(wParam));
    if (text) SetTextQuietly(*text);
    return 0;
}

void CQelDateTimeCtrl::FreePendingTexts() {
    MSG msg;
    // The filter takes out this one message alone; its handler will no longer run, so the string
    // it carries is deleted here.
    while (::PeekMessageW(&msg, m_hWnd, WM_DTC_NEWTEXT, WM_DTC_NEWTEXT, PM_REMOVE))
        delete reinterpret_cast<CString*>(msg.wParam);
}

int CQelDateTimeCtrl::OnCreate(LPCREATESTRUCT cs) {
    return CEdit::OnCreate(cs) == -1 ? -1 : 0;
}

void CQelDateTimeCtrl::OnDestroy() {
    // Has to run while m_hWnd is still set, because the queue is searched by that handle.
    FreePendingTexts();
    HideDropDown();
    DeleteDropButton();
    CEdit::OnDestroy();
}

void CQelDateTimeCtrl::OnMove(int x, int y) {
    CEdit::OnMove(x, y);
    if (m_pDropButton) RepositionButton();
}

void CQelDateTimeCtrl::OnSize(UINT type, int cx, int cy) {
    CEdit::OnSize(type, cx, cy);
    if (m_pDropButton) RepositionButton();
}

LRESULT CQelDateTimeCtrl::OnHideDropDown(WPARAM, LPARAM) {
    HideDropDown();
    return 0;
}

void CQelDateTimeCtrl::ShowDropDown() {
    // At most one pop-up exists at a time; one still open is deleted first.
    HideDropDown();
    CRect below;
    GetClientRect(&below);
    ClientToScreen(&below);
    auto drop = std::make_unique<CQelDropDownWnd>();
    drop->SetOwnerCtrl(this);
    // The date, styles and callback must be set before CreateEx, since the pop-up's OnCreate reads
    // them to build the calendar.
    drop->SetInitialDate(GetDate());
    drop->SetCalendarStyles(m_dwCalendarStyles);
    drop->SetSpecialDateCallback(m_pfnSpecialDate);
    LPCTSTR cls = AfxRegisterWndClass(CS_BYTEALIGNCLIENT | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    // Width and height are 0 because OnCreate sizes the pop-up to its calendar. If creation fails,
    // the unique_ptr deletes the object and m_pDropDown stays null.
    if (!cls || !drop->CreateEx(0, cls, L"", WS_POPUP | 0x108, below.left - 2, below.bottom, 0, 0, m_hWnd, nullptr)) return;
    m_pDropDown = drop.release();
    m_pDropDown->ShowWindow(SW_SHOWNORMAL);
    m_pDropDown->StartTimer();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CQelDateTimeCtrl::HideDropDown() {
    CQelDropDownWnd* drop = m_pDropDown;
    if (!drop) return;
    // Cleared first, so a nested call made while the window hides or is destroyed returns at the
    // null check instead of deleting twice.
    m_pDropDown = nullptr;
    if (drop->GetSafeHwnd()) drop->ShowWindow(SW_HIDE);
    // Before DestroyWindow, because KillTimer needs the window's handle.
    drop->StopTimer();
    if (drop->GetSafeHwnd()) drop->DestroyWindow();
    delete drop;
}
