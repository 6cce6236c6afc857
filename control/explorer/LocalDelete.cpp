#include "control/explorer/LocalDelete.h"
#include "control/explorer/LocalShell.h"
#include "common/PathUtil.h"
#include "common/TextUtil.h"
#include <shlobj.h>

namespace {

CString SpecialFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    return ::SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE) ? CString(path) : CString();
}

// A desktop item that is not a file or folder of a desktop directory is one of the shell's own
// folders (documents, computer, network...), whatever path stands behind it.
bool IsNamespaceRoot(const LOCALITEMDATA& item, const CString& path) {
    if (item.IDList.IsRoot()) return true;
    if (CItemIDList::ILGetNext(item.IDList.Get())) return false;  // below a desktop item
    const CString folder = GetFolderPath(path, FALSE);
    for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY}) {
        const CString desktop = SpecialFolder(csidl);
        if (!desktop.IsEmpty() && folder.CompareNoCase(desktop) == 0) return false;
    }
    return true;
}

void Note(std::vector<CString>& failures, const CString& path, DWORD error) {
    failures.push_back(path + L": " + GetErrorText(error));
}

// The path the system reaches through a handle of the entry itself (a link not followed), without
// the "\\?\" form; empty when it cannot be opened.
CString FinalPath(const CString& path) {
    CKernelHandle entry(::CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!entry) return CString();
    wchar_t final[1024] = {};
    const DWORD length = ::GetFinalPathNameByHandleW(entry.Get(), final, 1024, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= 1024) return CString();
    CString text(final);
    if (text.Left(8).CompareNoCase(L"\\\\?\\UNC\\") == 0) return L"\\" + text.Mid(7);
    if (text.Left(4) == L"\\\\?\\") return text.Mid(4);
    return text;
}

// True when opening the entry reaches something else than the entry in its folder: a link that
// the system follows although asked not to (Wine does so with the host's links). Deleting it
// would delete what it points to.
bool IsFollowedLink(const CString& folderFinal, const CString& path) {
    if (folderFinal.IsEmpty()) return false;
    const CString entry = FinalPath(path);
    if (entry.IsEmpty()) return false;
    CString expected = folderFinal;
    if (expected.Right(1) != L"\\") expected += L'\\';
    return entry.CompareNoCase(expected + GetFileName(path, FALSE)) != 0;
}

void RemoveEntry(const CString& folderFinal, const CString& path, std::vector<CString>& failures) {
    const DWORD attributes = ::GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        Note(failures, path, ::GetLastError());
        return;
    }
    if (IsFollowedLink(folderFinal, path)) {
        Note(failures, path, ERROR_NOT_SUPPORTED);
        return;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (!::DeleteFileW(path)) Note(failures, path, ::GetLastError());
        return;
    }
    // A junction or a link to a folder goes by itself: what is behind it stays.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        const CString final = FinalPath(path);
        WIN32_FIND_DATAW found{};
        CFindHandle search(::FindFirstFileW(path + L"\\*", &found));
        if (search) {
            do {
                const CString name(found.cFileName);
                if (name == L"." || name == L"..") continue;
                RemoveEntry(final, path + L"\\" + name, failures);
            } while (::FindNextFileW(search.Get(), &found));
        }
    }
    if (!::RemoveDirectoryW(path)) Note(failures, path, ::GetLastError());
}

}

bool IsDeletableLocalItem(LOCALITEMDATA& item) {
    if (!item.IsValid()) return false;
    const CString path = item.GetPath();
    if (!IsLocalFolderPath(path) || IsDriveRoot(path) || IsNamespaceRoot(item, path)) return false;
    const FILEITEMDATA* record = item.Convert();
    return record && (record->Flags & (FIF_LOCAL_FILE | FIF_LOCAL_FOLDER)) && !(record->Flags & FIF_LOCAL_OTHER);
}

void RemoveLocalItem(const CString& path, std::vector<CString>& failures) {
    CString trimmed(path);
    trimmed.TrimRight(L'\\');
    CString folder = GetFolderPath(trimmed, FALSE);
    if (folder.GetLength() == 2 && folder[1] == L':') folder += L'\\';  // a drive's root, not its working folder
    RemoveEntry(FinalPath(folder), trimmed, failures);
}
