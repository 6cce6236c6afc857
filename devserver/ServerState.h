#pragma once
// What the stand-in's threads share: options, data, open connections and transfer channels.
#include "devserver/DevServer.h"
#include "devserver/Store.h"
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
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
    bool stalled = false;    // accepted while the main port stalls
    std::mutex sendMutex;    // one writer at a time: the session and the test controls
};

// A transfer channel, once the client has introduced it with its number.
struct Channel {
    SOCKET socket = INVALID_SOCKET;
    int number = 0;
};

struct Server::State {
    Options options;
    Store store;
    std::vector<SOCKET> listeners;
    std::vector<std::thread> acceptors;
    std::mutex mutex;  // guards everything below
    std::vector<std::unique_ptr<Connection>> connections;
    std::map<std::string, int> requests;
    std::map<std::string, std::string> lastRequests;
    std::map<int, int> accepted;  // by port
    std::map<int, Channel> channels;  // by transfer number
    std::condition_variable channelArrived;
    int nextTransfer = 1000;
    std::atomic<bool> stopping{false};
    std::atomic<bool> stallMain{false};
    std::atomic<unsigned long> splitDelay{0};
    std::atomic<bool> transferEcho{false};

    void CountRequest(const std::string& command, const std::string& line);
};

// The per-connection loops; each returns when the peer closes or the server stops.
void ServeMain(Server::State& state, Connection& connection);
void ServeUpdate(Server::State& state, Connection& connection);
void ServeTransfer(Server::State& state, Connection& connection);

// Builds and sends a record on a connection (in two halves when the test controls ask so).
bool SendRecord(Server::State& state, Connection& connection, CQuarvParse& record);

}
