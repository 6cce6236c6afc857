#pragma once
// The places of a domain's files as one logged-in user sees them: the user's own folder, the
// department folder, the shares of other users and the administrator area. A request names its
// place by "sid" and "spath" (the values that the listings hand out); the rights there come from
// the session's user and the share, never from the request.
#include <winsock2.h>
#include "devserver/ServerFiles.h"
#include "devserver/Store.h"
#include <initializer_list>
#include <string>
#include <utility>

class CQuarvParse;

namespace devserver {

struct MainSession;

// Rights bits, as "author" of items and shares.
enum Rights : int {
    kRightList = 1, kRightUpload = 2, kRightDownload = 4, kRightMakeFolder = 8, kRightDelete = 0x10, kRightRename = 0x20,
    kAllRights = 0x3F,
};

// "spath" of the places that are not shares (a share's is its number).
extern const wchar_t kGroupMark[];  // "group": the department folder; "sid" its code
extern const wchar_t kAdminMark[];  // "admin": the administrator area; "sid" the domain
extern const wchar_t kOwnerMark[];  // "user": the list of one owner's shares; "sid" the owner

struct Area {
    enum Kind { OWN, DEPT, ADMIN, SHARE, OWNER };  // OWNER holds no files: it lists shares
    Kind kind = OWN;
    std::wstring domain;
    std::wstring root;     // the local folder that "/" of the area is
    int rights = 0;
    std::wstring address;  // "address" of its items: "" own, "group", "admin", "user"
    std::wstring sid, spath;
    std::wstring owner;    // whose quota its files count against; empty: nobody's
    std::wstring top;      // the name its top has in the tree: the department's, the domain's, the share's
    const Share* share = nullptr;
};

// Makes the record a new one of the command and sub-command with the text keys, in order.
void MakeRecord(CQuarvParse& record, const char* command, const char* sub,
                std::initializer_list<std::pair<const char*, std::wstring>> keys);

// The area that "sid" and "spath" name for the user; 0, or the refusal's number.
int ResolveArea(const Store& store, const User& user, const std::wstring& sid, const std::wstring& spath, Area* area);
int ResolveArea(const Store& store, const User& user, const CQuarvParse& request, Area* area);
// The user's own folder.
Area OwnArea(const Store& store, const User& user);

// The local path of the server folder joined with the name (which may be empty) in the area;
// false when a part is not one plain name.
bool AreaPath(const Area& area, const std::wstring& folder, const std::wstring& name, std::wstring* local);

// As AreaPath for an entry that a transfer or a copy names. The top of a department, of the
// administrator area or of a share is also named as the tree shows it: no folder and the top's
// name; a download of that folder then names its entries' folder "/" and the top's name, which
// means the top itself (unless the top holds an entry of that name). The entry's own server
// path, "/" for the top, goes into entryPath when one is given.
bool EntryPath(const Area& area, const std::wstring& folder, const std::wstring& name, std::wstring* local,
               std::wstring* entryPath = nullptr);

// The local file of a "download" or "upload" request of the session: its area, the right the
// request needs there, its "path" and its non-empty "name". 0, or the refusal's number.
int ResolveTransferPath(MainSession& session, const CQuarvParse& request, int right, std::wstring* local);

// The bytes under a local folder, its files and folders at any depth.
long long FolderBytes(const std::wstring& local);
// The bytes of the user's own folder.
long long UsedBytes(const Store& store, const User& user);

// The nested "info" record of a folder (countD, countF, size, message, spath) set on the record.
void SetFolderInfo(CQuarvParse& record, const Store& store, const Area& area, const std::wstring& path,
                   const std::wstring& local);
// A time as "YYYY-MM-DD hh:mm:ss", local time.
std::wstring DateText(const FILETIME& time);
// The entry of a local file or folder under its name; false when it is missing.
bool EntryOf(const std::wstring& local, const std::wstring& name, FolderEntry* entry);

// Sets the keys of one entry of a server folder on an item record: "type", "name", "alias",
// "path" (the folder's own path for a folder, the holding folder for a file), "size", "date",
// "author" (the rights in the area), "sid", "spath", "address" and, for a folder, "info". The
// local path is the entry's own.
void FillItem(CQuarvParse& record, const Store& store, const Area& area, const std::wstring& folder,
              const FolderEntry& entry, const std::wstring& local);

}
