#pragma once
// Shell fixtures of the UI kit's tests: COM for the thread, hand-made item-ID lists, and a scratch
// folder with the kinds of item the local explorer meets.
#include "tests/support/TestSupport.h"
#include "ui/ItemIDList.h"
#include "ui/DesktopFolder.h"
#include <string>
#include <vector>

namespace uitest {

struct ComScope {
    ComScope() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComScope() { ::CoUninitialize(); }
};

// A list of items whose bytes are the given payloads, made with the shell allocator.
LPITEMIDLIST MakeList(const std::vector<std::string>& payloads);
// The bytes of a list up to and including its terminator.
std::string ListBytes(LPCITEMIDLIST pidl);

// The desktop-relative list of a path; empty when the shell cannot parse it.
CItemIDList ParsePath(const std::wstring& path);

// Writes a file of the given size; true when it was made.
bool WriteFileOfSize(const std::wstring& path, DWORD size);

// A scratch folder holding: "plain.txt" (5 bytes), "readonly.txt" (read-only, 3 bytes),
// "hidden.txt" (hidden, 2 bytes), "noext" (1 byte), the folder "sub" and the folder "archived"
// with the archive bit.
struct ExplorerFolder {
    ExplorerFolder();
    std::wstring Path() const { return scratch.Path(); }
    std::wstring File(const wchar_t* name) const { return scratch.File(name); }
    qvtest::ScratchFolder scratch;
};

}
