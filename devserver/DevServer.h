#pragma once
// The local stand-in for the service's main (9901), transfer (9902), update (9908) and web
// (HTTP, 80) servers. Test and demo infrastructure: it answers what the client sends, over a
// data folder.
#include <winsock2.h>
#include <windows.h>
#include <memory>
#include <optional>
#include <string>

namespace devserver {

struct Options {
    std::string address = "127.0.0.1";  // loopback address to bind; tests use one of their own
    std::wstring dataFolder;             // required: domain, users and files; seeded when it holds no data yet
    std::wstring seedFile;               // record lines to seed a new data folder from; empty: the built-in demo seed
    int mainPort = 9901;
    int transferPort = 9902;
    int updatePort = 9908;
    int webPort = 80;                    // 0: no web server
    std::string version = "1.0.0.1";     // the server's version in its greeting
    std::string updateVersion = "1.0.0.2";  // the version a "start" of the update server names
};

// The kinds of question the update server answers.
enum class UpdateKind {
    Login,    // "connect"/"update": the login and sign-up views ask for the main server
    Program,  // "connect"/"check" of the start dialog and the web control: the updater
    Package,  // "connect"/"check" with "type" "A" from the updater: the setup package
};

enum class UpdateAnswer {
    No,      // "no": nothing to install
    Start,   // "start": install the file the web server serves for the question
    Silent,  // greets, then never answers
    Close,   // greets, reads the question, closes without an answer
};

struct UpdateReply {
    UpdateAnswer answer = UpdateAnswer::No;
    int times = 0;  // with Start: only the first this many questions are answered "start", then
                    // "no"; 0: every one
    std::optional<std::string> address;  // "address": none means the server's own address
    std::wstring message;                // "message" (the client's ad.URL)
    int num = 0;                         // "num"
    // With Start: "size" and "digest" as given instead of those of the served file (an
    // announcement that the download does not match).
    std::optional<long long> size;
    std::optional<std::string> digest;
};

// Faults of the web server's answers.
struct WebFault {
    int status = 0;           // an HTTP status other than 200 for every request; 0: none
    size_t chunk = 0;         // the body goes in pieces of this many bytes; 0: whole
    DWORD pause = 0;          // milliseconds between the pieces
    long long cutAfter = -1;  // the connection closes after this many bytes of the body; -1: never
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
    // server's count as "update:command.sub", the web server's as "web:" and the request target.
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

    // How the update server answers a kind of question from now on.
    void SetUpdateReply(UpdateKind kind, const UpdateReply& reply);
    // While set, the update port is closed: connections to it are refused.
    void SetRefuseUpdate(bool refuse);
    // How the web server answers from now on.
    void SetWebFault(const WebFault& fault);
    // The data-folder file that the web server serves for the query's type and dir ("update",
    // "x64" or "x32"; "lumbrel" or "test"), and whose size and digest a "start" names; empty for
    // any other pair.
    std::wstring WebFile(const std::string& type, const std::string& dir) const;
    // A folder of count entries (a hundredth of them folders) in the user's own folder, for
    // listing benchmarks; false when it cannot be made.
    bool GenerateFolder(const std::wstring& domain, const std::wstring& user, const std::wstring& name, int count);
    // The local folders of a user's own area, of a department and of the administrator area.
    std::wstring UserFolder(const std::wstring& domain, const std::wstring& user) const;
    std::wstring DeptFolder(const std::wstring& domain, const std::wstring& code) const;
    std::wstring AdminFolder(const std::wstring& domain) const;

    struct State;
private:
    std::unique_ptr<State> m_state;
};

}
