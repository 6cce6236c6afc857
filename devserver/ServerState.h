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
    std::map<int, Channel> channels;  // by transfer number
    std::condition_variable channelArrived;
    int nextTransfer = 1000;
    std::atomic<bool> stopping{false};

    void CountRequest(const std::string& command);
};

// The per-connection loops; each returns when the peer closes or the server stops.
void ServeMain(Server::State& state, SOCKET s);
void ServeUpdate(Server::State& state, SOCKET s);
void ServeTransfer(Server::State& state, SOCKET s);

// Builds and sends a record on a connection.
bool SendRecord(SOCKET s, CQuarvParse& record);

}
