// The local file list's commands: delete, rename, new folder, properties and the upload builder.
#include "control/explorer/LocalFile.h"
#include "control/explorer/LocalDelete.h"
#include "control/explorer/LocalShell.h"
#include "control/explorer/RemoteItem.h"
#include "control/explorer/UploadSink.h"
#include "control/dialogs/FolderNameDialog.h"
#include "common/CommandCodes.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/QuarvText.h"
#include "common/SafePath.h"
#include "common/TextUtil.h"

namespace {

// Level of the commands' own error lines; the rows an upload passes over are logged under
// kUploadLogLevel instead.
const int kLogLevel = 256;
const int kUploadLogLevel = 0x4200;
// Names a confirmation lists before it says "...".
const int kNamesShown = 10;

CString Quoted(const CString& name) { return L"\"" + name + L"\""; }

// Names at indexes 0 to 9 are quoted and joined; index 10, the eleventh, adds ", ..." and ends the
// loop. Ten names thus show in full without the dots, and no names give an empty text.
CString NameList(const std::vector<CString>& names) {
    CString list;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i == static_cast<size_t>(kNamesShown)) {
            list += L", ...";
            break;
        }
        if (i) list += L", ";
        list += Quoted(names[i]);
    }
    return list;
}

}

int CLocalFile::Tell(int text, const CString& detail, int caption, UINT type) {
    return frame::ShowMessageBox(GetSafeHwnd(), FormatLangText(text, detail), GetLangText(caption), type);
}

// Paths and names are copied out of the rows before the first message, so neither the deleting nor
// the reports after Refill need a row number or an item pointer again.
void CLocalFile::DeleteSelected() {
    std::vector<int> rows = GetSelectedRows();
    if (rows.empty()) return;
    std::vector<CString> doomed, doomedNames, refusedNames;
    for (int row : rows) {
        LOCALITEMDATA* item = GetRowItem(row);
        if (!item) continue;
        const CString name = GetItemText(row, 0);
        if (IsDeletableLocalItem(*item)) {
            doomed.push_back(item->GetPath());
            doomedNames.push_back(name);
        } else {
            refusedNames.push_back(name);
        }
    }
    if (doomed.empty()) {
        if (!refusedNames.empty()) Tell(9960, NameList(refusedNames), 9382, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Any answer but OK ends here, with nothing deleted and the refused rows not mentioned.
    if (Tell(9383, NameList(doomedNames), 9382, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;

    std::vector<CString> failures;
    // The loop goes on whatever becomes of a path; what went wrong gathers in failures and is told
    // in one message after the refill.
    for (const CString& path : doomed) RemoveLocalItem(path, failures);
    // What is on the disk now, whatever went wrong.
    Refill();
    if (!refusedNames.empty()) Tell(9960, NameList(refusedNames), 9382, MB_OK | MB_ICONEXCLAMATION);
    if (!failures.empty()) {
        CString lines;
        for (const CString& failure : failures) lines += L"\r\n" + failure;
        Tell(9959, lines, 9382, MB_OK | MB_ICONEXCLAMATION);
    }
}

void CLocalFile::RenameClicked() {
    if (GetRowItem(m_nClicked)) EditLabel(m_nClicked);
}

void CLocalFile::OnEndLabelEdit(NMHDR* header, LRESULT* result) {
    // The edited label is never kept: the list shows what the disk holds after a refill.
    *result = FALSE;
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
    // A null text means the edit was cancelled.
    if (!info->item.pszText) return;
    const CString text(info->item.pszText);
    const CString folder = GetFolderPath();
    LOCALITEMDATA* item = GetRowItem(info->item.iItem);
    if (!item || folder.IsEmpty()) return;
    const CString from = item->GetPath();
    if (from.IsEmpty()) return;
    // An empty or invalid name becomes an empty path without reaching MakeSafeLocalPath, so the
    // one check below catches it together with a name that function gives no path for.
    const CString to = text.IsEmpty() || !CFolderNameDialog::IsValidName(text) ? CString() : MakeSafeLocalPath(folder, text);
    if (to.IsEmpty()) {
        frame::ShowMessageBox(GetSafeHwnd(), GetLangText(9962), GetLangText(9874), MB_OK);
        return;
    }
    // The same name, or one that differs just in case such as "Notes" for "notes", ends here
    // without a move or a message.
    if (from.CompareNoCase(to) == 0) return;
    if (!::MoveFileW(from, to)) {
        // Read at once: the calls that build the message could change the thread's last error.
        const DWORD error = ::GetLastError();
        Tell(9963, Quoted(GetItemText(info->item.iItem, 0)) + L"\r\n\r\n" + GetErrorText(error), 9874, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    AskReload();
}

void CLocalFile::NewFolder() {
    const CString folder = GetFolderPath();
    if (folder.IsEmpty()) return;
    CFolderNameDialog dialog(this);
    if (dialog.DoModal() != IDOK) return;
    const CString name = dialog.GetName();
    if (name.IsEmpty()) return;
    const CString path = MakeSafeLocalPath(folder, name);
    if (path.IsEmpty() || !::CreateDirectoryW(path, nullptr)) {
        // With an empty path CreateDirectoryW was not called, so the thread's last error would
        // belong to some earlier call; ERROR_INVALID_NAME takes its place. A folder that exists
        // already also comes through here, with the system's own error.
        const DWORD error = path.IsEmpty() ? ERROR_INVALID_NAME : ::GetLastError();
        WriteLog(kLogLevel, L"CLocalFile::OnMenuNewFolder %s", GetErrorText(error).GetString());
        Tell(9953, Quoted(name) + L"\r\n\r\n" + GetErrorText(error), 9874, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Posted, so the parent handles both after this command has returned, and in this order: open
    // first, then select.
    if (CWnd* parent = GetParent()) {
        parent->PostMessage(WM_QUARV_COMMAND, MM_LOCALOPEN, 0);
        parent->PostMessage(WM_QUARV_COMMAND, MM_LOCALSELECT, 0);
    }
}

void CLocalFile::ShowProperties(int row) {
    LOCALITEMDATA* item = GetRowItem(row);
    ShowShellProperties(item ? item->GetPath() : GetFolderPath());
}

// Each selected row that passes the check becomes one "file" request handed to the sink. A sink
// that is not ready ends the call with its own result before a row is read.
int CLocalFile::SetTransferData(const FILEITEMDATA* target, int) {
    CUploadSink sink(this, target);
    if (!sink.IsReady()) return sink.GetResult();
    const FILEITEMDATA& into = sink.GetTarget();
    const CString targetPath = sink.GetTargetPath();
    for (int row : GetSelectedRows()) {
        LOCALITEMDATA* item = GetRowItem(row);
        if (!item) continue;
        const FILEITEMDATA* record = item->Convert();
        LVITEMW image{};
        image.mask = LVIF_IMAGE;
        image.iItem = row;
        GetItem(&image);
        // A row is passed over, and logged, when it has the FIF_LOCAL_OTHER flag, no name or no
        // absolute path; the other rows still go.
        if ((record->Flags & FIF_LOCAL_OTHER) || !record->Name[0] || !IsLocalFolderPath(record->Path)) {
            WriteLog(kUploadLogLevel, L"CLocalFile::SetTransferData This is file 0x%08x %s", record->Flags,
                     item->GetPath().GetString());
            continue;
        }
        m_request.Reset();
        m_request.SetCommand("file");
        m_request.SetString("name", record->Name);
        m_request.SetInt64("size", record->Size);
        m_request.SetInt("num", image.iImage);
        m_request.SetString("status", L"client");
        m_request.SetString("type", (record->Flags & FIF_LOCAL_FOLDER) ? L"D" : L"F");
        m_request.SetString("path", record->Path);
        m_request.SetString("target", targetPath);
        m_request.SetString("spath", into.SP);
        m_request.SetString("sid", into.ID);
        sink.Hand(&m_request);
    }
    // Reached too when no row was handed over.
    sink.Finish(&m_request);
    return 0;
}
