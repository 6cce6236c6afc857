#include "tests/control/LocalFixtures.h"
#include "ui/DesktopFolder.h"
#include "ui/ShellInterface.h"

namespace qvctl {

std::unique_ptr<LOCALITEMDATA> LocalItem(const std::wstring& path) {
    CDesktopFolder desktop;
    CPidlHolder pidl;
    std::wstring name(path);
    if (!desktop.Get() || FAILED(desktop->ParseDisplayName(nullptr, nullptr, &name[0], nullptr, &pidl, nullptr)))
        return nullptr;
    CItemIDList parentList;
    parentList.CloneLastParent(pidl.Get());
    CShellInterface<IShellFolder> parent(desktop.Get(), parentList.Get());
    if (!parent.IsValid()) return nullptr;
    return std::make_unique<LOCALITEMDATA>(parent.Get(), CItemIDList(pidl.Get()), 0);
}

std::unique_ptr<LOCALITEMDATA> SpecialItem(int csidl) {
    CDesktopFolder desktop;
    CItemIDList list(csidl, nullptr);
    if (list.IsEmpty()) return nullptr;
    CItemIDList parentList;
    parentList.CloneLastParent(list.Get());
    CShellInterface<IShellFolder> parent(desktop.Get(), parentList.Get());
    if (!parent.IsValid()) return nullptr;
    return std::make_unique<LOCALITEMDATA>(parent.Get(), list, 0);
}

bool MakeFile(const std::wstring& path, DWORD size) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string bytes(size, 'x');
    DWORD written = 0;
    BOOL ok = ::WriteFile(file, bytes.data(), size, &written, nullptr);
    ::CloseHandle(file);
    return ok && written == size;
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring LinkFixture() {
    wchar_t module[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring path(module);
    path.resize(path.rfind(L'\\'));                 // the bin folder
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
