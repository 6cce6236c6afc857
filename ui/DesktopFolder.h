#pragma once
// The shell's desktop folder (IShellFolder), the root that the local list and tree bind from.
#include "ui/ProcessShellRef.h"
#include <shlobj.h>

namespace ui_detail {
struct DesktopFolderSource {
    static HRESULT Obtain(IShellFolder** folder) { return ::SHGetDesktopFolder(folder); }
};
}

class CDesktopFolder : public CProcessShellRef<IShellFolder, ui_detail::DesktopFolderSource> {};
