/*
 * Builds, splits and cleans paths, finds the folders the program uses and looks up files without
 * opening them. Joining and splitting depend on two process-wide separators, one for local and one
 * for server paths, which SetPathSeparator may change while other threads read them. The
 * application-data functions build on one another and create folders as they go. Failures come
 * back as an empty string or 0 and not as an exception or error code.
 */
#include "common/PathUtil.h"
#include "common/Log.h"
#include "frame/UniqueHandle.h"
#include <shlobj.h>

namespace {
// Written only by the main control's UI thread when the server names its system; read anywhere.
volatile LONG g_localSeparator = L'\\';
volatile LONG g_serverSeparator = L'/';

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
}

wchar_t GetPathSeparator(int type) {
    return static_cast<wchar_t>(type == PATH_LOCAL ? g_localSeparator : g_serverSeparator);
}

// The exchange writes the whole value at once, so a reader on another thread gets either the old
// separator or the new one.
void SetPathSeparator(wchar_t separator, int type) {
    if (type == PATH_SERVER) InterlockedExchange(&g_serverSeparator, separator);
    else if (type == PATH_LOCAL) InterlockedExchange(&g_localSeparator, separator);
}

// Replaces one character by one, so the length stays the same. Colons and separators are left
// alone, which lets MakePath pass whole paths such as "C:\a" through it.
CString CleanFileName(const CString& name) {
    CString out(name);
    for (int i = 0; i < out.GetLength(); ++i) {
        switch (out[i]) {
        case L'*': case L'?': case L'"': case L'<': case L'>': case L'|':
            out.SetAt(i, L' ');
            break;
        default:
            break;
        }
    }
    return out;
}

CString MakePath(int type, const CString& part1, const CString& part2) {
    return MakePath(type, part1, part2, CString(), CString());
}

CString MakePath(int type, const CString& part1, const CString& part2, const CString& part3,
                 const CString& part4) {
    // Read once, so that one result carries a single kind of separator even when SetPathSeparator
    // runs meanwhile.
    wchar_t separator = GetPathSeparator(type);
    CString out = CleanFileName(part1);
    // Only parts 2 to 4 are skipped when empty. An empty first part still gets a separator after
    // it: "" and "a" give "/a" with the server separator '/'.
    for (const CString* part : {&part2, &part3, &part4}) {
        if (part->IsEmpty()) continue;
        out += separator;
        out += CleanFileName(*part);
    }
    // Rewrites separators that came inside the parts: local "C:/a" and "b/c" become "C:\a\b\c".
    // Doubled separators are not merged, so a first part that ends in one yields two in a row.
    for (int i = 0; i < out.GetLength(); ++i)
        if (IsSeparator(out[i]) || out[i] == GetPathSeparator(PATH_LOCAL) || out[i] == GetPathSeparator(PATH_SERVER))
            out.SetAt(i, separator);
    return out;
}

// A path that ends in the separator gives an empty name. The server separator is not looked for,
// whatever kind of path is passed.
CString GetFileName(const CString& path, BOOL whole) {
    if (whole) return path;
    int at = path.ReverseFind(GetPathSeparator(PATH_LOCAL));
    return at < 0 ? path : path.Mid(at + 1);
}

// The separator itself is dropped, so "C:\a.txt" gives "C:" and not the root "C:\".
CString GetFolderPath(const CString& path, BOOL whole) {
    if (whole) return path;
    int at = path.ReverseFind(GetPathSeparator(PATH_LOCAL));
    return at < 0 ? CString() : path.Left(at);
}

CString GetProgramFolder() {
    wchar_t name[512 + 1] = {};
    DWORD n = GetModuleFileNameW(nullptr, name, 512);
    // A return value equal to the buffer size means the name was cut; a cut path is refused rather
    // than used.
    if (n == 0 || n >= 512) return CString();
    CString path(name);
    int at = path.ReverseFind(GetPathSeparator(PATH_LOCAL));
    return at < 0 ? CString() : path.Left(at);
}

CString GetTempFolder() {
    wchar_t path[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH + 1, path);
    // When the buffer is too small the call returns the size it needs, so a value above MAX_PATH
    // means that path holds no usable text.
    return (n == 0 || n > MAX_PATH) ? CString() : CString(path);
}

CString GetAppDataRoot() {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path))) return CString();
    return CString(path);
}

CString GetAppDataFolder() {
    CString root = GetAppDataRoot();
    if (root.IsEmpty()) return CString();
    CString folder = MakePath(PATH_LOCAL, root, L"lumbrel");
    // The result is not looked at, since the call also fails when the folder is already there. The
    // path is returned in either case.
    CreateDirectoryW(folder, nullptr);
    return folder;
}

CString GetAppDataPath(const CString& name) {
    CString folder = GetAppDataFolder();
    if (folder.IsEmpty()) return CString();
    return folder + L"\\" + name;
}

CString GetAppDataPath(const CString& folder, const CString& name, LPCWSTR second) {
    CString path = GetAppDataFolder();
    if (path.IsEmpty()) return CString();
    // CreateDirectoryW makes only the last component of a path, so each level is created before
    // the next one is appended.
    auto append = [&path](LPCWSTR part) {
        path += L"\\";
        path += part;
        CreateDirectoryW(path, nullptr);
    };
    append(folder);
    append(name);
    if (second) append(second);
    return path;
}

// The size comes from the directory entry, so a file that others hold open can still be measured.
// A return of 0 stands for an empty file as well as for a missing one.
LONGLONG GetFileSize64(LPCWSTR path) {
    if (!path || !*path) return 0;
    WIN32_FIND_DATAW data;
    CFindHandle find(FindFirstFileW(path, &data));
    if (!find) return 0;
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    return static_cast<LONGLONG>((static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

namespace {
// FileExists, with the error for the log line (183 when the file is there). The attributes are read,
// not the file opened: an open without sharing fails while any other program reads the file, and an
// open that creates leaves a moment in which a missing file exists.
int Exists(LPCWSTR path, DWORD* error) {
    *error = 0;
    // The error stays 0 here, which sets a missing path apart in the log from a failed lookup.
    if (!path || !*path) return 0;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) {
        *error = GetLastError();
        return 0;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        *error = ERROR_ACCESS_DENIED;  // a folder is not a file, as the open of one would report
        return 0;
    }
    *error = ERROR_ALREADY_EXISTS;
    return 1;
}
}

int FileExists(LPCWSTR path) {
    DWORD error = 0;
    return Exists(path, &error);
}

int IsExist(LPCWSTR path) {
    DWORD error = 0;
    int result = Exists(path, &error);
    // The two last numbers are equal exactly when the file was found. A null path is logged as
    // empty text, because %s needs a string.
    WriteLog(LOG_LEVEL, L"CQuarvFile::IsExist %s %d %d==%d\n", path ? path : L"", result,
             static_cast<int>(error), ERROR_ALREADY_EXISTS);
    return result;
}
