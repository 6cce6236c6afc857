/*
 * Shows pairs of texts in a report list that works as a rolling window: rows are appended at the
 * bottom and the top one goes once the limit is passed. CreateList has to succeed before rows are
 * added, since it also makes the two columns that AddRow fills. Clicks and focus changes are both
 * reported to the parent window through TellFocus.
 */
#include "control/explorer/InfoList.h"
#include "common/CommandCodes.h"
#include "common/QuarvText.h"

BEGIN_MESSAGE_MAP(CInfoList, CListCtrl)
    ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
    ON_WM_SETFOCUS()
    ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

CInfoList::CInfoList() = default;

CInfoList::~CInfoList() {
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CInfoList::CreateList(CWnd* parent, const RECT& rect, UINT id) {
    if (!CreateEx(WS_EX_CLIENTEDGE, WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, rect, parent, id))
        return FALSE;
    InitColumns();
    return TRUE;
}

void CInfoList::InitColumns() {
    InsertColumn(0, GetLangText(9808), LVCFMT_LEFT, 90, 0);
    InsertColumn(1, GetLangText(9809), LVCFMT_LEFT, 170, 1);
}

int CInfoList::AddRow(LPCWSTR first, LPCWSTR second) {
    int at = InsertItem(GetItemCount(), first ? first : L"");
    if (at < 0) return -1;
    SetItemText(at, 1, second ? second : L"");
    UpdateWindow();
    // With 11 rows present the new one lands at index 11; row 0 then goes and the new row's index
    // becomes 10.
    if (at >= MAX_ROWS) {
        DeleteItem(0);
        --at;
    }
    return at;
}

void CInfoList::TellFocus() {
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_QUARV_COMMAND, MM_FOCUS, IDC_INFO_LIST);
}

void CInfoList::OnClick(NMHDR*, LRESULT* result) {
    *result = 0;
    TellFocus();
}

void CInfoList::OnSetFocus(CWnd*) {
    Default();
    TellFocus();
}

// The rows move with the list: copied bits would leave old text behind.
void CInfoList::OnWindowPosChanging(WINDOWPOS* position) {
    position->flags |= SWP_NOCOPYBITS;
    Default();
}
