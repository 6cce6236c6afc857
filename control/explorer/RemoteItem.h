#pragma once
// What the remote folder tree and the remote file list share: the kind bits of a server record,
// icons and type names of server items, the records behind nodes and rows, the main socket's
// state and a small ring of request records.
#include "control/explorer/FileItemData.h"
#include "common/QuarvParse.h"
#include <memory>

// The area bit of a record's "address" ("group", "user", "admin", "pc"; anything else is the
// personal area), with the sub-kind bit of its "num": 0x10000 present and 0, 0x20000 present and
// not 0, 0x80000 absent (not for the personal and "pc" areas).
DWORD GetRemoteKindBits(const CQuarvParse& record);

// The nested record of a server item: its "info" decoded, else, for a protected share ("pw"), a
// "share"/"none" record with "status" "no" and the password; null for neither. Owned by the caller.
CQuarvParse* MakeNestedRecord(const CQuarvParse& record);
inline CQuarvParse* NestedOf(const FILEITEMDATA* item) {
    return item ? reinterpret_cast<CQuarvParse*>(item->Info) : nullptr;
}
// True when the nested record says "spath" "true" (a shared item).
bool IsSharedNested(const CQuarvParse* nested);
// Frees the nested record a server item owns and clears the field.
void DeleteNested(FILEITEMDATA* item);
// Frees a record of a node or row with its nested record.
void DeleteServerItem(FILEITEMDATA* item);

// A server item's icon in the small system image list and its type text, from its name and kind
// alone: nothing is created or opened on the disk.
int GetServerItemIcon(LPCWSTR name, BOOL folder);
CString GetServerItemType(LPCWSTR name, BOOL folder);
// The system image list's index of a skin icon (2010-2090).
int GetSkinIconIndex(int id);

// "0x%08x 0x%08x ID=[%s] Name=[%s] Path=[%s] Alias=[%s] SP=[%s]" of Flags, Rights and the texts.
CString GetItemLogText(const FILEITEMDATA& item);

// A server path joined from a folder and a name without doubled separators ("/" and "a" give
// "/a"); the folder part of a server path ("/a/b" gives "/a", "/a" gives "/", "" gives "").
CString JoinServerPath(const CString& folder, const CString& name);
CString GetServerFolder(const CString& path);
// Equal server paths, a trailing separator aside.
bool IsSameServerPath(const CString& a, const CString& b);

// A source control's messages that a drag runs on (mouse moves, the left button's release, a lost
// capture), handed to the drag-and-drop manager before the control's own handling.
void ForwardDragMessage(UINT message, WPARAM wParam, LPARAM lParam);

// The main socket's status word (0 without a socket) and whether it counts as connected.
DWORD GetMainStatus();
BOOL IsMainConnected();

// Request records handed on by pointer, some of them posted: each request is built in the next
// record of a ring, so a posted one stays as it was while the following ones are built.
class CRequestRing {
public:
    enum { SIZE = 16 };
    // The next record, reset.
    CQuarvParse* Next();
    // The record built last (never null).
    CQuarvParse* Current();

private:
    std::unique_ptr<CQuarvParse> m_records[SIZE];
    int m_next = 0;
    int m_current = -1;
};

// The language text of a number with the text in place of its "%s".
CString FormatLangText(int number, LPCWSTR text);
