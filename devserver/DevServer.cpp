#include "devserver/ServerState.h"
#include "common/QuarvParse.h"
#include "devserver/ServerFiles.h"
#include "devserver/Wire.h"
#include "frame/Exception.h"
#include <ws2tcpip.h>

namespace devserver {

namespace {

// Start keeps one static instance, so Winsock starts with the first Start and is cleaned up once,
// at process exit, however many servers come and go.
struct WinsockInit {
    WinsockInit() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockInit() { WSACleanup(); }
};

// The caller owns the returned socket. On failure nothing stays open and INVALID_SOCKET comes
// back.
SOCKET Listen(const std::string& address, int port, std::string* error) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        if (error) *error = "socket: " + std::to_string(WSAGetLastError());
        return INVALID_SOCKET;
    }
    BOOL on = TRUE;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof(on));
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<u_short>(port));
    // inet_addr reads dotted IPv4 text only; a host name is not looked up.
    sa.sin_addr.s_addr = inet_addr(address.c_str());
    if (bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || listen(s, SOMAXCONN) != 0) {
        // The error code is read before closesocket, which may overwrite it.
        if (error) *error = "bind " + address + ":" + std::to_string(port) + ": " + std::to_string(WSAGetLastError());
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

// One of these runs for each listener and ends only after its socket is closed by StopListeners.
void Accept(Server::State* state, Listener* listener) {
    const int port = listener->port;
    for (;;) {
        SOCKET s = accept(listener->socket, nullptr, nullptr);
        if (s == INVALID_SOCKET) {
            // Both flags are set before the socket is closed, so a failed accept can be told from
            // a deliberate close.
            if (state->stopping || listener->closed) return;  // the listener was closed
            // A client that reset before it was taken: the port keeps serving the others.
            Sleep(1);
            continue;
        }
        // Small replies go out at once instead of waiting to be merged with later ones.
        BOOL on = TRUE;
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof(on));
        // Held until the connection is in the list. Nobody can see it half built, and its thread
        // can be stored before anyone tries to join it.
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->stopping) {
            closesocket(s);
            return;
        }
        // Reap the connections that have ended.
        auto& list = state->connections;
        // Ended connections stay in the list until the next accept or Stop. Joining under the
        // mutex cannot deadlock, because a thread sets done after its last use of that mutex.
        for (auto it = list.begin(); it != list.end();) {
            if ((*it)->done) {
                (*it)->thread.join();
                // An abortive connection has closed its socket itself and left INVALID_SOCKET
                // here.
                if ((*it)->socket != INVALID_SOCKET) closesocket((*it)->socket);
                it = list.erase(it);
            } else {
                ++it;
            }
        }
        // Counts up only; connections that have ended stay counted.
        ++state->accepted[port];
        auto c = std::make_unique<Connection>();
        c->socket = s;
        c->port = port;
        // Decided before the thread starts, so ServeMain sees the flag from its first step.
        if (port == state->options.mainPort && state->stallMain) {
            c->stalled = true;
            int small = 4096;
            setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&small), sizeof(small));
        }
        Server::State* st = state;
        // The object stays at this address when the unique_ptr moves into the list, and it is
        // destroyed only after its thread is joined.
        Connection* conn = c.get();
        c->thread = std::thread([st, s, port, conn] {
            // An exception that left the thread function would end the whole process, so it is
            // reported here and only this connection ends.
            try {
                if (port == st->options.mainPort) ServeMain(*st, *conn);
                else if (port == st->options.updatePort) ServeUpdate(*st, *conn);
                else if (port == st->options.webPort) ServeWeb(*st, *conn);
                else ServeTransfer(*st, *conn);
            } catch (...) {
                frame::ReportCurrentException(L"A stand-in connection");
            }
            if (conn->abortive) {
                // A reset reaches the client at once, also while it is still sending.
                LINGER linger{1, 0};
                setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&linger), sizeof(linger));
                {
                    // Same lock order as SendRaw. The handle is cleared before it is closed, so
                    // that no other thread uses a number the system may already have given to a
                    // new socket.
                    std::lock_guard<std::mutex> lock(st->mutex);
                    std::lock_guard<std::mutex> send(conn->sendMutex);
                    conn->socket = INVALID_SOCKET;
                }
                closesocket(s);
            } else {
                // Only shut down here; the handle stays open until the reaping loop or Stop has
                // joined the thread.
                shutdown(s, SD_BOTH);
            }
            // Must stay the last step, since the reaping loop joins as soon as it sees it.
            conn->done = true;
        });
        state->connections.push_back(std::move(c));
    }
}

// Binds the port and starts accepting on it; false (with the reason) when it cannot be bound.
bool StartListener(Server::State* state, int port, std::string* error) {
    SOCKET s = Listen(state->options.address, port, error);
    if (s == INVALID_SOCKET) return false;
    auto listener = std::make_unique<Listener>();
    listener->socket = s;
    listener->port = port;
    // The thread keeps a bare pointer to the listener, which StopListeners frees only after
    // joining.
    listener->thread = std::thread(&Accept, state, listener.get());
    std::lock_guard<std::mutex> lock(state->listenerMutex);
    state->listeners.push_back(std::move(listener));
    return true;
}

// Closes the listeners of the port (every port for 0) and joins their threads.
void StopListeners(Server::State* state, int port) {
    std::vector<std::unique_ptr<Listener>> stopped;
    {
        std::lock_guard<std::mutex> lock(state->listenerMutex);
        auto& list = state->listeners;
        for (auto it = list.begin(); it != list.end();) {
            if (port == 0 || (*it)->port == port) {
                (*it)->closed = true;
                // Closing the socket makes the blocked accept return.
                closesocket((*it)->socket);
                stopped.push_back(std::move(*it));
                it = list.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Joined after the lock is released; the listeners are freed when this vector goes out of
    // scope.
    for (auto& l : stopped) l->thread.join();
}

}

// Takes the state mutex, which is not recursive, so the caller must not hold it.
void Server::State::CountRequest(const std::string& command, const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    ++requests[command];
    lastRequests[command] = line;
}

bool SendRecord(Server::State& state, Connection& connection, CQuarvParse& record) {
    record.Build();
    const char* text = record.GetText();
    size_t length = static_cast<size_t>(record.GetLength());
    // Held over the pause as well, so no other record can slip between the two halves.
    std::lock_guard<std::mutex> lock(connection.sendMutex);
    DWORD delay = state.splitDelay;
    if (delay == 0 || length < 2) return SendAll(connection.socket, text, length);
    // An odd byte goes to the second half: 11 bytes leave as 5 and then 6.
    size_t half = length / 2;
    if (!SendAll(connection.socket, text, half)) return false;
    Sleep(delay);
    return SendAll(connection.socket, text + half, length - half);
}

Server::Server() {}

Server::~Server() { Stop(); }

bool Server::Start(const Options& options, std::string* error) {
    static WinsockInit winsock;
    // A second Start is a restart: the running server is stopped and its state, test settings
    // included, is dropped.
    Stop();
    if (options.dataFolder.empty()) {
        // An empty folder name would put the data files in the root of the drive.
        if (error) *error = "no data folder";
        return false;
    }
    m_state = std::make_unique<State>();
    m_state->options = options;
    // Opened before any port listens, so no connection meets an unloaded store.
    if (!m_state->store.Open(options.dataFolder, options.seedFile, error)) {
        m_state.reset();
        return false;
    }
    // The web server's files: the updater and the setup packages, of the release and of the test.
    for (const wchar_t* folder : {L"\\web", L"\\web\\lumbrel", L"\\web\\test"})
        CreateDirectoryW((options.dataFolder + folder).c_str(), nullptr);
    for (int port : {options.mainPort, options.transferPort, options.updatePort, options.webPort}) {
        if (port == 0) continue;
        // When one port fails, Stop also closes the ports opened before it; the reason is already
        // in error.
        if (!StartListener(m_state.get(), port, error)) {
            Stop();
            return false;
        }
    }
    return true;
}

void Server::Stop() {
    if (!m_state) return;
    // Set before the listeners close, so their accept loops leave. Once those are joined, no
    // connection can be added to the list.
    m_state->stopping = true;
    StopListeners(m_state.get(), 0);
    std::vector<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // Taken out of the state so that the joins below run without the mutex, which the ending
        // threads may still need.
        connections.swap(m_state->connections);
        for (auto& c : connections) {
            c->closing = true;
            // Wakes a thread that is blocked in a receive or send on this socket.
            shutdown(c->socket, SD_BOTH);
        }
        // Threads waiting on this condition are not woken by a socket shutdown.
        m_state->channelArrived.notify_all();
    }
    for (auto& c : connections) {
        if (c->thread.joinable()) c->thread.join();
        // Closed only after the join, while no thread can still be using the handle.
        if (c->socket != INVALID_SOCKET) closesocket(c->socket);
    }
    m_state.reset();
}

// Looks the name up without creating an entry; an unknown command, or a stopped server, counts 0.
int Server::RequestCount(const char* command) const {
    if (!m_state) return 0;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    auto it = m_state->requests.find(command);
    return it == m_state->requests.end() ? 0 : it->second;
}

std::string Server::LastRequest(const char* command) const {
    if (!m_state) return std::string();
    std::lock_guard<std::mutex> lock(m_state->mutex);
    auto it = m_state->lastRequests.find(command);
    return it == m_state->lastRequests.end() ? std::string() : it->second;
}

int Server::ConnectionCount(int port) const {
    if (!m_state) return 0;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    auto it = m_state->accepted.find(port);
    return it == m_state->accepted.end() ? 0 : it->second;
}

void Server::SendRaw(int port, const std::string& bytes) {
    if (!m_state) return;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    for (auto& c : m_state->connections) {
        if (c->port != port || c->done) continue;
        // Keeps the raw bytes from landing inside a record that SendRecord is writing.
        std::lock_guard<std::mutex> send(c->sendMutex);
        SendAll(c->socket, bytes.data(), bytes.size());
    }
}

// Like the other test controls, does nothing before Start, and its setting is lost with the state
// on Stop.
void Server::SetStallMain(bool stall) {
    if (m_state) m_state->stallMain = stall;
}

void Server::SetSplitReplies(DWORD milliseconds) {
    if (m_state) m_state->splitDelay = milliseconds;
}

void Server::SetTransferEcho(bool echo) {
    if (m_state) m_state->transferEcho = echo;
}

void Server::SetDropChannelAfter(long long bytes) {
    if (m_state) m_state->dropChannelAfter = bytes;
}

void Server::SetFramePause(DWORD milliseconds) {
    if (m_state) m_state->framePause = milliseconds;
}

void Server::SetRefuseChannels(bool refuse) {
    if (m_state) m_state->refuseChannels = refuse;
}

void Server::DropTransferChannels() {
    if (!m_state) return;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    for (auto& c : m_state->connections)
        if (c->port == m_state->options.transferPort && !c->done) {
            // Set before the shutdown, so the thread it wakes ends with a reset and not an orderly
            // close.
            c->abortive = true;
            c->closing = true;
            shutdown(c->socket, SD_BOTH);
        }
}

void Server::DropMainConnections() {
    if (!m_state) return;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    for (auto& c : m_state->connections)
        if (c->port == m_state->options.mainPort) {
            // Without abortive, these end in an orderly shutdown.
            c->closing = true;
            shutdown(c->socket, SD_BOTH);
        }
}

void Server::SetUpdateReply(UpdateKind kind, const UpdateReply& reply) {
    if (!m_state) return;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->updateReplies[static_cast<int>(kind)] = reply;
    // The count starts afresh, so a limit in "times" applies to the new reply in full.
    m_state->updateStarts[static_cast<int>(kind)] = 0;
}

void Server::SetRefuseUpdate(bool refuse) {
    if (!m_state) return;
    bool listening = false;
    {
        // Released before the calls below, which take this mutex themselves.
        std::lock_guard<std::mutex> lock(m_state->listenerMutex);
        for (auto& l : m_state->listeners) listening = listening || l->port == m_state->options.updatePort;
    }
    // Only the listener goes; update connections already accepted carry on. Repeating the same
    // setting changes nothing.
    if (refuse && listening) StopListeners(m_state.get(), m_state->options.updatePort);
    else if (!refuse && !listening) StartListener(m_state.get(), m_state->options.updatePort, nullptr);
}

void Server::SetWebFault(const WebFault& fault) {
    if (!m_state) return;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->webFault = fault;
}

std::wstring Server::WebFile(const std::string& type, const std::string& dir) const {
    return m_state ? WebFilePath(*m_state, type, dir) : std::wstring();
}

bool Server::GenerateFolder(const std::wstring& domain, const std::wstring& user, const std::wstring& name, int count) {
    if (!m_state || !m_state->store.FindUser(domain, user)) return false;
    std::wstring folder;
    if (!MapServerPath(m_state->store.UserFolder(domain, user), L"/", name, &folder)) return false;
    // The result is not checked, so a folder that is already there is filled again.
    CreateDirectoryW(folder.c_str(), nullptr);
    for (int i = 0; i < count; ++i) {
        wchar_t entry[40];
        // Every hundredth entry is a folder: a count of 250 gives folders 99 and 199 and 248
        // files.
        if (i % 100 == 99) {
            swprintf(entry, 40, L"\\folder %05d", i);
            if (!CreateDirectoryW((folder + entry).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
            continue;
        }
        swprintf(entry, 40, L"\\file %05d.dat", i);
        // Case-sensitive names: Wine then looks the new name up without reading the whole folder.
        HANDLE file = CreateFileW((folder + entry).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_POSIX_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        // Sizes differ so that size columns and sorts have something to show.
        char bytes[64] = {};
        DWORD written = 0;
        // Sizes run from 0 to 63 bytes and repeat: entry 70 gets 6.
        WriteFile(file, bytes, static_cast<DWORD>(i % 64), &written, nullptr);
        CloseHandle(file);
    }
    return true;
}

std::wstring Server::UserFolder(const std::wstring& domain, const std::wstring& user) const {
    return m_state ? m_state->store.UserFolder(domain, user) : std::wstring();
}

std::wstring Server::DeptFolder(const std::wstring& domain, const std::wstring& code) const {
    return m_state ? m_state->store.DeptFolder(domain, code) : std::wstring();
}

std::wstring Server::AdminFolder(const std::wstring& domain) const {
    return m_state ? m_state->store.AdminFolder(domain) : std::wstring();
}

}
