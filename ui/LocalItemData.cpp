/*
 * Turns a shell item into the file item record its list or tree shows. Convert derives a path from
 * the ID list, gathers the type name, shell attributes and file search result, and reduces them to
 * one kind bit through GetLocalItemKind. The item owns the record, so a pointer from Convert is
 * valid only until the item is assigned to or destroyed.
 */
#include "ui/LocalItemData.h"
#include "common/PathUtil.h"

bool IsFloppyPath(const CString& path) {
    if (path.GetLength() < 2 || path[1] != L':') return false;
    wchar_t drive = path[0];
    return drive == L'A' || drive == L'a' || drive == L'B' || drive == L'b';
}

DWORD GetLocalItemKind(DWORD fileAttributes) {
    if (fileAttributes & FILE_ATTRIBUTE_DIRECTORY) return FIF_LOCAL_FOLDER;
    // The directory bit is tested first because a folder's attributes are nonzero too.
    if (fileAttributes) return FIF_LOCAL_FILE;
    return FIF_LOCAL_OTHER;
}

LOCALITEMDATA& LOCALITEMDATA::operator=(const LOCALITEMDATA& other) {
    if (this != &other) {
        Folder = other.Folder;
        IDList = other.IDList;
        Attributes = other.Attributes;
        // The cached record describes the old item; the next Convert builds a new one.
        m_record.reset();
    }
    return *this;
}

FILEITEMDATA* LOCALITEMDATA::Convert(DWORD extraFlags) {
    if (m_record) return m_record.get();
    auto record = std::make_unique<FILEITEMDATA>();
    const CString path = GetPath();

    // The type text alone: asked together with the executable type, the shell answers only that.
    SHFILEINFOW info{};
    if (!path.IsEmpty() && ::SHGetFileInfoW(path, 0xB5, &info, sizeof(info), SHGFI_TYPENAME))
        FILEITEMDATA::SetText(record->Alias, info.szTypeName);

    DWORD shellAttributes = 0, fileAttributes = 0;
    LONGLONG size = 0;
    if (!IsFloppyPath(path)) {
        LPCITEMIDLIST last = IDList.GetLastChild();
        if (Folder.IsValid() && last) {
            SFGAOF asked = 0xFFFFFFFF;
            // If the call fails, shellAttributes stays 0, so no shell bit counts below.
            if (SUCCEEDED(Folder->GetAttributesOf(1, &last, &asked))) shellAttributes = asked;
        }
        WIN32_FIND_DATAW found{};
        CFindHandle search(path.IsEmpty() ? INVALID_HANDLE_VALUE : ::FindFirstFileW(path, &found));
        if (search) {
            fileAttributes = found.dwFileAttributes ? found.dwFileAttributes : FILE_ATTRIBUTE_NORMAL;
            // Widened before the shift, as a 32-bit value cannot be shifted by 32: high 1 and low
            // 5 give 4294967301.
            size = (static_cast<LONGLONG>(found.nFileSizeHigh) << 32) + found.nFileSizeLow;
        }
        // Non-removable storage counts as a directory. A drive's root is not found by a search, and
        // some shells report it as a file-system folder without the storage bit: the same rule.
        const bool removable = (shellAttributes & SFGAO_REMOVABLE) != 0;
        const bool fsFolder = (shellAttributes & (SFGAO_FILESYSTEM | SFGAO_FOLDER)) == (SFGAO_FILESYSTEM | SFGAO_FOLDER);
        if (!removable && ((shellAttributes & SFGAO_STORAGE) || (!search && fsFolder)))
            fileAttributes |= FILE_ATTRIBUTE_DIRECTORY;
    }

    record->Index = 0;
    // For a floppy path fileAttributes is still 0 here, which gives FIF_LOCAL_OTHER.
    record->Flags = extraFlags | GetLocalItemKind(fileAttributes);
    record->Size = size;
    record->Info = shellAttributes;
    record->Parent = 0;
    record->Rights = FIR_ALL;
    FILEITEMDATA::SetText(record->Name, GetFileName(path, FALSE));
    FILEITEMDATA::SetText(record->Path, GetFolderPath(path, FALSE));
    m_record = std::move(record);
    return m_record.get();
}
