#pragma once
// Fixtures of the local list and tree tests: COM for the shell, shell items made from paths,
// files of a given size in scratch folders, and a cursor placed over a window for the controls'
// drop query (which reads the last message's position).
#include "tests/control/ControlFixtures.h"
#include "tests/control/DialogFixtures.h"
#include "tests/control/DropFixtures.h"
#include "tests/ui/ShellFixtures.h"
#include "ui/LocalItemData.h"
#include <functional>
#include <memory>
#include <string>

namespace qvctl {

using uitest::ComScope;

// What a local list or tree test stands on: the pointer when it uses it, COM, a scratch registry
// and application-data folder (for the log), the English texts, message boxes answered, a
// scratch folder and a main control.
struct LocalStand {
    explicit LocalStand(bool pointer);
    // Today's log.
    std::string Log() const;

    std::unique_ptr<PointerLock> pointerLock;
    ComScope com;
    // The texts' scratch registry is the one in force: the application-data folder goes in it.
    EnglishTexts texts;
    qvtest::ScratchAppData appData;
    qvtest::MessageBoxRecorder boxes;
    qvtest::ScratchFolder folder;
    CStandIn main;
};

// A stand-in remote list (210) in the view under a row of a server folder "/drop" that takes
// writes, and the view's answer to a drop's MM_UPLOAD as the view gives it: the builder of the
// local control runs with the drop's target. The manager is reset over the view.
struct UploadDrop {
    UploadDrop(CStandIn& view, const CRect& rect, std::function<int(const FILEITEMDATA* target)> builder);
    CItemStandIn remote;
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
