#pragma once
// Server paths ('/' separated, "/" is the domain's files folder) and the local files behind them.
#include <windows.h>
#include <string>
#include <vector>

namespace devserver {

// The local path of the server folder joined with the name (the name may be empty: the folder
// itself). False when a part is not one plain file or folder name ("..", a drive, a separator of
// its own, a device name, a wildcard), so that no request can reach outside the root.
bool MapServerPath(const std::wstring& root, const std::wstring& folder, const std::wstring& name,
                   std::wstring* local);
// The server folder joined with the name by '/'.
std::wstring JoinServerPath(const std::wstring& folder, const std::wstring& name);

struct FolderEntry {
    std::wstring name;
    bool folder = false;
    long long size = 0;
    FILETIME written{};  // last change
};
// The entries of a local folder ("." and ".." left out), by name; false when it cannot be listed.
bool ListFolder(const std::wstring& local, std::vector<FolderEntry>* entries);

// Kind and size of a local path: 0 missing, 1 file, 2 folder.
int PathKind(const std::wstring& local, long long* size = nullptr);

}
