#pragma once
// The shell's allocator (IMalloc), which allocates and frees every item-ID list of the UI kit.
#include "ui/ProcessShellRef.h"
#include <shlobj.h>

namespace ui_detail {
struct ShellMallocSource {
    static HRESULT Obtain(IMalloc** malloc) { return ::SHGetMalloc(malloc); }
};
}

class CShellMalloc : public CProcessShellRef<IMalloc, ui_detail::ShellMallocSource> {
public:
    // A copy of an item-ID list made with the allocator, or null for null or when it is out of memory.
    static LPITEMIDLIST Copy(LPCITEMIDLIST pidl);
    // Frees a list made with the allocator; null is ignored.
    static void Free(LPVOID block);
    // A block from the allocator, or null.
    static LPVOID Alloc(SIZE_T size);
};
