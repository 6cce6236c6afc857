#pragma once
// The local stand-in for the service's main (9901), transfer (9902) and update (9908) servers.
// Test and demo infrastructure: it answers what the client sends, over a data folder.
#include <winsock2.h>
#include <windows.h>
#include <memory>
#include <string>

namespace devserver {

struct Options {
    std::string address = "127.0.0.1";  // loopback address to bind; tests use one of their own
    std::wstring dataFolder;             // domain, users and files; created and seeded when empty
    std::wstring seedFile;               // record lines to seed a new data folder from; empty: the built-in demo seed
    int mainPort = 9901;
    int transferPort = 9902;
    int updatePort = 9908;
    std::string version = "1.0.0.1";     // the server's version in its greeting
};

class Server {
public:
    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the three ports and starts serving on threads; false (with the reason) when a port cannot be bound.
    bool Start(const Options& options, std::string* error = nullptr);
    // Closes every connection and joins every thread.
    void Stop();

    // Counts of requests handled, by command word ("noop", "login", ...), for tests.
    int RequestCount(const char* command) const;
    // Drops every open connection on the main port (a server that goes away).
    void DropMainConnections();

    struct State;
private:
    std::unique_ptr<State> m_state;
};

}
