/*
 * Turns the place and path a request names into a local path with rights, and describes local
 * entries as records. ResolveArea checks "sid" and "spath" against the user and the store and
 * fills an Area; EntryPath and AreaPath then map a server folder and name below that area's root.
 * ResolveTransferPath runs the whole chain for a session: login, name, area, rights, path. In the
 * other direction FillItem writes an entry's keys, and for a folder SetFolderInfo adds counts and
 * a size from FolderBytes.
 */
#include "devserver/Areas.h"
#include "devserver/MainSession.h"
#include "devserver/Refusals.h"
#include "common/QuarvParse.h"

namespace devserver {

// A const at namespace scope is normally private to its source file; the extern declarations in
// the header, seen first, make these three visible elsewhere.
const wchar_t kGroupMark[] = L"group";
const wchar_t kAdminMark[] = L"admin";
const wchar_t kOwnerMark[] = L"user";

namespace {

std::wstring Text(const CQuarvParse& record, const char* key) { return std::wstring(record.GetString(key).GetString()); }

// Accepts 1 to 9 digits and no sign. The largest, 999999999, fits an int, so the _wtoi on a share
// number cannot overflow.
bool IsNumber(const std::wstring& text) {
    if (text.empty() || text.size() > 9) return false;
    for (wchar_t c : text)
        if (c < L'0' || c > L'9') return false;
    return true;
}

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
// High 1 and low 5 give 4294967301.
long long SizeOf(const WIN32_FIND_DATAW& data) {
    return static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

}  // namespace

void MakeRecord(CQuarvParse& record, const char* command, const char* sub,
                std::initializer_list<std::pair<const char*, std::wstring>> keys) {
    record.SetCommand(command);
    record.SetSubCommand(sub);
    for (auto& key : keys) record.SetString(key.first, key.second.c_str());
}

// The sid, spath, address and top stay empty: that is how items of the own folder are told from
// those of other areas.
Area OwnArea(const Store& store, const User& user) {
    Area area;
    area.kind = Area::OWN;
    area.domain = user.domain;
    area.root = store.UserFolder(user.domain, user.id);
    area.rights = kAllRights;
    area.owner = user.id;
    return area;
}

// The output area is written only on success; after a refusal it is unchanged. The new area is
// built in a local copy for that reason.
int ResolveArea(const Store& store, const User& user, const std::wstring& sid, const std::wstring& spath, Area* area) {
    const Domain* domain = store.FindDomain(user.domain);
    if (!domain) return kUnknownArea;
    if (spath.empty()) {
        // The user's own folder; its items carry no "sid", the client may put the user's id there.
        if (!sid.empty() && sid != user.id) return kUnknownArea;
        *area = OwnArea(store, user);
        return 0;
    }
    Area a;
    a.domain = domain->id;
    a.sid = sid;
    a.spath = spath;
    if (spath == kGroupMark) {
        // The sid must be the user's own department and also exist in the domain; a user without a
        // department is refused even if the sid is empty too.
        if (user.dept.empty() || sid != user.dept || !domain->FindDept(sid)) return kUnknownArea;
        a.kind = Area::DEPT;
        a.top = domain->FindDept(sid)->name;
        a.root = store.DeptFolder(domain->id, sid);
        a.rights = kAllRights;
        a.address = L"group";
    } else if (spath == kAdminMark) {
        a.kind = Area::ADMIN;
        a.top = domain->name;
        a.root = store.AdminFolder(domain->id);
        // A grade number up to kAdminGrade gets all rights; a higher one gets 1 | 4 = 5, so
        // listing and downloading only.
        a.rights = user.author <= kAdminGrade ? kAllRights : kRightList | kRightDownload;
        a.address = L"admin";
        a.sid = domain->id;
    } else if (spath == kOwnerMark) {
        // At least one share open to this user must belong to the owner named by sid. The root
        // stays empty, which makes AreaPath refuse paths here.
        bool shares = false;
        for (const Share* s : store.SharesFor(user)) shares = shares || s->owner == sid;
        if (!shares) return kUnknownArea;
        a.kind = Area::OWNER;
        a.rights = kRightList;
        a.address = L"user";
    } else if (IsNumber(spath)) {
        const Share* share = store.FindShare(domain->id, _wtoi(spath.c_str()));
        // An empty sid is accepted because the number alone finds the share; a sid that is given
        // must be its owner.
        if (!share || (!sid.empty() && sid != share->owner)) return kUnknownArea;
        // The owner may always open the share, others only when listed in its users. A share not
        // granted gets the same refusal as a missing one.
        bool granted = share->owner == user.id;
        for (auto& id : share->users) granted = granted || id == user.id;
        if (!granted) return kUnknownArea;
        std::wstring root;
        // The share's path is relative to its owner's folder, so the root is mapped below that
        // folder and not below the requesting user's.
        if (!MapServerPath(store.UserFolder(domain->id, share->owner), share->path, std::wstring(), &root))
            return kUnknownArea;
        a.kind = Area::SHARE;
        a.top = share->alias;
        a.root = root;
        a.rights = share->owner == user.id ? kAllRights : share->rights;
        a.address = L"user";
        a.sid = share->owner;
        a.owner = share->owner;
        // Points to the store's own share and is not a copy, so the area must not be used after
        // that share is gone.
        a.share = share;
    } else {
        return kUnknownArea;
    }
    *area = a;
    return 0;
}

int ResolveArea(const Store& store, const User& user, const CQuarvParse& request, Area* area) {
    return ResolveArea(store, user, Text(request, "sid"), Text(request, "spath"), area);
}

bool AreaPath(const Area& area, const std::wstring& folder, const std::wstring& name, std::wstring* local) {
    if (area.kind == Area::OWNER || area.root.empty()) return false;
    return MapServerPath(area.root, folder, name, local);
}

bool EntryPath(const Area& area, const std::wstring& folder, const std::wstring& name, std::wstring* local,
               std::wstring* entryPath) {
    std::wstring in = folder;
    if (area.kind != Area::OWN && !area.top.empty()) {
        // The top named from outside, with no folder, is the root itself and needs no mapping.
        if (folder.empty() && name == area.top) {
            if (area.root.empty()) return false;
            *local = area.root;
            if (entryPath) *entryPath = L"/";
            return true;
        }
        const std::wstring prefix = L"/" + area.top;
        std::wstring real;
        // The slash after the prefix keeps similar names apart: with top "Sales", "/Sales/2024" is
        // under it but "/SalesOld" is not.
        bool under = folder == prefix || folder.compare(0, prefix.size() + 1, prefix + L"/") == 0;
        // The prefix is cut only if the root holds no real entry of that name. "/Sales/2024"
        // becomes "/2024", and "/Sales" alone becomes "/".
        if (under && !(MapServerPath(area.root, L"/", area.top, &real) && PathKind(real) != 0))
            in = folder.size() == prefix.size() ? L"/" : folder.substr(prefix.size());
    }
    if (!AreaPath(area, in, name, local)) return false;
    if (entryPath) *entryPath = JoinServerPath(in, name);
    return true;
}

int ResolveTransferPath(MainSession& session, const CQuarvParse& request, int right, std::wstring* local) {
    if (!session.user) return kNotLoggedIn;
    std::wstring name = Text(request, "name");
    // Every request names its file or folder: an empty name would be the folder it lies in.
    if (name.empty()) return kPathRefused;
    Area area;
    if (int refused = ResolveArea(session.state.store, *session.user, request, &area)) return refused;
    // Tested before the rights, so a list of shares answers kPathRefused even when the needed
    // right is missing too.
    if (area.kind == Area::OWNER) return kPathRefused;
    // Every bit asked for must be present: rights 5 against a request for 6 leave 4, which is
    // refused.
    if ((area.rights & right) != right) return kNoRight;
    if (!EntryPath(area, Text(request, "path"), name, local)) return kPathRefused;
    return 0;
}

long long FolderBytes(const std::wstring& local) {
    long long total = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((local + L"\\*").c_str(), &data);
    // A folder that is missing or cannot be opened counts as 0 bytes, with no error for the
    // caller.
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        std::wstring name = data.cFileName;
        // Following these two entries would recurse into the same folder or its parent without
        // end.
        if (name == L"." || name == L"..") continue;
        // Directories that are reparse points, such as junctions, are not entered: they can lead
        // outside the folder or back into it.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) total += SizeOf(data);
        else if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) total += FolderBytes(local + L"\\" + name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return total;
}

long long UsedBytes(const Store& store, const User& user) { return FolderBytes(store.UserFolder(user.domain, user.id)); }

// The counts cover direct children only, while the size covers the whole tree. With 5 entries of
// which 2 are folders, countD is 2 and countF is 3.
void SetFolderInfo(CQuarvParse& record, const Store& store, const Area& area, const std::wstring& path,
                   const std::wstring& local) {
    std::vector<FolderEntry> entries;
    ListFolder(local, &entries);
    int folders = 0;
    for (auto& e : entries) folders += e.folder ? 1 : 0;
    // A folder of one's own that others may open shows as shared.
    bool shared = area.kind == Area::OWN && store.IsShared(area.domain, area.owner, path);
    CQuarvParse info;
    info.SetCommand("file");
    info.SetSubCommand("info");
    info.SetInt("countD", folders);
    info.SetInt("countF", static_cast<int>(entries.size()) - folders);
    info.SetInt64("size", FolderBytes(local));
    info.SetString("message", L"");
    // In this nested record "spath" is a shared flag, unlike the item's own "spath", which names
    // its area.
    info.SetString("spath", shared ? L"true" : L"false");
    info.Build();
    record.SetInfo(&info);
}

std::wstring DateText(const FILETIME& time) {
    FILETIME localTime;
    SYSTEMTIME t;
    // A time that cannot be converted gives an empty text. The conversion uses the current
    // daylight saving setting, so a winter time can show an hour later in summer.
    if (!FileTimeToLocalFileTime(&time, &localTime) || !FileTimeToSystemTime(&localTime, &t)) return std::wstring();
    wchar_t text[32];
    swprintf(text, 32, L"%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return text;
}

// On failure the entry is left as it was. A folder gets size 0 here; its real size comes from
// SetFolderInfo.
bool EntryOf(const std::wstring& local, const std::wstring& name, FolderEntry* entry) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(local.c_str(), GetFileExInfoStandard, &data)) return false;
    entry->name = name;
    entry->folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry->size = entry->folder ? 0
                                : static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) |
                                                         data.nFileSizeLow);
    entry->written = data.ftLastWriteTime;
    return true;
}

void FillItem(CQuarvParse& record, const Store& store, const Area& area, const std::wstring& folder,
              const FolderEntry& entry, const std::wstring& local) {
    record.SetString("type", entry.folder ? L"D" : L"F");
    record.SetString("name", entry.name.c_str());
    record.SetString("alias", entry.name.c_str());
    record.SetString("path", (entry.folder ? JoinServerPath(folder, entry.name) : JoinServerPath(folder, L"")).c_str());
    record.SetInt64("size", entry.size);
    record.SetString("date", DateText(entry.written).c_str());
    record.SetInt("author", area.rights);
    record.SetString("sid", area.sid.c_str());
    record.SetString("spath", area.spath.c_str());
    if (!area.address.empty()) record.SetString("address", area.address.c_str());
    // This walks the folder's whole tree on disk, so an item for a large folder costs far more
    // than one for a file.
    if (entry.folder) SetFolderInfo(record, store, area, JoinServerPath(folder, entry.name), local);
}

}
