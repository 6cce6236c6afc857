/*
 * Turns board records into list rows and sends board requests to the main control. Refresh empties
 * the list and sends a "list" request; AddRow adds a row whose item data holds a heap copy of the
 * record, which OnDeleteItem frees. A double click puts the row's number and count into a "check"
 * request for a modal property dialog. Both requests are built in the same m_pRecord, so each one
 * resets it first.
 */
#include "control/explorer/BoardList.h"
#include "control/main/WindowRegistry.h"
#include "control/pages/PropertyDialog.h"
#include "common/CommandCodes.h"
#include "common/QuarvText.h"
#include "ui/Skin.h"
#include <memory>

namespace {
const int kTexts[4] = {9701, 9702, 9703, 9704};
const int kFormats[4] = {LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT};
const int kWidths[4] = {250, 100, 150, 50};
const int kNoticePage = 0x2000;
}

BEGIN_MESSAGE_MAP(CBoardList, CListCtrl)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClick)
    ON_NOTIFY_REFLECT(LVN_DELETEITEM, OnDeleteItem)
END_MESSAGE_MAP()

CBoardList::CBoardList() : m_pRecord(new CQuarvParse) {}

// At this point the object is still a CBoardList, so the delete notices reach OnDeleteItem; in a
// base class destructor they would not.
CBoardList::~CBoardList() {
    // The rows' records go with the rows, while the window can still tell about them.
    if (GetSafeHwnd()) DeleteAllItems();
    delete m_pRecord;
}

void CBoardList::PreSubclassWindow() {
    // The second handle test keeps a header that is already attached from being attached again.
    if (CHeaderCtrl* header = GetHeaderCtrl())
        if (header->GetSafeHwnd() && !m_header.GetSafeHwnd()) m_header.SubclassWindow(header->GetSafeHwnd());
    CListCtrl::PreSubclassWindow();
}

void CBoardList::Init() {
    DeleteAllItems();
    // Removes column 0 until none is left, so that a repeated Init does not end with eight
    // columns.
    while (DeleteColumn(0)) {
    }
    for (int i = 0; i < 4; ++i) InsertColumn(i, GetLangText(kTexts[i]), kFormats[i], kWidths[i], i);
    if (CImageList* images = g_skin.GetTreeImageList()) SetImageList(images, LVSIL_SMALL);
    if (!m_font.GetSafeHandle()) m_font.CreatePointFont(140, L"굴림");
    if (m_header.GetSafeHwnd()) m_header.SetFont(&m_font);
}

void CBoardList::Relabel() {
    for (int i = 0; i < 4; ++i) {
        CString text = GetLangText(kTexts[i]);
        LVCOLUMNW column{};
        // Only the text is named in the mask, so widths and alignment stay as they are.
        column.mask = LVCF_TEXT;
        column.pszText = const_cast<LPWSTR>(text.GetString());
        SetColumn(i, &column);
    }
}

void CBoardList::AddRow(CQuarvParse* record) {
    if (!record) return;
    // The smart pointer holds the copy until the row takes it over; when the insert fails, the
    // early return frees it.
    auto copy = std::make_unique<CQuarvParse>();
    copy->Copy(record);
    // Inserting at 0 pushes earlier rows down: records A, B, C end up as C, B, A.
    const int row = InsertItem(0, record->GetString("title"), 0);
    if (row < 0) return;
    SetItemText(row, 1, record->GetString("name"));
    SetItemText(row, 2, record->GetString("date"));
    SetItemText(row, 3, record->GetString("count"));
    SetItemData(row, reinterpret_cast<DWORD_PTR>(copy.release()));
}

CQuarvParse* CBoardList::GetRowRecord(int row) const {
    if (row < 0 || row >= GetItemCount()) return nullptr;
    return reinterpret_cast<CQuarvParse*>(GetItemData(row));
}

void CBoardList::Refresh(int range) {
    DeleteAllItems();
    m_pRecord->Reset();
    m_pRecord->SetCommand("board");
    m_pRecord->SetSubCommand("list");
    m_pRecord->SetInt("range", range > 0 ? range : 5);
    m_pRecord->Build();
    CWnd* main = GetMainControl();
    if (main && main->GetSafeHwnd()) main->SendMessage(WM_QUARV_COMMAND, MM_SEND, reinterpret_cast<LPARAM>(m_pRecord));
}

LRESULT CBoardList::OnQuarvCommand(WPARAM code, LPARAM argument) {
    // An exception must not leave a message handler and run through the system's window code, so a
    // failed refresh or relabel ends here.
    try {
        if (code == MM_REFRESH) Refresh(static_cast<int>(argument));
        else if (code == MM_LANGUAGE) Relabel();
    } catch (...) {
    }
    return 0;
}

void CBoardList::OnDblClick(NMHDR* header, LRESULT* result) {
    *result = 0;
    const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
    LVHITTESTINFO hit{};
    hit.pt = activate->ptAction;
    const int row = HitTest(&hit);
    // A double click on the empty area hits no row and opens nothing.
    if (row >= 0 && row < GetItemCount() && (hit.flags & LVHT_ONITEM)) OpenNotice(row);
}

void CBoardList::OpenNotice(int row) {
    CQuarvParse* notice = GetRowRecord(row);
    if (!notice) return;
    m_pRecord->Reset();
    m_pRecord->SetCommand("board");
    m_pRecord->SetSubCommand("check");
    m_pRecord->SetString("range", L"0");
    // What is needed from the row is read before the modal loop starts, because a refresh during
    // that loop would delete the row and its record.
    m_pRecord->SetString("num", notice->GetString("num"));
    m_pRecord->SetString("count", notice->GetString("count"));
    m_pRecord->Build();
    CPropertyDialog dialog(nullptr);
    dialog.Init(GetViewDisk(), m_pRecord, kNoticePage, kNoticePage);
    dialog.DoModal();
}

void CBoardList::OnDeleteItem(NMHDR* header, LRESULT* result) {
    *result = 0;
    const auto* view = reinterpret_cast<const NMLISTVIEW*>(header);
    // For a row whose data is still 0 this deletes null, which does nothing. The zero written
    // afterwards keeps a second notice from freeing the record again.
    delete reinterpret_cast<CQuarvParse*>(GetItemData(view->iItem));
    SetItemData(view->iItem, 0);
}
