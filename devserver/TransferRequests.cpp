// The main server's side of file transfers: "file"/"transfer" grants a transfer number, "download"
// and "upload" queue one file (or list and make folders) on the session's transfer channel, and
// "pause", "resume" and "cancel" steer a download that is under way.
#include "devserver/Areas.h"
#include "devserver/MainSession.h"
#include "devserver/ServerFiles.h"
#include "devserver/Wire.h"
#include "common/QuarvParse.h"
#include "common/TextConvert.h"
#include <bcrypt.h>
#include <chrono>

namespace devserver {

namespace {

// Numbers of the "num" of refusals.
const int kNotLoggedIn = 1201;
const int kNoTransferRun = 1202;
const int kPathRefused = 1203;
const int kNotFound = 1204;
const int kCannotOpen = 1205;
const int kNoChannel = 1206;

std::wstring Text(const CQuarvParse& record, const char* key) { return std::wstring(record.GetString(key).GetString()); }

// A transfer number nobody can guess, so that no other client can claim the session's channel.
// 0 when the system has no random numbers. Called under the state's lock.
int NewTransferNumber(Server::State& state) {
    for (int tries = 0; tries < 100; ++tries) {
        unsigned int value = 0;
        if (BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&value), sizeof(value),
                            BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
            return 0;
        int number = static_cast<int>(value & 0x7FFFFFFF);
        if (number != 0 && !state.grants.count(number) && !state.channels.count(number)) return number;
    }
    return 0;
}

// The answer to the request: its command, the status, its name, the size when one is given, and
// the number (a refusal's reason, or the sequence of a queued file).
void Reply(MainSession& session, const CQuarvParse& request, const wchar_t* status, int num,
           const long long* size = nullptr) {
    CQuarvParse reply;
    reply.Reset();
    reply.SetCommand(request.GetCommand());
    reply.SetSubCommand(request.GetSubCommand());
    reply.SetString("status", status);
    reply.SetString("name", request.GetString("name"));
    if (size) reply.SetInt64("size", *size);
    reply.SetInt("num", num);
    session.Send(reply);
}

// Cancels what the session queued and forgets its channel; no job of it runs on afterwards.
void ReleaseChannel(MainSession& session) {
    if (!session.channel) return;
    std::lock_guard<std::mutex> lock(session.channel->mutex);
    session.channel->jobs.clear();
    if (session.channel->running) session.channel->cancelled.insert(session.channel->running);
    session.channel->changed.notify_all();
    session.channel.reset();
}

// The channel that the client introduced with the session's number (it connects it right after
// the grant, before its first file). A channel introduced for a later grant replaces an older
// one: the client has given that one up.
std::shared_ptr<Channel> FindChannel(MainSession& session) {
    Server::State& state = session.state;
    std::shared_ptr<Channel> current;
    if (session.transfer) {
        std::lock_guard<std::mutex> lock(state.mutex);
        auto it = state.channels.find(session.transfer);
        if (it != state.channels.end()) current = it->second;
    }
    if (current && current != session.channel) ReleaseChannel(session);
    if (!current && session.channel) {
        std::lock_guard<std::mutex> lock(session.channel->mutex);
        if (!session.channel->gone) return session.channel;
    }
    if (!current && session.transfer) {
        std::unique_lock<std::mutex> lock(state.mutex);
        state.channelArrived.wait_for(lock, std::chrono::seconds(5), [&] {
            return state.stopping || state.channels.count(session.transfer) != 0;
        });
        auto it = state.channels.find(session.transfer);
        if (it != state.channels.end()) current = it->second;
    }
    session.channel = current;
    return current;
}

// Hands the job to the channel; a channel that has gone leaves it (and its file) with the caller.
bool Queue(const std::shared_ptr<Channel>& channel, TransferJob& job) {
    std::lock_guard<std::mutex> lock(channel->mutex);
    if (channel->gone) return false;
    channel->jobs.push_back(std::move(job));
    channel->changed.notify_all();
    return true;
}

int NextSequence(Server::State& state) {
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.nextSequence++;
}

// Queues the open file on the session's channel from the offset and answers the request with the
// status, the size and the job's sequence; without a channel the file is closed and the request
// refused with the refusal's status.
void QueueFile(MainSession& session, const CQuarvParse& request, TransferJob::Kind kind, CKernelHandle file,
               long long offset, const wchar_t* status, long long size, const wchar_t* refusal) {
    std::shared_ptr<Channel> channel = FindChannel(session);
    TransferJob job;
    job.kind = kind;
    job.file = std::move(file);
    job.offset = offset;
    const int sequence = channel ? NextSequence(session.state) : 0;
    job.sequence = sequence;
    if (!channel || !Queue(channel, job)) {
        Reply(session, request, refusal, kNoChannel);
        return;
    }
    Reply(session, request, status, sequence, &size);
}

void EndRun(MainSession& session) {
    if (session.transfer) {
        std::lock_guard<std::mutex> lock(session.state.mutex);
        session.state.grants.erase(session.transfer);
    }
    session.transfer = 0;
    ReleaseChannel(session);
}

void OnTransfer(MainSession& session, CQuarvParse& request) {
    if (request.Check("status", L"end")) {
        // No reply: an "ok" here would read as the grant of a new run.
        EndRun(session);
        return;
    }
    if (!request.Check("status", L"start")) return;
    if (!session.user) {
        Reply(session, request, L"error", kNotLoggedIn);
        return;
    }
    int number = 0;
    {
        std::lock_guard<std::mutex> lock(session.state.mutex);
        if (session.transfer) session.state.grants.erase(session.transfer);
        number = NewTransferNumber(session.state);
        if (number) session.state.grants[number] = PeerAddress(session.connection.socket);
    }
    // A channel of an earlier run stays with the session: the client keeps it open between runs.
    session.transfer = number;
    CQuarvParse reply;
    reply.Reset();
    reply.SetCommand("file");
    reply.SetSubCommand("transfer");
    reply.SetString("status", number ? L"ok" : L"error");
    reply.SetInt("num", number ? number : kNoTransferRun);
    session.Send(reply);
}

// "pause", "resume" and "cancel" of the job with the request's "num"; nothing is answered.
void Steer(MainSession& session, CQuarvParse& request) {
    if (!session.channel) return;
    int sequence = request.GetInt("num");
    Channel& channel = *session.channel;
    std::lock_guard<std::mutex> lock(channel.mutex);
    bool known = channel.running == sequence;
    for (const TransferJob& job : channel.jobs) known = known || job.sequence == sequence;
    if (!known || sequence == 0) return;  // over already, or not this session's
    if (request.Check("status", L"pause")) channel.paused.insert(sequence);
    else if (request.Check("status", L"resume")) channel.paused.erase(sequence);
    else channel.cancelled.insert(sequence);
    channel.changed.notify_all();
}

// The local path of the request's "path" and "name" in its area; false (answered
// with the refusal's status) when there is none.
bool LocalPathOf(MainSession& session, CQuarvParse& request, const wchar_t* refusal, std::wstring* local) {
    if (!session.user) {
        Reply(session, request, refusal, kNotLoggedIn);
        return false;
    }
    if (!session.transfer) {
        Reply(session, request, refusal, kNoTransferRun);
        return false;
    }
    int refused = ResolveTransferPath(session, request, request.IsCommand("upload") ? kRightUpload : kRightDownload, local);
    if (refused) {
        Reply(session, request, refusal, refused);
        return false;
    }
    return true;
}

void ListDownloadFolder(MainSession& session, CQuarvParse& request, const std::wstring& local) {
    std::vector<FolderEntry> entries;
    if (!ListFolder(local, &entries)) {
        Reply(session, request, L"error", kCannotOpen);
        return;
    }
    // The entries live in the folder's own server path; the client queues them behind the folder
    // and makes the local folder itself.
    std::wstring folder = JoinServerPath(Text(request, "path"), Text(request, "name"));
    for (const FolderEntry& entry : entries) {
        CQuarvParse reply;
        reply.Reset();
        reply.SetCommand("download");
        reply.SetString("option", L"folder");
        reply.SetString("status", L"list");
        reply.SetString("name", entry.name.c_str());
        reply.SetInt64("size", entry.size);
        reply.SetString("type", entry.folder ? L"D" : L"F");
        reply.SetString("path", folder.c_str());
        reply.SetString("spath", request.GetString("spath"));
        reply.SetString("sid", request.GetString("sid"));
        session.Send(reply);
    }
    CQuarvParse end;
    end.Reset();
    end.SetCommand("download");
    end.SetString("option", L"folder");
    end.SetString("status", L"end");
    end.SetString("name", request.GetString("name"));
    end.SetString("path", request.GetString("path"));
    session.Send(end);
}

void OnDownload(MainSession& session, CQuarvParse& request) {
    if (request.Check("status", L"pause") || request.Check("status", L"resume") ||
        request.Check("status", L"cancel")) {
        Steer(session, request);
        return;
    }
    if (!request.Check("status", L"start") && !request.Check("status", L"exist")) return;
    std::wstring local;
    if (!LocalPathOf(session, request, L"error", &local)) return;
    long long size = 0;
    int kind = PathKind(local, &size);
    if (kind == 0) {
        Reply(session, request, L"error", kNotFound);
        return;
    }
    const bool wantFile = request.Check("type", L"F") != FALSE;
    if (wantFile != (kind == 1)) {
        Reply(session, request, L"error", kNotFound);
        return;
    }
    if (!wantFile) {
        ListDownloadFolder(session, request, local);
        return;
    }
    CKernelHandle file(CreateFileW(local.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        Reply(session, request, L"error", kCannotOpen);
        return;
    }
    // A resume goes on from the bytes the client holds. A client that holds all of them, or more
    // than there are, gets the whole file with "ok": the client then writes it from the start.
    long long held = request.GetInt64("size");
    bool resume = (request.Check("status", L"exist") || request.Check("option", L"join")) && held > 0 && held < size;
    QueueFile(session, request, TransferJob::DOWNLOAD, std::move(file), resume ? held : 0, resume ? L"exist" : L"ok", size,
              L"error");
}

void OnUpload(MainSession& session, CQuarvParse& request) {
    // The closing requests ("end", "error", "cancel") need no answer: an "ok", "next" or "exist"
    // would be taken as the answer about the next file. A cancelled upload has ended its file
    // with the end frame all the same: its part stays as it came, for a later "join".
    if (request.Check("status", L"cancel")) {
        CTextConvert where(JoinServerPath(Text(request, "path"), Text(request, "name")).c_str());
        session.state.CountRequest("upload.cancel", where.GetUtf8() ? where.GetUtf8() : "");
        return;
    }
    if (!request.Check("status", L"start") && !request.Check("status", L"exist")) return;
    // The client moves on only after "ok", "next" or "exist": a refused row is skipped ("next").
    std::wstring local;
    if (!LocalPathOf(session, request, L"next", &local)) return;
    long long serverSize = 0;
    int kind = PathKind(local, &serverSize);
    if (!request.Check("type", L"F")) {
        // A folder is made here; the client queues its entries itself.
        bool made = kind == 2 || (kind == 0 && CreateDirectoryW(local.c_str(), nullptr));
        Reply(session, request, L"next", made ? 0 : kCannotOpen);
        return;
    }
    if (kind == 2) {
        Reply(session, request, L"next", kPathRefused);
        return;
    }
    long long clientSize = request.GetInt64("size");
    long long offset = 0;
    if (kind == 1) {
        if (request.Check("option", L"join") && serverSize <= clientSize) {
            offset = serverSize;  // the server's part is taken as the start of the file
        } else if (!request.Check("option", L"over") && !request.Check("option", L"join")) {
            Reply(session, request, L"exist", 0);
            return;
        }
    }
    CKernelHandle file(CreateFileW(local.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   offset > 0 ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        Reply(session, request, L"next", kCannotOpen);
        return;
    }
    QueueFile(session, request, TransferJob::UPLOAD, std::move(file), offset, L"ok", offset, L"next");
}

}

bool HandleTransferRequest(MainSession& session, CQuarvParse& request) {
    if (request.IsCommand("file") && request.IsSubCommand("transfer")) OnTransfer(session, request);
    else if (request.IsCommand("download")) OnDownload(session, request);
    else if (request.IsCommand("upload")) OnUpload(session, request);
    else return false;
    return true;
}

void EndTransfers(MainSession& session) {
    try {
        EndRun(session);
    } catch (...) {
    }
}

}
