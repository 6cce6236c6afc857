#pragma once
// What the stand-in's threads share: options, data, open connections and transfer channels.
#include "devserver/DevServer.h"
#include "devserver/Store.h"
#include "frame/UniqueHandle.h"
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class CQuarvParse;

namespace devserver {

struct Connection {
    SOCKET socket = INVALID_SOCKET;
    int port = 0;
    std::thread thread;
    std::atomic<bool> done{false};
    std::atomic<bool> closing{false};  // the server drops it: its reads give up
    std::atomic<bool> abortive{false}; // it ends with a reset, not an orderly close
    bool stalled = false;    // accepted while the main port stalls
    std::mutex sendMutex;    // one writer at a time: the session and the test controls
};

// One file to move on a transfer channel, queued by the main session that granted it. Move-only:
// the job is the one owner of its file, which closes with it.
struct TransferJob {
    enum Kind { DOWNLOAD, UPLOAD };
    Kind kind = DOWNLOAD;
    int sequence = 0;      // the "num" of the reply that started it
    CKernelHandle file;    // read for a download, written for an upload
    long long offset = 0;  // where the bytes start in the file
};

// A transfer channel that a client introduced with a number granted to its main session. The
// channel's thread alone reads and writes its socket; the session queues jobs and steers them.
struct Channel {
    Connection* connection = nullptr;
    int number = 0;
    std::mutex mutex;  // guards everything below
    std::condition_variable changed;
    bool gone = false;  // the channel's thread has ended: no job will run any more
    std::deque<TransferJob> jobs;
    int running = 0;    // the sequence in hand, 0 when none
    std::set<int> paused;
    std::set<int> cancelled;
};

// A bound port and the thread that accepts its connections.
struct Listener {
    SOCKET socket = INVALID_SOCKET;
    int port = 0;
    std::thread thread;
    std::atomic<bool> closed{false};  // its socket was closed on purpose: the thread ends
};

struct Server::State {
    Options options;
    Store store;
    std::mutex listenerMutex;  // guards listeners
    std::vector<std::unique_ptr<Listener>> listeners;
    std::mutex mutex;  // guards everything below
    std::vector<std::unique_ptr<Connection>> connections;
    std::map<std::string, int> requests;
    std::map<std::string, std::string> lastRequests;
    std::map<int, int> accepted;  // by port
    std::map<int, std::shared_ptr<Channel>> channels;  // introduced channels, by transfer number
    std::map<int, unsigned long> grants;  // transfer numbers granted, with the client's address
    std::condition_variable channelArrived;
    int nextSequence = 1;
    std::atomic<bool> stopping{false};
    std::atomic<bool> stallMain{false};
    std::atomic<unsigned long> splitDelay{0};
    std::atomic<bool> transferEcho{false};
    std::atomic<long long> dropChannelAfter{0};
    std::atomic<unsigned long> framePause{0};
    std::atomic<bool> refuseChannels{false};
    UpdateReply updateReplies[3];  // by UpdateKind
    int updateStarts[3] = {};      // "start" answers given, by UpdateKind
    WebFault webFault;

    void CountRequest(const std::string& command, const std::string& line);
};

// The per-connection loops; each returns when the peer closes or the server stops.
void ServeMain(Server::State& state, Connection& connection);
void ServeUpdate(Server::State& state, Connection& connection);
void ServeTransfer(Server::State& state, Connection& connection);
void ServeWeb(Server::State& state, Connection& connection);

// The data-folder file of the web server for a query's type and dir; empty for an unknown pair.
std::wstring WebFilePath(const Server::State& state, const std::string& type, const std::string& dir);
// The size and SHA-256 (lower-case hex) of a file; false when it cannot be read.
bool FileDigest(const std::wstring& path, long long* size, std::string* digest);

// Builds and sends a record on a connection (in two halves when the test controls ask so).
bool SendRecord(Server::State& state, Connection& connection, CQuarvParse& record);

}
