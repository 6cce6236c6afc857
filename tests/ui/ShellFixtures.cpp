/*
 * Builds the input of the shell tests: item-ID lists put together byte by byte, lists parsed from
 * real paths, and a folder of small files with set attributes. Lists made by hand come from the
 * shell allocator, so the holders can free them like lists the shell returned.
 */
#include "tests/ui/ShellFixtures.h"
#include "ui/ShellMalloc.h"
#include <cstring>

namespace uitest {

LPITEMIDLIST MakeList(const std::vector<std::string>& payloads) {
    size_t size = sizeof(USHORT);
    for (const auto& p : payloads) size += sizeof(USHORT) + p.size();
    auto* block = static_cast<BYTE*>(CShellMalloc::Alloc(size));
    REQUIRE(block);
    BYTE* at = block;
    for (const auto& p : payloads) {
        // The count includes its own two bytes, so "abc" gives 5; the next item starts that many
        // bytes on.
        USHORT cb = static_cast<USHORT>(sizeof(USHORT) + p.size());
        std::memcpy(at, &cb, sizeof(cb));
        std::memcpy(at + sizeof(cb), p.data(), p.size());
        at += cb;
    }
    std::memset(at, 0, sizeof(USHORT));
    return reinterpret_cast<LPITEMIDLIST>(block);
}

std::string ListBytes(LPCITEMIDLIST pidl) {
    if (!pidl) return "(null)";
    // ILGetLength leaves out the terminator, so its two bytes are added.
    return std::string(reinterpret_cast<const char*>(pidl), CItemIDList::ILGetLength(pidl) + sizeof(USHORT));
}

CItemIDList ParsePath(const std::wstring& path) {
    CDesktopFolder desktop;
    CPidlHolder pidl;
    // ParseDisplayName takes a writable string, hence the copy.
    std::wstring name(path);
    if (!desktop.Get() || FAILED(desktop->ParseDisplayName(nullptr, nullptr, &name[0], nullptr, &pidl, nullptr)))
        return CItemIDList();
    return CItemIDList(pidl.Get());
}

bool WriteFileOfSize(const std::wstring& path, DWORD size) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string bytes(size, 'x');
    DWORD written = 0;
    BOOL ok = ::WriteFile(file, bytes.data(), size, &written, nullptr);
    ::CloseHandle(file);
    return ok && written == size;
}

ExplorerFolder::ExplorerFolder() {
    REQUIRE(WriteFileOfSize(File(L"plain.txt"), 5));
    REQUIRE(WriteFileOfSize(File(L"readonly.txt"), 3));
    REQUIRE(WriteFileOfSize(File(L"hidden.txt"), 2));
    REQUIRE(WriteFileOfSize(File(L"noext"), 1));
    // Attributes come after the writing, since a read-only file cannot be opened for it.
    REQUIRE(::SetFileAttributesW(File(L"readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    REQUIRE(::SetFileAttributesW(File(L"hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    REQUIRE(::CreateDirectoryW(File(L"sub").c_str(), nullptr));
    REQUIRE(::CreateDirectoryW(File(L"archived").c_str(), nullptr));
    // The directory bit stays set, as SetFileAttributes cannot change it.
    REQUIRE(::SetFileAttributesW(File(L"archived").c_str(), FILE_ATTRIBUTE_ARCHIVE));
}

}
