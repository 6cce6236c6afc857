// "file" requests of the explorer: listings of folders and area tops, new folders, deletes,
// renames, search and the picker's view. Every reply keeps the request's order.
#include "devserver/Areas.h"
#include "devserver/MainSession.h"
#include "devserver/Refusals.h"
#include "common/QuarvParse.h"
#include <algorithm>

namespace devserver {

namespace {

// The most files one search reports. A closing "count" of 1000 can therefore mean that more would
// have matched.
const size_t kSearchLimit = 1000;

std::wstring Text(const CQuarvParse& record, const char* key) { return std::wstring(record.GetString(key).GetString()); }

// Gives each reply of these handlers its common head: the request's own subcommand, its "option"
// if it had one, and the status. Keys that describe an entry are added by the caller afterwards.
void Start(CQuarvParse& reply, const CQuarvParse& request, const wchar_t* status, bool echoOption = true) {
    reply.SetCommand("file");
    reply.SetSubCommand(request.GetSubCommand());
    if (echoOption && request.IsKey("option")) reply.SetString("option", request.GetString("option"));
    reply.SetString("status", status);
}

void Refuse(MainSession& session, const CQuarvParse& request, int num) {
    CQuarvParse reply;
    // A refused rename carries no "option": a client that renames its tree on every "update"
    // of option "file" then leaves it as it is.
    Start(reply, request, L"error", !request.IsSubCommand("update"));
    // Name and path go back as they came, so the client can tell which entry was refused.
    reply.SetString("name", request.GetString("name"));
    reply.SetString("path", request.GetString("path"));
    if (request.IsKey("oldname")) reply.SetString("oldname", request.GetString("oldname"));
    reply.SetInt("num", num);
    session.Send(reply);
}

// Answers the request with its refusal, or, for 0, with "ok" and the keys.
void Answer(MainSession& session, const CQuarvParse& request, int refused,
            std::initializer_list<std::pair<const char*, std::wstring>> keys) {
    // The keys are used only for success; a refusal echoes the request's own values instead.
    if (refused) {
        Refuse(session, request, refused);
        return;
    }
    CQuarvParse reply;
    Start(reply, request, L"ok");
    for (auto& key : keys) reply.SetString(key.first, key.second.c_str());
    session.Send(reply);
}

// The area of the request for the logged-in user, with the right it needs; answered with the
// refusal when there is none.
bool AreaOf(MainSession& session, const CQuarvParse& request, int right, Area* area) {
    // Checked first because ResolveArea needs the user. When this function returns false the
    // refusal has already been sent, so callers just return.
    if (!session.user) {
        Refuse(session, request, kNotLoggedIn);
        return false;
    }
    if (int refused = ResolveArea(session.state.store, *session.user, request, area)) {
        Refuse(session, request, refused);
        return false;
    }
    // All the bits of right must be present, not just one. An OWNER area only groups shares and
    // has no folder to work in, so it is refused whatever its rights, and kPathRefused is then
    // reported ahead of kNoRight.
    if ((area->rights & right) != right || area->kind == Area::OWNER) {
        Refuse(session, request, area->kind == Area::OWNER ? kPathRefused : kNoRight);
        return false;
    }
    return true;
}

void SendEnd(MainSession& session, const CQuarvParse& request, const std::wstring& path, const Area* area,
             const std::wstring& local) {
    CQuarvParse end;
    Start(end, request, L"end");
    end.SetString("path", path.c_str());
    // The size is what the user has used in total, not the size of the listed folder. It needs a
    // logged-in user, which callers check before.
    end.SetInt64("size", UsedBytes(session.state.store, *session.user));
    // Area tops and share lists pass no area and so send no folder details.
    if (area && !local.empty()) SetFolderInfo(end, session.state.store, *area, path, local);
    session.Send(end);
}

// An area top entry ("num" 0, the kind in "range") or a share ("num" its number, type "S").
void SendEntry(MainSession& session, const CQuarvParse& request, const wchar_t* type, const wchar_t* range, int num,
               const std::wstring& name, const std::wstring& alias, const std::wstring& path, const Area& area) {
    CQuarvParse item;
    Start(item, request, L"list");
    item.SetString("type", type);
    item.SetString("range", range);
    item.SetInt("num", num);
    item.SetString("name", name.c_str());
    item.SetString("alias", alias.c_str());
    item.SetString("path", path.c_str());
    item.SetInt64("size", 0);
    item.SetString("date", L"");
    // Carries the rights bits of the area, despite the key's name.
    item.SetInt("author", area.rights);
    // These three come from the resolved area and identify it to the client.
    item.SetString("sid", area.sid.c_str());
    item.SetString("spath", area.spath.c_str());
    item.SetString("address", area.address.c_str());
    if (area.share && !area.share->password.empty()) item.SetString("pw", area.share->password.c_str());
    session.Send(item);
}

// The top of the group, user or administrator area (no path, no "sid" and "spath").
void ListTop(MainSession& session, const CQuarvParse& request, const std::wstring& address) {
    Store& store = session.state.store;
    const User& user = *session.user;
    const Domain* domain = store.FindDomain(user.domain);
    // Reused by each branch; an entry is sent only after ResolveArea has filled it and returned 0.
    Area area;
    if (address == L"group" && domain && domain->FindDept(user.dept) &&
        ResolveArea(store, user, user.dept, kGroupMark, &area) == 0) {
        SendEntry(session, request, L"D", L"G", 0, user.dept, domain->FindDept(user.dept)->name, L"/", area);
    } else if (address == L"admin" && domain && ResolveArea(store, user, domain->id, kAdminMark, &area) == 0) {
        SendEntry(session, request, L"D", L"A", 0, L"admin", domain->name, L"/", area);
    } else if (address == L"user") {
        // SharesFor can give several shares of one owner, but each owner is listed once, in order
        // of first appearance: shares from a, b, a give a, b.
        std::vector<std::wstring> owners;
        for (const Share* s : store.SharesFor(user))
            if (std::find(owners.begin(), owners.end(), s->owner) == owners.end()) owners.push_back(s->owner);
        for (const std::wstring& owner : owners) {
            // An owner without a user record is shown under the id.
            const User* u = store.FindUser(user.domain, owner);
            // An owner whose area does not resolve is left out, and the listing goes on.
            if (ResolveArea(store, user, owner, kOwnerMark, &area) == 0)
                SendEntry(session, request, L"D", L"U", 0, owner, u ? u->name : owner, L"", area);
        }
    }
    // Sent even when no branch matched, so an unknown address gets an empty listing and not a
    // refusal.
    SendEnd(session, request, L"", nullptr, std::wstring());
}

// The shares that one owner gives the user.
void ListShares(MainSession& session, const CQuarvParse& request, const Area& owner) {
    Store& store = session.state.store;
    for (const Share* s : store.SharesFor(*session.user)) {
        // For an OWNER area, sid holds the owner's id.
        if (s->owner != owner.sid) continue;
        Area area;
        // A share is resolved by owner and number, the number as text: share 7 of kim is asked for
        // as "kim" and "7". Shares that do not resolve are skipped.
        if (ResolveArea(store, *session.user, s->owner, std::to_wstring(s->num), &area) == 0)
            SendEntry(session, request, L"S", L"U", s->num, s->alias, s->alias, L"/", area);
    }
    SendEnd(session, request, Text(request, "path"), nullptr, std::wstring());
}

// Serves three kinds of listing: the tops when the request names no place, the shares when it
// names an owner, and otherwise a folder.
void OnList(MainSession& session, CQuarvParse& request) {
    if (!session.user) {
        Refuse(session, request, kNotLoggedIn);
        return;
    }
    std::wstring path = Text(request, "path");
    if (path.empty() && !request.IsKey("sid") && !request.IsKey("spath")) {
        // The tops of the other areas have no path; the user's own top is "/".
        ListTop(session, request, Text(request, "address"));
        return;
    }
    Area area;
    // AreaOf is not used here because it refuses OWNER areas, which this listing has to accept.
    if (int refused = ResolveArea(session.state.store, *session.user, request, &area)) {
        Refuse(session, request, refused);
        return;
    }
    if (area.kind == Area::OWNER) {
        ListShares(session, request, area);
        return;
    }
    if (!(area.rights & kRightList)) {
        Refuse(session, request, kNoRight);
        return;
    }
    std::wstring local;
    if (!AreaPath(area, path, std::wstring(), &local)) {
        Refuse(session, request, kPathRefused);
        return;
    }
    // The whole folder is read before the first record goes out, so a refusal never follows part
    // of a listing.
    std::vector<FolderEntry> entries;
    if (PathKind(local) != 2 || !ListFolder(local, &entries)) {
        Refuse(session, request, kNotFound);
        return;
    }
    // Created after the last refusal and alive until the function returns, so it spans the entries
    // and the closing record.
    MainSession::Batch batch(session);
    const bool foldersOnly = request.Check("option", L"folder") != FALSE;
    std::wstring folder = JoinServerPath(path, L"");
    for (const FolderEntry& entry : entries) {
        // With option "folder" files are left out, but the closing record still follows.
        if (foldersOnly && !entry.folder) continue;
        CQuarvParse item;
        Start(item, request, L"list");
        FillItem(item, session.state.store, area, folder, entry, local + L"\\" + entry.name);
        session.Send(item);
    }
    SendEnd(session, request, folder, &area, local);
}

void OnMake(MainSession& session, CQuarvParse& request) {
    Area area;
    if (!AreaOf(session, request, kRightMakeFolder, &area)) return;
    std::wstring name = Text(request, "name"), path = Text(request, "path"), parent, local;
    // The empty name is tested first, because with it both paths would mean the parent folder
    // itself.
    if (name.empty() || !AreaPath(area, path, std::wstring(), &parent) || !AreaPath(area, path, name, &local)) {
        Refuse(session, request, kPathRefused);
        return;
    }
    // CreateDirectoryW makes one level only, so the parent has to be there and be a folder.
    if (PathKind(parent) != 2) {
        Refuse(session, request, kNotFound);
        return;
    }
    // A file of that name blocks the new folder just as a folder does.
    if (PathKind(local) != 0) {
        Refuse(session, request, kExists);
        return;
    }
    FolderEntry entry;
    // The new folder is read back from the disk, so the reply describes it in the same form as an
    // entry of a listing.
    if (!CreateDirectoryW(local.c_str(), nullptr) || !EntryOf(local, name, &entry)) {
        Refuse(session, request, kDiskFailed);
        return;
    }
    CQuarvParse reply;
    Start(reply, request, L"ok");
    FillItem(reply, session.state.store, area, JoinServerPath(path, L""), entry, local);
    session.Send(reply);
}

// Removes a file, or a folder with everything in it; a link is removed, never followed.
bool RemoveTree(const std::wstring& local) {
    DWORD attributes = GetFileAttributesW(local.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // DeleteFileW refuses a read-only file, so the attribute is cleared first.
        if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(local.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        return DeleteFileW(local.c_str()) != 0;
    }
    // A linked folder is not entered: RemoveDirectoryW then takes away the link and leaves the
    // entries of its target alone.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        std::vector<FolderEntry> entries;
        ListFolder(local, &entries);
        // Stops at the first entry that cannot be removed; what was deleted before it stays
        // deleted.
        for (const FolderEntry& e : entries)
            if (!RemoveTree(local + L"\\" + e.name)) return false;
    }
    // Succeeds only on an empty folder, so entries that were not listed above make the whole call
    // return false.
    return RemoveDirectoryW(local.c_str()) != 0;
}

// True when the path names the top folder of the area ("/", "" or only separators).
bool IsTop(const std::wstring& path) { return path.find_first_not_of(L'/') == std::wstring::npos; }

void OnDelete(MainSession& session, CQuarvParse& request) {
    // A closing marker from the client: it is answered in kind and deletes nothing, so no area is
    // resolved for it.
    if (request.Check("status", L"end")) {
        CQuarvParse end;
        Start(end, request, L"end");
        end.SetString("path", request.GetString("path"));
        session.Send(end);
        return;
    }
    Area area;
    if (!AreaOf(session, request, kRightDelete, &area)) return;
    // The list names the entry and its folder; the tree names the folder itself by its path.
    std::wstring name = Text(request, "name"), path = Text(request, "path"), local;
    // The first check that fails decides the answer, and the order matters. The top is ruled out
    // before anything is deleted, AreaPath fills local before it is used, and RemoveTree runs only
    // when all else has passed. An empty name with path "/" gives kAreaTop, while an empty name
    // with "/docs" removes that folder.
    int refused = name.empty() && IsTop(path)               ? kAreaTop
                  : !AreaPath(area, path, name, &local)     ? kPathRefused
                  : PathKind(local) == 0                    ? kNotFound
                  : !RemoveTree(local)                      ? kDiskFailed
                                                            : 0;
    Answer(session, request, refused, {{"name", name}, {"path", path}});
}

void OnRename(MainSession& session, CQuarvParse& request) {
    Area area;
    if (!AreaOf(session, request, kRightRename, &area)) return;
    // Both names are taken within the same path, so this renames in place.
    std::wstring name = Text(request, "name"), old = Text(request, "oldname"), path = Text(request, "path");
    // The checks below run in order and stop at the first failure, so both paths are filled before
    // PathKind reads them. MoveFileExW gets no flags and therefore never replaces an existing
    // entry.
    std::wstring from, to;
    // A new name that differs only in case is the same entry.
    int refused = name.empty() || old.empty() || !AreaPath(area, path, old, &from) || !AreaPath(area, path, name, &to)
                      ? kPathRefused
                  : PathKind(from) == 0                                               ? kNotFound
                  : _wcsicmp(name.c_str(), old.c_str()) != 0 && PathKind(to) != 0     ? kExists
                  : !MoveFileExW(from.c_str(), to.c_str(), 0)                         ? kDiskFailed
                                                                                      : 0;
    // The area's "sid" and "spath" go along on success, since the path alone does not say which
    // area it belongs to.
    Answer(session, request, refused,
           {{"name", name}, {"oldname", old}, {"path", path}, {"sid", area.sid}, {"spath", area.spath}});
}

// Uses the invariant locale, so a search matches the same names whatever the machine's language.
// The mapping keeps the length, hence a result buffer as long as the input.
std::wstring Upper(const std::wstring& text) {
    std::wstring out = text;
    // LCMapStringW does not accept a length of 0.
    if (!out.empty())
        LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text.c_str(), static_cast<int>(text.size()), &out[0],
                     static_cast<int>(out.size()));
    return out;
}

// Goes depth first. The word must already be in upper case, and found is shared by all levels, so
// reaching the limit deep down also ends the loops above.
void SearchFolder(MainSession& session, const CQuarvParse& request, const Area& area, const std::wstring& folder,
                  const std::wstring& local, const std::wstring& word, size_t* found) {
    std::vector<FolderEntry> entries;
    // A folder that cannot be read adds no entries and does not end the search.
    ListFolder(local, &entries);
    for (const FolderEntry& entry : entries) {
        if (*found >= kSearchLimit) return;
        std::wstring path = local + L"\\" + entry.name;
        if (entry.folder) {
            // Linked folders are not entered, as one that points to its own parent would never
            // end. When the attributes cannot be read, the error value has all bits set, so that
            // folder is skipped too.
            DWORD attributes = GetFileAttributesW(path.c_str());
            if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
                SearchFolder(session, request, area, JoinServerPath(folder, entry.name), path, word, found);
            // Folders are only searched, never reported, even when their own name holds the word.
            continue;
        }
        if (Upper(entry.name).find(word) == std::wstring::npos) continue;
        CQuarvParse item;
        Start(item, request, L"list");
        FillItem(item, session.state.store, area, folder, entry, path);
        session.Send(item);
        ++*found;
    }
}

// Files of the user's own folder whose names hold the word, in any case; "path" is the folder
// that holds each.
void OnSearch(MainSession& session, CQuarvParse& request) {
    if (!session.user) {
        Refuse(session, request, kNotLoggedIn);
        return;
    }
    MainSession::Batch batch(session);
    std::wstring word = Upper(Text(request, "value"));
    size_t found = 0;
    // An empty word would be found in every name; it gets just the closing record with count 0.
    if (!word.empty()) {
        Area area = OwnArea(session.state.store, *session.user);
        SearchFolder(session, request, area, L"/", area.root, word, &found);
    }
    CQuarvParse end;
    Start(end, request, L"end");
    end.SetString("value", request.GetString("value"));
    end.SetInt("count", static_cast<int>(found));
    session.Send(end);
}

// The picker's listing of a folder of the user's own: one record per entry, no closing record.
void OnView(MainSession& session, CQuarvParse& request) {
    if (!session.user) {
        Refuse(session, request, kNotLoggedIn);
        return;
    }
    // The user's own area is used regardless of any "sid" or "spath" in the request.
    Area area = OwnArea(session.state.store, *session.user);
    std::wstring path = Text(request, "path"), local;
    std::vector<FolderEntry> entries;
    if (!AreaPath(area, path, std::wstring(), &local)) {
        Refuse(session, request, kPathRefused);
        return;
    }
    if (PathKind(local) != 2 || !ListFolder(local, &entries)) {
        Refuse(session, request, kNotFound);
        return;
    }
    // With no closing record, an empty folder sends nothing at all.
    for (const FolderEntry& entry : entries) {
        CQuarvParse item;
        Start(item, request, L"list");
        item.SetString("type", entry.folder ? L"D" : L"F");
        item.SetString("name", entry.name.c_str());
        // The picker's alias is simply the file name again.
        item.SetString("alias", entry.name.c_str());
        item.SetInt64("size", entry.size);
        item.SetString("date", DateText(entry.written).c_str());
        item.SetString("id", session.user->id.c_str());
        session.Send(item);
    }
}

}  // namespace

// True means the request was taken, even if the answer was a refusal; false means nothing was sent
// and the caller may offer it elsewhere. An "update" counts as a rename only with option "file" or
// "folder"; with any other option it is left to the caller.
bool HandleFileRequest(MainSession& session, CQuarvParse& request) {
    if (!request.IsCommand("file")) return false;
    if (request.IsSubCommand("list")) OnList(session, request);
    else if (request.IsSubCommand("make")) OnMake(session, request);
    else if (request.IsSubCommand("delete")) OnDelete(session, request);
    else if (request.IsSubCommand("update") &&
             (request.Check("option", L"file") || request.Check("option", L"folder")))
        OnRename(session, request);
    else if (request.IsSubCommand("search")) OnSearch(session, request);
    else if (request.IsSubCommand("view")) OnView(session, request);
    else if (request.IsSubCommand("copy") || request.IsSubCommand("move")) OnCopyMove(session, request);
    else return false;
    return true;
}

}
