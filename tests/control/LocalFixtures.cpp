/*
 * Supplies the local list and tree tests with shell items, files, a drop target and a cursor
 * position. Items from a path or a special folder both pass through ItemOf, which binds the parent
 * folder and pairs it with the full list. UploadDrop resets the shared drag manager, so it has to
 * be built before the drag it is to receive.
 */
#include "tests/control/LocalFixtures.h"
#include "tests/ui/ShellFixtures.h"
#include "tests/support/LogCapture.h"
#include "control/explorer/DragDropManager.h"
#include "ui/DesktopFolder.h"
#include "ui/ShellInterface.h"

namespace qvctl {

namespace {

// Gives null for an empty list or a parent that cannot be bound.
std::unique_ptr<LOCALITEMDATA> ItemOf(const CItemIDList& list) {
    if (list.IsEmpty()) return nullptr;
    CDesktopFolder desktop;
    CItemIDList parentList;
    parentList.CloneLastParent(list.Get());
    CShellInterface<IShellFolder> parent(desktop.Get(), parentList.Get());
    if (!parent.IsValid()) return nullptr;
    return std::make_unique<LOCALITEMDATA>(parent.Get(), list, 0);
}

}

// The lock is the first member, so it is taken before the rest and released last.
LocalStand::LocalStand(bool pointer)
    : pointerLock(pointer ? std::make_unique<PointerLock>() : nullptr), main(Role::MainControl) {}

std::string LocalStand::Log() const { return qvtest::ReadWholeFile(qvtest::DayLogPath(appData.Path())); }

UploadDrop::UploadDrop(CStandIn& view, const CRect& rect, std::function<int(const FILEITEMDATA*)> builder)
    : remote(&view, IDC_REMOTE_FILE, rect) {
    remote.flags = FIF_AREA_PERSONAL | FIF_SERVER_FOLDER;
    remote.record = Record(remote.flags, FIR_WRITE, L"/", L"drop");
    CDragDropManager::Global.Reset();
    // The builder is copied into the answer; what it captures by reference must outlive the view's
    // last upload.
    view.Answer(MM_UPLOAD, [builder](WPARAM, LPARAM) -> LRESULT {
        builder(CDragDropManager::Global.GetTargetRecord());
        return 0;
    });
}

std::unique_ptr<LOCALITEMDATA> LocalItem(const std::wstring& path) { return ItemOf(uitest::ParsePath(path)); }

std::unique_ptr<LOCALITEMDATA> SpecialItem(int csidl) { return ItemOf(CItemIDList(csidl, nullptr)); }

bool MakeFile(const std::wstring& path, DWORD size) { return uitest::WriteFileOfSize(path, size); }

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring LinkFixture() {
    wchar_t module[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring path(module);
    path.resize(path.rfind(L'\\'));                 // the bin folder
    // C:\b\bin\t.exe was cut to C:\b\bin; cutting again gives C:\b\link-fixture.
    return path.substr(0, path.rfind(L'\\')) + L"\\link-fixture";
}

void PointAt(HWND window, int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(window, &p);
    ::SetCursorPos(p.x, p.y);
    // A posted message carries the cursor's position of its posting time.
    ::PostMessageW(window, WM_NULL, 0, 0);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
}

}
