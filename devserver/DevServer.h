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
    std::wstring dataFolder;             // required: domain, users and files; seeded when it holds no data yet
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

    // Counts of requests handled, by command word ("noop", "login", ...), for tests; the update
    // server's count as "update:command.sub".
    int RequestCount(const char* command) const;
    // The last request line (without its line feed) counted under that name; "" when none.
    std::string LastRequest(const char* command) const;
    // Connections accepted so far on a port.
    int ConnectionCount(int port) const;
    // Drops every open connection on the main port (a server that goes away).
    void DropMainConnections();

    // Test controls.
    // Sends the bytes as they are to every open connection on the port.
    void SendRaw(int port, const std::string& bytes);
    // Main connections accepted while this is set greet and then read nothing (with a small
    // receive buffer), so that a client's sends stall; clearing it lets them read again.
    void SetStallMain(bool stall);
    // Every reply line goes out in two halves with this pause between them; 0 sends it whole.
    void SetSplitReplies(DWORD milliseconds);
    // Once introduced, the transfer channel sends back every frame it receives.
    void SetTransferEcho(bool echo);
    // A transfer channel closes once this many bytes of one file went or came on it; 0: never.
    void SetDropChannelAfter(long long bytes);
    // A download pauses this long after each frame it sends; 0: none.
    void SetFramePause(DWORD milliseconds);
    // Transfer channels are closed right after the client's number frame, without an answer.
    void SetRefuseChannels(bool refuse);
    // Closes every open transfer channel (a server that drops its channels).
    void DropTransferChannels();

    struct State;
private:
    std::unique_ptr<State> m_state;
};

}
