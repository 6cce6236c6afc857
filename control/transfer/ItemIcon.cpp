/*
 * Asks the shell for an icon index by attributes, using "file" in place of an empty name and
 * returning 0 on failure.
 */
#include "control/transfer/ItemIcon.h"
#include <shellapi.h>

int GetItemIconIndex(const CString& name, bool folder) {
    SHFILEINFOW info{};
    const DWORD attributes = folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    if (!::SHGetFileInfoW(name.IsEmpty() ? L"file" : name.GetString(), attributes, &info, sizeof(info),
                          SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON))
        return 0;
    return info.iIcon;
}
