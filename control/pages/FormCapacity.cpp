/*
 * Asks for the disk use of the domain and the user and paints both as two panels side by side.
 * Reload sends the request through the main control, and the replies come back to OnQuarvCommand
 * as MM_RECEIVE. Each reply is copied into the user's or the domain's record and the view is
 * invalidated, so OnPaint works only from these stored copies. The records exist from
 * OnInitialUpdate on; before that, requests and replies are ignored.
 */
#include "control/pages/FormCapacity.h"
#include "control/pages/FormCapacityRes.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "common/CommandCodes.h"
#include "common/Log.h"
#include "common/QuarvText.h"
#include "common/TextUtil.h"
#include "ui/Picture.h"
#include "ui/Skin.h"

namespace {
const UINT kLogLevel = 0x4200;
const int kChartWidth = 270;
const int kChartHeight = 170;

// "used|total" in megabytes, and the quota.
void ReadSizes(const CQuarvParse* record, int* used, int* quota) {
    *used = 0;
    *quota = 0;
    if (!record) return;
    int second = 0;
    // For "120|500" used becomes 120 and the second number is dropped, since the quota has its own
    // field. Text without a leading number gives 0.
    if (swscanf(record->GetString("size").GetString(), L"%d|%d", used, &second) < 1) *used = 0;
    if (swscanf(record->GetString("quota").GetString(), L"%d", quota) < 1) *quota = 0;
}
}

IMPLEMENT_DYNCREATE(CFormCapacity, CFormView)

BEGIN_MESSAGE_MAP(CFormCapacity, CFormView)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_BN_CLICKED(IDC_FORMCAPACITY_RELOAD, Reload)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
END_MESSAGE_MAP()

CFormCapacity::CFormCapacity() : CFormView(IDD_FORMCAPACITY), m_bkColor(0), m_bInitialized(false) {
    SetBkColor(::GetSysColor(COLOR_BTNFACE));
    m_strMovie = g_skin.GetIconPath(2220);
}

CFormCapacity::~CFormCapacity() = default;

void CFormCapacity::SetBkColor(COLORREF color) {
    m_bkColor = color;
    // A COLORREF holds red in its lowest byte, so the bytes are written from low to high:
    // 0x00C8D0D4 becomes "#d4d0c8".
    m_strBkColor.Format(L"#%02x%02x%02x", color & 0xff, (color >> 8) & 0xff, (color >> 16) & 0xff);
}

BOOL CFormCapacity::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                           CCreateContext* context) {
    m_bInitialized = false;
    if (!CFormView::Create(className, windowName, style, rect, parent, id, context)) return FALSE;
    // The flag was cleared above and OnInitialUpdate sets it, so the update is not run a second
    // time if the base Create already led to it. A second run would replace the records with empty
    // ones.
    if (!m_bInitialized) OnInitialUpdate();
    return TRUE;
}

void CFormCapacity::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    m_pRecord = std::make_unique<CQuarvParse>();
    m_pUser = std::make_unique<CQuarvParse>();
    m_pDomain = std::make_unique<CQuarvParse>();
    if (CWnd* chart = GetDlgItem(IDC_FORMCAPACITY_DOMAIN)) chart->MoveWindow(0, 0, kChartWidth, kChartHeight);
    if (CWnd* chart = GetDlgItem(IDC_FORMCAPACITY_USER)) chart->MoveWindow(kChartWidth, 0, kChartWidth, kChartHeight);
    // The charts are drawn in the view's own client area: no scrolling to the template's size.
    SetScrollSizes(MM_TEXT, CSize(1, 1));
    m_bInitialized = true;
}

void CFormCapacity::Reload() {
    // Replies are passed on to the active form, so the view registers itself before it sends.
    SetActiveForm(this);
    WriteLog(kLogLevel, L"[M] Reload Capacity.");
    if (!m_pRecord) return;
    m_pRecord->Reset();
    m_pRecord->SetCommand("monitor");
    m_pRecord->SetSubCommand("list");
    m_pRecord->SetString("option", L"capacity");
    m_pRecord->SetString("domain", g_LoginInfo.GetDomain());
    m_pRecord->SetString("type", L"A");
    m_pRecord->Build();
    CWnd* main = GetMainControl();
    // SendMessage returns only after the main control has handled the message; the record stays
    // owned by the view.
    if (main && main->GetSafeHwnd()) main->SendMessage(WM_QUARV_COMMAND, MM_SEND, reinterpret_cast<LPARAM>(m_pRecord.get()));
}

LRESULT CFormCapacity::OnQuarvCommand(WPARAM code, LPARAM argument) {
    try {
        switch (code) {
        case MM_RECEIVE: {
            auto* record = reinterpret_cast<CQuarvParse*>(argument);
            if (!record || !m_pRecord) return 0;
            m_pRecord->Copy(record);
            if (!record->IsSubCommand("list") || !record->Check("option", L"capacity")) return 0;
            // The request asks for type "A", while the replies are told apart by "U" and "D". A
            // reply of another type changes neither chart.
            if (record->Check("type", L"U")) m_pUser->Copy(record);
            else if (record->Check("type", L"D")) m_pDomain->Copy(record);
            Invalidate();
            return 0;
        }
        case MM_REFRESH: Reload(); return 0;
        case MM_LANGUAGE: Invalidate(); return 0;
        default: return 0;
        }
    } catch (...) {
        return 0;
    }
}

// Reports the background as erased because OnPaint fills the whole client area itself; erasing
// here too would only add flicker.
BOOL CFormCapacity::OnEraseBkgnd(CDC*) { return TRUE; }

void CFormCapacity::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, m_bkColor);
    DrawChart(&dc, CRect(0, 0, kChartWidth, kChartHeight), GetLangText(5010), m_pDomain.get());
    DrawChart(&dc, CRect(kChartWidth, 0, 2 * kChartWidth, kChartHeight), GetLangText(5011), m_pUser.get());
}

void CFormCapacity::DrawChart(CDC* dc, const CRect& rect, const CString& title, const CQuarvParse* record) {
    CPicture panel;
    if (panel.Load(m_strMovie)) panel.Draw(dc, rect.TopLeft(), rect.Size());
    int used = 0, quota = 0;
    ReadSizes(record, &used, &quota);
    // Before the first reply the panel shows its title alone rather than sizes of zero.
    const bool known = record && record->GetLength() > 0;
    CString text = title;
    if (known) {
        text += L"\r\n";
        // Widened before multiplying: 2048 MB is 2147483648 bytes, one more than a 32-bit int can
        // hold.
        text += GetSizeText(static_cast<LONGLONG>(used) * 1048576, SIZE_AUTO);
        text += L" / ";
        text += GetSizeText(static_cast<LONGLONG>(quota) * 1048576, SIZE_AUTO);
    }
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(g_skin.GetColor(2240));
    CFont* old = dc->SelectObject(GetFont());
    // The text starts 16 pixels above the panel's middle: for a height of 170 it runs from 69 to
    // 160, with 10 pixels left free at each side.
    CRect inner(rect.left + 10, rect.top + rect.Height() / 2 - 16, rect.right - 10, rect.bottom - 10);
    dc->DrawText(text, &inner, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    dc->SelectObject(old);
}
