#include "ui/ShellMalloc.h"
#include "ui/ItemIDList.h"
#include <cstring>

LPVOID CShellMalloc::Alloc(SIZE_T size) {
    CShellMalloc malloc;
    return malloc.Get() ? malloc->Alloc(size) : nullptr;
}

void CShellMalloc::Free(LPVOID block) {
    if (!block) return;
    CShellMalloc malloc;
    if (malloc.Get()) malloc->Free(block);
}

LPITEMIDLIST CShellMalloc::Copy(LPCITEMIDLIST pidl) {
    if (!pidl) return nullptr;
    // The exact length, terminator included: a list may sit in a larger block.
    SIZE_T size = CItemIDList::ILGetLength(pidl) + sizeof(USHORT);
    auto* copy = static_cast<LPITEMIDLIST>(Alloc(size));
    if (copy) std::memcpy(copy, pidl, size);
    return copy;
}
