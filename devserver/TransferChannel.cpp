// The transfer channel (9902): greeting frame, the client's 4-byte number frame, answer frame.
// A channel introduced with a number granted to a main session, from that session's address,
// then runs the files the session queues: a download sends frames of at most 8000 bytes and a
// frame of length 0 at the end; an upload takes frames until one of length 0. Any other channel
// is only answered (and echoes frames when the test control asks for it).
#include "devserver/ServerState.h"
#include "devserver/Wire.h"
#include <chrono>
#include <cstring>

namespace devserver {

namespace {

const uint32_t kPiece = 8000;
const DWORD kRunBytes = 131 * kPiece;  // file bytes of one send: a little under 1 MiB
// Frames larger than any client buffer are still echoed, so that a client can be shown one.
const uint32_t kEchoLimit = 1 << 20;
const auto kStep = std::chrono::milliseconds(50);

bool SendFrameOn(Connection& connection, const void* data, uint32_t length) {
    std::lock_guard<std::mutex> lock(connection.sendMutex);
    return SendFrame(connection.socket, data, length);
}

bool SendRunOn(Connection& connection, FrameRun& run) {
    std::lock_guard<std::mutex> lock(connection.sendMutex);
    return run.Send(connection.socket);
}

// True when the client has closed the channel (or it failed); bytes waiting are left alone.
bool IsClosedByPeer(SOCKET s) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    timeval none{0, 0};
    if (select(0, &readable, nullptr, nullptr, &none) == 0) return false;
    char byte;
    return recv(s, &byte, 1, MSG_PEEK) <= 0;
}

bool Seek(HANDLE file, long long offset) {
    LARGE_INTEGER at;
    at.QuadPart = offset;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != 0;
}

// The test control's drop: once the bytes of one file reach its limit.
bool DropDue(Server::State& state, long long bytes) {
    long long limit = state.dropChannelAfter;
    return limit > 0 && bytes >= limit;
}

bool ShouldDrop(Server::State& state, Connection& connection, long long bytes) {
    if (!DropDue(state, bytes)) return false;
    state.CountRequest("transfer.dropped", std::to_string(bytes));
    connection.abortive = true;
    return true;
}

// Bytes of the file that the next send may carry: a run of frames, or one frame while frames are
// paced; never past the frame at which the test control drops the channel.
DWORD NextRun(Server::State& state, long long sent) {
    DWORD bytes = state.framePause ? kPiece : kRunBytes;
    long long limit = state.dropChannelAfter;
    if (limit > sent) {
        long long frames = (limit - sent + kPiece - 1) / kPiece;
        if (frames * kPiece < bytes) bytes = static_cast<DWORD>(frames * kPiece);
    }
    return bytes;
}

// Waits while the download is paused (recording how many bytes had gone when it stopped); false
// when the channel must end, and *cancelled when the session cancelled the file.
bool WaitWhilePaused(Server::State& state, Connection& connection, Channel& channel, int sequence, long long sent,
                     bool* cancelled) {
    std::unique_lock<std::mutex> lock(channel.mutex);
    if (channel.paused.count(sequence)) {
        lock.unlock();
        state.CountRequest("transfer.download.paused", std::to_string(sent));
        lock.lock();
    }
    while (channel.paused.count(sequence) && !channel.cancelled.count(sequence) && !connection.closing &&
           !state.stopping) {
        channel.changed.wait_for(lock, kStep);
        // The client sends nothing on a download: a readable channel has been closed.
        lock.unlock();
        bool closed = IsClosedByPeer(connection.socket);
        lock.lock();
        if (closed) return false;
    }
    if (connection.closing || state.stopping) return false;
    *cancelled = channel.cancelled.count(sequence) != 0;
    return true;
}

// Sends the file from the job's offset, a block of the file read and sent as one run of frames
// at a time; false when the channel must end (the client went, the server dropped it, or the file
// could not be read: then no end frame claims it whole).
bool SendFile(Server::State& state, Connection& connection, Channel& channel, const TransferJob& job) {
    if (!Seek(job.file.Get(), job.offset)) return false;
    std::vector<char> block(kRunBytes);
    FrameRun run;
    long long sent = 0;
    for (;;) {
        bool cancelled = false;
        if (!WaitWhilePaused(state, connection, channel, job.sequence, sent, &cancelled)) return false;
        if (cancelled) break;
        const DWORD want = NextRun(state, sent);
        DWORD n = 0;
        if (!ReadFile(job.file.Get(), block.data(), want, &n, nullptr)) return false;
        if (n == 0) break;
        sent += n;
        // A short read is the end of the file: its end frame goes in the same send.
        const bool last = n < want && !DropDue(state, sent);
        run.Cut(block.data(), n, kPiece, last);
        if (!SendRunOn(connection, run)) return false;
        if (ShouldDrop(state, connection, sent)) return false;
        if (last) {
            state.CountRequest("transfer.download.end", std::to_string(job.sequence));
            return true;
        }
        DWORD pause = state.framePause;
        if (pause) Sleep(pause);
    }
    if (!SendFrameOn(connection, nullptr, 0)) return false;
    state.CountRequest("transfer.download.end", std::to_string(job.sequence));
    return true;
}

// Writes the frames into the file from the job's offset until the end frame, gathered into large
// writes; false when the channel ended first (the file then keeps what came, for a later resume).
bool ReceiveFile(Server::State& state, Connection& connection, FrameReader& reader, const TransferJob& job) {
    bool writable = Seek(job.file.Get(), job.offset);
    std::vector<char> held;
    held.reserve(kRunBytes);
    auto flush = [&] {
        DWORD written = 0;
        if (writable && !held.empty() &&
            (!WriteFile(job.file.Get(), held.data(), static_cast<DWORD>(held.size()), &written, nullptr) ||
             written != held.size()))
            writable = false;  // read on to the end frame: the channel stays in step
        held.clear();
    };
    std::vector<char> frame;
    long long received = 0;
    for (;;) {
        if (!reader.Next(frame, kPiece, &connection.closing)) {
            flush();
            state.CountRequest("transfer.upload.cut", std::to_string(job.sequence));
            return false;
        }
        if (frame.empty()) break;
        if (held.size() + frame.size() > kRunBytes) flush();
        held.insert(held.end(), frame.begin(), frame.end());
        received += static_cast<long long>(frame.size());
        if (ShouldDrop(state, connection, received)) {
            flush();
            return false;
        }
    }
    flush();
    state.CountRequest(writable ? "transfer.upload.end" : "transfer.upload.failed", std::to_string(job.sequence));
    return true;
}

void RunJobs(Server::State& state, Connection& connection, Channel& channel) {
    // One reader for the channel's life: what it holds past one file's end belongs to the next.
    FrameReader reader(connection.socket);
    for (;;) {
        TransferJob job;
        {
            std::unique_lock<std::mutex> lock(channel.mutex);
            channel.changed.wait_for(lock, kStep,
                                     [&] { return !channel.jobs.empty() || connection.closing || state.stopping; });
            if (connection.closing || state.stopping) return;
            if (channel.jobs.empty()) {
                lock.unlock();
                if (IsClosedByPeer(connection.socket)) return;
                continue;
            }
            job = std::move(channel.jobs.front());
            channel.jobs.pop_front();
            channel.running = job.sequence;
        }
        bool goOn = job.kind == TransferJob::DOWNLOAD ? SendFile(state, connection, channel, job)
                                                      : ReceiveFile(state, connection, reader, job);
        job.file.Reset();
        {
            std::lock_guard<std::mutex> lock(channel.mutex);
            channel.running = 0;
            channel.paused.erase(job.sequence);
            channel.cancelled.erase(job.sequence);
        }
        if (!goOn) return;
    }
}

void WaitForClose(Connection& connection) {
    char byte;
    while (WaitReadable(connection.socket, &connection.closing)) {
        if (recv(connection.socket, &byte, 1, MSG_PEEK) <= 0) break;
        Sleep(50);
    }
}

}

void ServeTransfer(Server::State& state, Connection& connection) {
    SOCKET s = connection.socket;
    static const char greeting[] = "devserver transfer channel";
    if (!SendFrameOn(connection, greeting, sizeof(greeting) - 1)) return;
    std::vector<char> frame;
    if (!RecvFrame(s, frame, 200, &connection.closing) || frame.size() != 4) return;
    if (state.refuseChannels) return;
    int number = static_cast<int>(ReadLength(frame.data()));
    auto channel = std::make_shared<Channel>();
    channel->connection = &connection;
    channel->number = number;
    // A channel for a live grant, from the address the grant went to, gets the session's files;
    // it is known before the client hears that it may use the channel. One that comes while an
    // older channel of the same run is still open replaces it: the client has given that one up
    // (it drops a channel that is out of step and opens a new one with the run's number).
    bool bound = false, replaced = false;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        auto grant = state.grants.find(number);
        if (grant != state.grants.end() && grant->second == PeerAddress(s)) {
            auto old = state.channels.find(number);
            if (old != state.channels.end()) {
                // Its connection cannot go while its channel is listed here: told to end, it does
                // at its next step.
                old->second->connection->closing = true;
                old->second->changed.notify_all();
                replaced = true;
            }
            state.channels[number] = channel;
            bound = true;
            state.channelArrived.notify_all();
        }
    }
    if (replaced) state.CountRequest("channel.replaced", std::to_string(number));
    state.CountRequest("channel", std::to_string(number));
    static const char answer[] = "ok";
    bool answered = SendFrameOn(connection, answer, sizeof(answer) - 1);
    if (answered && state.transferEcho) {
        while (RecvFrame(s, frame, kEchoLimit, &connection.closing))
            if (!SendFrameOn(connection, frame.data(), static_cast<uint32_t>(frame.size()))) break;
    } else if (answered && bound) {
        RunJobs(state, connection, *channel);
    } else if (answered) {
        WaitForClose(connection);
    }
    {
        std::lock_guard<std::mutex> lock(channel->mutex);
        channel->gone = true;
        channel->jobs.clear();
    }
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = state.channels.find(number);
    if (it != state.channels.end() && it->second == channel) state.channels.erase(it);
}

}
