#pragma once
// Fixtures of the local list and tree tests: COM for the shell, shell items made from paths,
// files of a given size in scratch folders, and a cursor placed over a window for the controls'
// drop query (which reads the last message's position).
#include "tests/control/ControlFixtures.h"
#include "ui/LocalItemData.h"
#include <memory>
#include <string>

namespace qvctl {

struct ComScope {
    ComScope() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComScope() { ::CoUninitialize(); }
};

// The shell item of a path (its folder bound, its list from the desktop); null when the shell
// cannot parse it.
std::unique_ptr<LOCALITEMDATA> LocalItem(const std::wstring& path);
// The shell item of a special folder (CSIDL).
std::unique_ptr<LOCALITEMDATA> SpecialItem(int csidl);

// Writes a file of that many bytes; true when made.
bool MakeFile(const std::wstring& path, DWORD size = 1);
bool Exists(const std::wstring& path);

// The folder the test's CMake fills with host symbolic links when CTest starts: "target" with
// "precious.txt", "holder" with "own.txt" and the link "inside" to target, the links "dirlink"
// (to target) and "filelink" (to target\precious.txt).
std::wstring LinkFixture();

// Puts the cursor on a client point of a window and lets a message come through, so that the
// next question about "the last message's position" is asked there.
void PointAt(HWND window, int x, int y);

}
