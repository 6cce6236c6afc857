#pragma once
// The record of one row of the local list or one node of the local tree: the item's parent shell
// folder, its full item-ID list, the attribute word its control keeps, and its file item record,
// built on first use by Convert and freed with the item.
#include "ui/ItemIDList.h"
#include "ui/ShellInterface.h"
#include "control/explorer/FileItemData.h"
#include <memory>

struct LOCALITEMDATA {
    CShellInterface<IShellFolder> Folder;  // the folder that holds the item
    CItemIDList IDList;                    // the item's list from the desktop
    DWORD Attributes = 0;                  // set by the owning control

    LOCALITEMDATA() = default;
    LOCALITEMDATA(IShellFolder* folder, const CItemIDList& idList, DWORD attributes)
        : Folder(folder), IDList(idList), Attributes(attributes) {}
    // Copies share the folder and copy the list; each builds its own record.
    LOCALITEMDATA(const LOCALITEMDATA& other) : Folder(other.Folder), IDList(other.IDList), Attributes(other.Attributes) {}
    LOCALITEMDATA& operator=(const LOCALITEMDATA& other);
    ~LOCALITEMDATA() = default;

    // 1 when both the folder and the list are set.
    BOOL IsValid() const { return Folder.IsValid() && !IDList.IsEmpty(); }
    // The same, for a pointer that may be null.
    static BOOL IsValid(const LOCALITEMDATA* item) { return item && item->IsValid(); }
    CString GetPath() const { return IDList.GetPath(); }

    // The item's record, built on the first call (with the extra Flags bits given then) and kept:
    // later calls return it without asking the shell or the file system again.
    FILEITEMDATA* Convert(DWORD extraFlags = 0);

private:
    std::unique_ptr<FILEITEMDATA> m_record;
};

// The kind bit of a local item from its file-system attributes: the directory bit makes a folder;
// anything else the file system knows is a file; the rest (drives, floppies, virtual items) is
// neither. A found item has at least FILE_ATTRIBUTE_NORMAL, so found means attributes != 0.
DWORD GetLocalItemKind(DWORD fileAttributes);

// True for a path on drive A: or B:. Floppy drives are never touched: a search there may spin up
// the drive or ask for a disk.
bool IsFloppyPath(const CString& path);
