/*
 * Lists the folders one level below a folder with a single find loop, leaving out the "." and ".."
 * entries; a folder that cannot be searched gives an empty list.
 */
#include "tests/support/SubFolders.h"
#include <windows.h>

namespace qvtest {

std::vector<std::wstring> SubFolders(const std::wstring& folder) {
    std::vector<std::wstring> folders;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return folders;
    do {
        std::wstring name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..")
            folders.push_back(folder + L"\\" + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return folders;
}

}
