/*
 * Decides at construction where upload records go, then passes them on one at a time. The
 * constructor settles refusals and, in the embedded types, opens the pipe. Hand picks its route by
 * whether m_pipe is set, otherwise sending to the main control's window, and Finish comes last,
 * because it closes the pipe and clears the pointer so that the destructor does not close it
 * twice.
 */
#include "control/explorer/UploadSink.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "common/CommandCodes.h"
#include "common/PathUtil.h"
#include "common/QuarvBase.h"
#include "common/QuarvText.h"

CUploadSink::CUploadSink(CWnd* owner, const FILEITEMDATA* target)
    : m_embedded(GetAppType() == APP_TYPE_WEB || GetAppType() == APP_TYPE_WEB_VEMBROK) {
    if (!target) {
        m_result = -1;
        return;
    }
    m_target = *target;
    if (g_LoginInfo.IsQuotaFull()) {
        frame::ShowMessageBox(owner ? owner->GetSafeHwnd() : nullptr, GetLangText(9933), GetLangText(9000),
                              MB_OK | MB_ICONINFORMATION);
        m_result = -2;
        return;
    }
    if (!m_embedded) {
        m_ready = true;
        return;
    }
    CQuarvBase* base = CQuarvBase::GetGlobal();
    m_pipe = base ? base->GetOuter(PEER_SMALL) : nullptr;
    // A peer equal to the global object counts as no link. On failure m_pipe returns to null, so
    // the destructor closes nothing.
    m_ready = m_pipe && m_pipe != base && m_pipe->PipeOpen();
    if (!m_ready) m_pipe = nullptr;
}

CUploadSink::~CUploadSink() {
    if (m_pipe) m_pipe->PipeClose();
}

void CUploadSink::Hand(CQuarvParse* record) {
    if (!m_ready) return;
    if (m_pipe) {
        m_pipe->PipeWrite(record);
    } else if (CWnd* main = GetMainControl()) {
        main->SendMessage(WM_QUARV_COMMAND, MM_BACKUP, reinterpret_cast<LPARAM>(record));
    }
}

void CUploadSink::Finish(CQuarvParse* record) {
    record->Reset();
    record->SetCommand("file");
    record->SetString("status", L"end");
    if (!m_pipe) return;
    record->SetInfo(&g_LoginInfo);
    m_pipe->PipeWrite(record);
    m_pipe->PipeClose();
    m_pipe = nullptr;
}

CString CUploadSink::GetTargetPath() const { return GetServerFolderPath(m_target); }

CString GetServerFolderPath(const FILEITEMDATA& folder) {
    const CString joined = MakePath(PATH_SERVER, folder.Path, folder.Name);
    const wchar_t separator = GetPathSeparator(PATH_SERVER);
    CString path;
    for (int i = 0; i < joined.GetLength(); ++i) {
        // Looks back in joined, not in path, so longer runs shrink too: "/a///b" becomes "/a/b".
        if (joined[i] == separator && i > 0 && joined[i - 1] == separator) continue;  // "/" and "x" is "/x"
        path += joined[i];
    }
    return path;
}
