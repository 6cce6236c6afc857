// "file"/"copy" and "file"/"move" of the copy-and-move dialog: one request an item. A file is
// answered "ok" then "end" (or "exist" when its target is there and the request said neither
// "over" nor "join"); a folder copy makes the target folder and names its entries (option
// "folder"), which the client then copies one by one, before the folder's "end"; a folder move
// is one step.
#include "devserver/Areas.h"
#include "devserver/MainSession.h"
#include "devserver/Refusals.h"
#include "common/QuarvParse.h"

namespace devserver {

namespace {

// "flag" of a copy: the record's "sid" and "spath" name the source's place (0x10) or the
// target's (0x20); the other side is the user's own folder.
const DWORD kSourceShared = 0x10;

std::wstring Text(const CQuarvParse& record, const char* key) { return std::wstring(record.GetString(key).GetString()); }

void Answer(MainSession& session, const CQuarvParse& request, const wchar_t* status, const wchar_t* option,
            int num = 0, const long long* size = nullptr) {
    CQuarvParse reply;
    reply.SetCommand("file");
    reply.SetSubCommand(request.GetSubCommand());
    if (option) reply.SetString("option", option);
    reply.SetString("status", status);
    reply.SetString("name", request.GetString("name"));
    reply.SetInt64("size", size ? *size : request.GetInt64("size"));
    reply.SetString("path", request.GetString("path"));
    reply.SetString("target", request.GetString("target"));
    reply.SetString("type", request.GetString("type"));
    reply.SetString("sid", request.GetString("sid"));
    reply.SetString("spath", request.GetString("spath"));
    if (num) reply.SetInt("num", num);
    session.Send(reply);
}

bool IsWithin(const std::wstring& path, const std::wstring& folder) {
    if (_wcsicmp(path.c_str(), folder.c_str()) == 0) return true;
    return path.size() > folder.size() && path[folder.size()] == L'\\' &&
           _wcsnicmp(path.c_str(), folder.c_str(), folder.size()) == 0;
}

// 0 when the target area's owner has room for the bytes.
int RoomFor(const Store& store, const Area& area, long long bytes) {
    if (area.owner.empty()) return 0;
    const User* owner = store.FindUser(area.domain, area.owner);
    if (!owner || owner->quota <= 0) return 0;
    return FolderBytes(store.UserFolder(owner->domain, owner->id)) + bytes > owner->quota * 1048576 ? kQuotaFull : 0;
}

// The folder's server path names where its entries lie.
void CopyFolder(MainSession& session, const CQuarvParse& request, const std::wstring& source,
                const std::wstring& sourcePath, const std::wstring& target, int targetKind) {
    if (targetKind == 0 && !CreateDirectoryW(target.c_str(), nullptr)) {
        Answer(session, request, L"error", nullptr, kDiskFailed);
        return;
    }
    Answer(session, request, L"ok", nullptr);
    std::vector<FolderEntry> entries;
    ListFolder(source, &entries);
    // The entries lie in the folder's own path and go into the copy of it.
    const std::wstring& path = sourcePath;
    std::wstring into = JoinServerPath(Text(request, "target"), Text(request, "name"));
    for (const FolderEntry& entry : entries) {
        CQuarvParse item;
        MakeRecord(item, "file", "copy",
                   {{"option", L"folder"}, {"status", L"list"}, {"name", entry.name}, {"size", std::to_wstring(entry.size)},
                    {"type", entry.folder ? L"D" : L"F"}, {"path", path}, {"target", into},
                    {"sid", Text(request, "sid")}, {"spath", Text(request, "spath")}});
        session.Send(item);
    }
    Answer(session, request, L"end", L"folder");
}

}  // namespace

void OnCopyMove(MainSession& session, CQuarvParse& request) {
    const bool move = request.IsSubCommand("move") != FALSE;
    if (!session.user) {
        Answer(session, request, L"error", nullptr, kNotLoggedIn);
        return;
    }
    Store& store = session.state.store;
    Area named;
    if (int refused = ResolveArea(store, *session.user, request, &named)) {
        Answer(session, request, L"error", nullptr, refused);
        return;
    }
    if (named.kind == Area::OWNER) {
        Answer(session, request, L"error", nullptr, kPathRefused);
        return;
    }
    // A move stays in one place; a copy goes between the named place and the user's own folder.
    Area own = OwnArea(store, *session.user);
    Area source = named, target = named;
    if (!move && named.kind != Area::OWN) {
        if (request.GetFlag() & kSourceShared) target = own;
        else source = own;
    }
    int needed = move ? kRightDownload | kRightDelete : kRightDownload;
    if ((source.rights & needed) != needed || !(target.rights & kRightUpload)) {
        Answer(session, request, L"error", nullptr, kNoRight);
        return;
    }
    std::wstring name = Text(request, "name"), from, into, to, sourcePath;
    if (name.empty() || !EntryPath(source, Text(request, "path"), name, &from, &sourcePath) ||
        !AreaPath(target, Text(request, "target"), std::wstring(), &into) ||
        !AreaPath(target, Text(request, "target"), name, &to)) {
        Answer(session, request, L"error", nullptr, kPathRefused);
        return;
    }
    long long size = 0;
    int kind = PathKind(from, &size);
    const bool wantFolder = request.Check("type", L"D") != FALSE;
    if (kind == 0 || (kind == 2) != wantFolder || PathKind(into) != 2) {
        Answer(session, request, L"error", nullptr, kNotFound);
        return;
    }
    // Nothing goes into itself or below itself, and a file is not its own copy.
    if (IsWithin(to, from) || (kind == 2 && IsWithin(into, from))) {
        Answer(session, request, L"error", nullptr, kInsideSource);
        return;
    }
    long long existingSize = 0;
    int existing = PathKind(to, &existingSize);
    const bool overwrite = request.Check("option", L"over") || request.Check("option", L"join");
    if (existing != 0 && existing != kind) {
        Answer(session, request, L"error", nullptr, kExists);
        return;
    }
    if (kind == 2) {
        if (move) {
            if (existing != 0) {
                Answer(session, request, L"error", nullptr, kExists);
                return;
            }
            if (!MoveFileExW(from.c_str(), to.c_str(), 0)) {
                Answer(session, request, L"error", nullptr, kDiskFailed);
                return;
            }
            Answer(session, request, L"ok", nullptr, 0, &size);
            Answer(session, request, L"end", nullptr, 0, &size);
            return;
        }
        // A copy into a folder that is there already fills it.
        CopyFolder(session, request, from, sourcePath, to, existing);
        return;
    }
    if (existing == 1 && !overwrite) {
        Answer(session, request, L"exist", nullptr, 0, &existingSize);
        return;
    }
    if (!move) {
        if (int full = RoomFor(store, target, size - existingSize)) {
            Answer(session, request, L"error", nullptr, full);
            return;
        }
    }
    BOOL done = move ? MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)
                     : CopyFileW(from.c_str(), to.c_str(), FALSE);
    if (!done) {
        Answer(session, request, L"error", nullptr, kDiskFailed);
        return;
    }
    Answer(session, request, L"ok", nullptr, 0, &size);
    Answer(session, request, L"end", nullptr, 0, &size);
}

}
