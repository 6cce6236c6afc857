#pragma once
// Deleting local items: which items the local commands may delete, and the removal itself.
#include "ui/LocalItemData.h"
#include <vector>

// False for the drives, the shell's own items (no file-system path, or a folder of the desktop's
// namespace such as the documents folder) and anything that is neither a file nor a folder.
bool IsDeletableLocalItem(LOCALITEMDATA& item);

// Removes a file, or a folder with everything inside it. A link or junction (a reparse point) is
// removed itself and never followed; where the system follows a link although asked not to
// (Wine with the host's links), the link stays and is noted as not removed. Each entry that could
// not be removed is noted as its path and the system's error text.
void RemoveLocalItem(const CString& path, std::vector<CString>& failures);
