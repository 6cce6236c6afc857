#pragma once
// Fixtures of the stand-in server tests: a devserver in-process on a loopback address of the
// test's own, and blocking clients that speak its lines with CQuarvParse.
#include "devserver/DevServer.h"
#include "tests/support/TestSupport.h"
#include "common/QuarvParse.h"
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dstest {

struct Winsock {
    Winsock() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~Winsock() { WSACleanup(); }
};

// A devserver of the test's own, with its data in a scratch folder.
struct Stand {
    Winsock winsock;
    qvtest::ScratchFolder folder;
    devserver::Server server;
    devserver::Options options;

    Stand() {
        options.address = qvtest::TestAddress();
        options.dataFolder = folder.File(L"data");
        std::string error;
        REQUIRE_MESSAGE(server.Start(options, &error), error);
    }
};

using Record = std::unique_ptr<CQuarvParse>;

// A blocking client with a receive time-out, so that a missing reply fails the test.
class Client {
public:
    Client(const std::string& address, int port, DWORD timeout = 5000) {
        m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<u_short>(port));
        sa.sin_addr.s_addr = inet_addr(address.c_str());
        connected = connect(m_socket, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) == 0;
    }
    ~Client() { closesocket(m_socket); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    SOCKET Handle() const { return m_socket; }

    bool SendBytes(const std::string& bytes) {
        return send(m_socket, bytes.data(), static_cast<int>(bytes.size()), 0) == static_cast<int>(bytes.size());
    }
    bool SendRecord(CQuarvParse& record) {
        record.Build();
        return SendBytes(std::string(record.GetText(), static_cast<size_t>(record.GetLength())));
    }
    // The next line without its line feed; false on close or time-out.
    bool ReadLine(std::string& line) {
        for (;;) {
            size_t lf = m_pending.find('\n');
            if (lf != std::string::npos) {
                line = m_pending.substr(0, lf);
                m_pending.erase(0, lf + 1);
                return true;
            }
            char chunk[4096];
            int n = recv(m_socket, chunk, sizeof(chunk), 0);
            if (n <= 0) return false;
            m_pending.append(chunk, static_cast<size_t>(n));
        }
    }
    bool ReadRecord(CQuarvParse& record) {
        std::string line;
        if (!ReadLine(line)) return false;
        record.Reset();
        return record.Parse(line.c_str(), static_cast<int>(line.size())) == PARSE_OK;
    }
    // The next record, or null on close or time-out.
    Record Next() {
        Record r(new CQuarvParse);
        return ReadRecord(*r) ? std::move(r) : nullptr;
    }
    bool ReadExact(void* data, size_t length) {
        char* p = static_cast<char*>(data);
        while (length > 0) {
            int n = recv(m_socket, p, static_cast<int>(length), 0);
            if (n <= 0) return false;
            p += n;
            length -= static_cast<size_t>(n);
        }
        return true;
    }
    bool SendFrame(const std::string& payload) {
        uint32_t n = static_cast<uint32_t>(payload.size());
        std::string bytes{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                          static_cast<char>(n >> 24)};
        return SendBytes(bytes + payload);
    }
    bool ReadFrame(std::string& payload) {
        unsigned char header[4];
        if (!ReadExact(header, 4)) return false;
        uint32_t n = header[0] | (header[1] << 8) | (header[2] << 16) | (static_cast<uint32_t>(header[3]) << 24);
        payload.assign(n, '\0');
        return n == 0 || ReadExact(&payload[0], n);
    }
    // Everything until the server closes the connection (or the time-out).
    std::string ReadToClose() {
        std::string all = m_pending;
        m_pending.clear();
        char chunk[4096];
        for (int n; (n = recv(m_socket, chunk, sizeof(chunk), 0)) > 0;) all.append(chunk, static_cast<size_t>(n));
        return all;
    }
    // True when the server has closed the connection (a read gives 0 bytes).
    bool IsClosedByPeer() {
        char byte;
        return m_pending.empty() && recv(m_socket, &byte, 1, 0) == 0;
    }

    bool connected = false;

private:
    SOCKET m_socket = INVALID_SOCKET;
    std::string m_pending;
};

inline std::string Text(const CQuarvParse& record, const char* key) { return qvtest::Narrow(record.GetString(key)); }
inline std::string Status(const CQuarvParse& record) { return Text(record, "status"); }

// A request record with text keys, in order.
inline void Fill(CQuarvParse& r, const char* command, const char* sub,
                 std::initializer_list<std::pair<const char*, const wchar_t*>> keys) {
    r.SetCommand(command);
    r.SetSubCommand(sub);
    for (auto& k : keys) r.SetString(k.first, k.second);
}

// A main connection, greeted and (unless the id is empty) logged in as the user the way the
// transfer program logs in (no lists follow).
class Session : public Client {
public:
    Session(const Stand& stand, const wchar_t* id, const wchar_t* pw, const wchar_t* domain = L"demo")
        : Client(stand.options.address, 9901) {
        REQUIRE(connected);
        CQuarvParse greeting;
        REQUIRE(ReadRecord(greeting));
        if (!id || !*id) return;
        CQuarvParse login;
        Fill(login, "login", "none", {{"id", id}, {"domain", domain}});
        login.SetScrambled("pw", pw, id);
        login.SetFlag(2);
        Record reply = Ask(login);
        REQUIRE(reply);
        REQUIRE_MESSAGE(Status(*reply) == "ok", qvtest::Narrow(id) << " logs in");
    }

    // Sends the request and reads one reply.
    Record Ask(CQuarvParse& request) {
        REQUIRE(SendRecord(request));
        return Next();
    }
    // Sends the request and reads the replies up to the first whose status is "end" or "error"
    // (that one included).
    std::vector<Record> AskAll(CQuarvParse& request) {
        REQUIRE(SendRecord(request));
        return UntilEnd();
    }
    std::vector<Record> UntilEnd() {
        std::vector<Record> replies;
        for (;;) {
            Record r = Next();
            REQUIRE_MESSAGE(r, "a reply after " << replies.size());
            std::string status = Status(*r);
            replies.push_back(std::move(r));
            if (status == "end" || status == "error") return replies;
        }
    }
    // Sends the request, then a keep-alive, and reads every reply before the keep-alive's: for
    // requests that have no closing record.
    std::vector<Record> AskUntilQuiet(CQuarvParse& request) {
        REQUIRE(SendRecord(request));
        CQuarvParse noop;
        noop.SetCommand("noop");
        noop.SetInt("count", 424242);
        REQUIRE(SendRecord(noop));
        std::vector<Record> replies;
        for (;;) {
            Record r = Next();
            REQUIRE_MESSAGE(r, "a reply after " << replies.size());
            if (r->IsCommand("noop") && r->GetInt("count") == 424242) return replies;
            replies.push_back(std::move(r));
        }
    }
};

// The first reply whose key has the value; null when none.
inline const CQuarvParse* Find(const std::vector<Record>& replies, const char* key, const std::string& value) {
    for (auto& r : replies)
        if (Text(*r, key) == value) return r.get();
    return nullptr;
}

// Checks the record's text keys against the values, each in its own check.
inline void CheckKeys(const CQuarvParse& record, std::initializer_list<std::pair<const char*, const char*>> keys) {
    for (auto& key : keys) {
        INFO("key " << key.first);
        CHECK(Text(record, key.first) == key.second);
    }
}

inline bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        Sleep(10);
    }
    return done();
}

inline std::string Utf8(const std::wstring& text) { return qvtest::Narrow(text.c_str()); }

inline bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline bool WriteText(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                                written == bytes.size());
    CloseHandle(file);
    return ok;
}

}  // namespace dstest
