/*
 * Fills the "file" records behind the remote controls' commands and routes transfer items to
 * whoever carries them out. The Build functions write keys into a record the caller supplies and
 * end with its Build call; handing it on is left to the caller. A transfer goes through one
 * CTransferSink: its constructor fixes the route and opens the pipe if one is needed, Send passes
 * on one item at a time, and Finish closes the batch. Finish comes last and once, because it gives
 * up the pipe that Send depends on.
 */
#include "control/explorer/RemoteRequests.h"
#include "control/explorer/RemoteItem.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "control/pages/PropertyDialog.h"
#include "common/CommandCodes.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/QuarvBase.h"
#include "common/QuarvSettings.h"
#include "common/QuarvText.h"
#include "ui/SystemImageList.h"

int ShowLangBox(CWnd* owner, int text, int caption, UINT type) {
    return frame::ShowMessageBox(owner ? owner->GetSafeHwnd() : nullptr, GetLangText(text), GetLangText(caption), type);
}

void BuildMakeRequest(CQuarvParse* request, const CString& name, const FILEITEMDATA& folder) {
    request->SetCommand("file");
    request->SetSubCommand("make");
    request->SetString("domain", g_LoginInfo.GetDomain());
    request->SetString("name", name);
    request->SetString("path", folder.Path);
    request->SetString("sid", folder.ID);
    request->SetString("spath", folder.SP);
    request->Build();
}

void BuildDeleteRequest(CQuarvParse* request, LPCWSTR name, const FILEITEMDATA& item) {
    request->SetCommand("file");
    request->SetSubCommand("delete");
    request->SetString("domain", g_LoginInfo.GetDomain());
    if (name) request->SetString("name", name);
    request->SetString("path", item.Path);
    request->SetString("sid", item.ID);
    request->SetString("spath", item.SP);
    request->Build();
}

void BuildDeleteEnd(CQuarvParse* request, const CString& path) {
    request->SetCommand("file");
    request->SetSubCommand("delete");
    request->SetString("status", L"end");
    request->SetString("path", path);
    request->Build();
}

void BuildPropertyRecord(CQuarvParse* request, const FILEITEMDATA& item, DWORD marker, const CString& path,
                         const CString& type, const CString& id, const CString& alias) {
    request->SetCommand("file");
    // The marker is added only in the record's flags; the item keeps its own. For example, item
    // flags 0x200 with marker 0x1 give 0x201.
    request->SetFlag(item.Flags | marker);
    request->SetString("name", item.Path);
    request->SetString("path", path);
    request->SetInt64("size", item.Size);
    request->SetInt("author", static_cast<int>(item.Rights));
    request->SetString("type", type);
    request->SetString("date", item.Date);
    request->SetString("range", L"U");
    request->SetString("id", id);
    request->SetString("alias", alias);
    request->SetString("spath", item.SP);
    if (CQuarvParse* nested = NestedOf(&item)) request->SetInfo(nested);
    request->Build();
}

CString GetFolderTypeText() { return CSystemImageList::Global.GetType(CQuarvSettings::ReadProgramFolder()); }

bool IsShareable(const FILEITEMDATA& item, LPCWSTR logLine) {
    if (item.Flags & FIF_AREA_PERSONAL) return true;
    WriteLog(LOG_LEVEL, L"%s", logLine);
    return false;
}

void BuildShareRecord(CQuarvParse* request, bool folder, const CString& path, const CString& name, LONGLONG size) {
    request->SetCommand("file");
    request->SetString("option", folder ? L"folder" : L"file");
    request->SetString("path", path);
    request->SetString("name", name);
    request->SetInt64("size", size);
    request->SetInt("author", 0);
    request->SetString("type", folder ? L"D" : L"F");
    request->SetString("range", L"U");
    request->Build();
}

void ShowPropertyPage(CWnd* owner, CQuarvParse* record, int page) {
    // The dialog is local and modal, so it is gone when this function returns; for its sake the
    // record has to live no longer than the call.
    CPropertyDialog dialog(nullptr);
    dialog.SetData(record);
    dialog.Init(owner, record, page, page);
    dialog.DoModal();
}

CString GetTransferTargetPath(const FILEITEMDATA& target, bool server) {
    // Either bit of 0x2200 is enough for the join. With both clear, the Path is returned as it
    // stands and the server argument has no effect.
    if (!(target.Flags & 0x2200)) return CString(target.Path);
    return server ? JoinServerPath(target.Path, target.Name) : MakePath(PATH_LOCAL, target.Path, target.Name);
}

CTransferSink::CTransferSink(int code, LPCWSTR smallLog)
    : m_code(code), m_server(code == MM_MOVE || code == MM_COPY), m_small(false), m_ready(true), m_outer(nullptr) {
    // Copies, moves and downloads outside the two embedded types leave at the next line with
    // m_ready true and no pipe. An embedded download needs the link, so a missing global object or
    // a missing outer makes m_ready false, and Send and Finish then do nothing.
    m_small = !m_server && (GetAppType() == APP_TYPE_WEB || GetAppType() == APP_TYPE_WEB_VEMBROK);
    if (!m_small) return;
    CQuarvBase* base = CQuarvBase::GetGlobal();
    m_outer = base ? base->GetOuter(3) : nullptr;
    m_ready = m_outer != nullptr;
    if (!m_ready) return;
    if (smallLog) WriteLog(LOG_LEVEL, L"%s", smallLog);
    m_outer->PipeOpen();
}

// A builder that returns before its closing record still closes the pipe it opened.
CTransferSink::~CTransferSink() {
    // Finish sets m_outer to null after closing, so the pipe is not closed a second time here.
    if (m_outer) m_outer->PipeClose();
}

void CTransferSink::Deliver(CQuarvParse* record) {
    // The order of the tests decides the route: server-side work first, then an open pipe, and the
    // main control only when neither applies. SendMessage returns after the window has handled the
    // record, so the pointer has to be valid only for the call.
    if (m_server) {
        if (CWnd* form = GetActiveForm()) form->SendMessage(WM_QUARV_COMMAND, MM_BACKUP, reinterpret_cast<LPARAM>(record));
    } else if (m_outer) {
        m_outer->PipeWrite(record);
    } else if (CWnd* main = GetMainControl()) {
        main->SendMessage(WM_QUARV_COMMAND, MM_BACKUP, reinterpret_cast<LPARAM>(record));
    }
}

void CTransferSink::Send(CQuarvParse* item, LPCWSTR name, LONGLONG size, int image, DWORD mode, LPCWSTR type, LPCWSTR path,
                         const CString& target, const FILEITEMDATA& ids) {
    if (!m_ready) return;
    item->SetCommand("file");
    if (m_code == MM_COPY) item->SetSubCommand("copy");
    else if (m_code == MM_MOVE) item->SetSubCommand("move");
    item->SetString("name", name);
    item->SetInt64("size", size);
    item->SetInt("num", image);
    item->SetString("status", L"server");
    item->SetFlag(mode);
    item->SetString("type", type);
    item->SetString("path", path);
    item->SetString("target", target);
    item->SetString("sid", ids.ID);
    item->SetString("spath", ids.SP);
    item->Build();
    Deliver(item);
}

void CTransferSink::Finish(CQuarvParse* end) {
    if (!m_ready) return;
    end->SetCommand("file");
    end->SetString("status", L"end");
    if (m_small) end->SetInfo(&g_LoginInfo);
    end->Build();
    // A download that is neither server-side nor piped passes both tests below, so its closing
    // record is built but goes nowhere.
    if (m_server) Deliver(end);
    if (m_outer) {
        m_outer->PipeWrite(end);
        m_outer->PipeClose();
        // Nothing may be sent after this point: with m_outer null, Deliver would turn to the main
        // control instead of the pipe.
        m_outer = nullptr;
    }
}
