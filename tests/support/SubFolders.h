#pragma once
// The folders directly inside a folder.
#include <string>
#include <vector>

namespace qvtest {

// Full paths, in the order the system lists them.
std::vector<std::wstring> SubFolders(const std::wstring& folder);

}
