/*
 * Turns server paths into local ones and reads what lies behind them. MapServerPath checks each
 * part of a request's path before it is appended to the root, and its result is what ListFolder
 * and PathKind expect, as these two check nothing themselves. JoinServerPath stays on the server
 * side and only builds text. No state is kept between calls.
 */
#include "devserver/ServerFiles.h"
#include "common/PathUtil.h"
#include "common/SafePath.h"
#include <algorithm>

namespace devserver {

namespace {

bool IsPlainPart(const std::wstring& part) {
    CString text(part.c_str());
    // A name that cleaning would change is not the name the client meant either.
    return IsSafeFileName(text) && CleanFileName(text) == text;
}

}

// The output is written only on success; after false it still holds its old value.
bool MapServerPath(const std::wstring& root, const std::wstring& folder, const std::wstring& name,
                   std::wstring* local) {
    std::wstring path = root;
    size_t start = 0;
    // The <= lets an empty folder pass once and give the root itself. "/a//b" yields "", "a", ""
    // and "b", and so root\a\b; the last part sets start to 6, past the size of 5, which ends the
    // loop.
    while (start <= folder.size()) {
        size_t end = folder.find(L'/', start);
        if (end == std::wstring::npos) end = folder.size();
        std::wstring part = folder.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;  // the leading '/', and doubled ones
        if (!IsPlainPart(part)) return false;
        path += L'\\';
        path += part;
    }
    // The name is checked as a single part, so "a/b" is not split here as it would be in the
    // folder.
    if (!name.empty()) {
        if (!IsPlainPart(name)) return false;
        path += L'\\';
        path += name;
    }
    *local = path;
    return true;
}

// An empty folder counts as "/", so "" with "x" gives "/x", and "/a/" with "x" gives "/a/x"
// without a doubled separator.
std::wstring JoinServerPath(const std::wstring& folder, const std::wstring& name) {
    std::wstring path = folder.empty() ? L"/" : folder;
    if (name.empty()) return path;
    if (path.back() != L'/') path += L'/';
    return path + name;
}

bool ListFolder(const std::wstring& local, std::vector<FolderEntry>* entries) {
    entries->clear();
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((local + L"\\*").c_str(), &data);
    // A search that matches nothing is an empty folder and a success; any other error, such as a
    // missing path, is a failure.
    if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        FolderEntry entry;
        entry.name = name;
        entry.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.size = entry.folder ? 0
                                  : static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) |
                                                           data.nFileSizeLow);
        entry.written = data.ftLastWriteTime;
        entries->push_back(entry);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    // Sorted by character code, so upper-case ASCII names come before lower-case ones.
    std::sort(entries->begin(), entries->end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return true;
}

int PathKind(const std::wstring& local, long long* size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Set first, so that a missing path and a folder both report 0.
    if (size) *size = 0;
    if (!GetFileAttributesExW(local.c_str(), GetFileExInfoStandard, &data)) return 0;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 2;
    if (size)
        *size = static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    return 1;
}

}
