/*
 * Finds the handler for a message by walking the class tables from the most derived to the base,
 * then runs it for commands and notifications. The first match ends the walk, so a derived entry
 * hides a base one, and the order within a table counts. The wait cursor methods stand apart and
 * share only the saved cursor.
 */
#include "frame/CmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const {
    const bool ranged = message == WM_COMMAND || message == WM_NOTIFY;
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (e->pnRegistered) {
                // Registered numbers start at 0xC000; the range test also keeps a variable still
                // at 0 from matching message 0.
                if (message >= 0xC000 && *e->pnRegistered == message) return e;
                continue;
            }
            // Common control notification codes are negative: NM_CLICK, -2, is 0xFFFFFFFE in the
            // table and arrives from OnCmdMsg as 0xFFFE, so only the low words compare equal.
            if (e->nMessage != message || LOWORD(e->nCode) != LOWORD(code)) continue;
            if (ranged && (id < e->nID || id > e->nLastID)) continue;
            return e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    UINT message = HIWORD(static_cast<UINT>(nCode)) == WM_NOTIFY ? WM_NOTIFY : WM_COMMAND;
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message, LOWORD(static_cast<UINT>(nCode)), nID);
    if (!e) return FALSE;
    // With pHandlerInfo the call is a query: it names the target and runs nothing.
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        return TRUE;
    }
    AFX_MSGCALL call{message, 0, 0, 0, nID, pExtra};
    return e->pfn(this, call);
}

void CCmdTarget::BeginWaitCursor() {
    m_hWaitRestore = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
}

void CCmdTarget::EndWaitCursor() {
    ::SetCursor(m_hWaitRestore ? m_hWaitRestore : ::LoadCursorW(nullptr, IDC_ARROW));
    m_hWaitRestore = nullptr;
}
