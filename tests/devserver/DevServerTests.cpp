// The stand-in servers, run in-process on a loopback address of the test's own and spoken to
// with plain Winsock.
#include "devserver/DevServer.h"
#include "tests/support/TestSockets.h"
#include "tests/support/TestSupport.h"
#include "common/QuarvParse.h"
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <string>
#include <vector>

namespace {

// A devserver of the test's own, with its data in a scratch folder.
struct Stand {
    qvtest::WinsockScope winsock;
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

// A blocking client with a receive time-out, so that a missing reply fails the test.
class Client {
public:
    Client(const std::string& address, int port) : m_socket(qvtest::ConnectBlocking(address, port, 5000)) {
        connected = m_socket != INVALID_SOCKET;
    }
    ~Client() {
        if (connected) closesocket(m_socket);
    }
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

std::string Text(const CQuarvParse& record, const char* key) { return qvtest::Narrow(record.GetString(key)); }

bool WaitFor(const std::function<bool()>& done) { return qvtest::PumpUntil(done, 5000); }

}

TEST_CASE("The main server greets then answers login, noop and logout") {
    Stand stand;
    Client client(stand.options.address, 9901);
    REQUIRE(client.connected);
    CQuarvParse reply;
    REQUIRE(client.ReadRecord(reply));
    CHECK(reply.IsCommand("connect"));
    CHECK(Text(reply, "status") == "ok");
    CHECK(Text(reply, "os") == "linux");
    CHECK(Text(reply, "version") == "1.0.0.1");

    struct Row { const wchar_t* id; const wchar_t* pw; const char* status; const char* name; };
    const Row rows[] = {
        {L"kim", L"wrong", "error", ""},
        {L"nobody", L"kim1234", "error", ""},
        {L"kim", L"kim1234", "ok", "Kim Minsu"},
    };
    for (const Row& row : rows) {
        CQuarvParse login;
        login.SetCommand("login");
        login.SetString("id", row.id);
        login.SetScrambled("pw", row.pw, row.id);
        login.SetString("domain", L"demo");
        login.SetFlag(1);
        REQUIRE(client.SendRecord(login));
        REQUIRE(client.ReadRecord(reply));
        INFO("id " << qvtest::Narrow(row.id) << " pw " << qvtest::Narrow(row.pw));
        CHECK(reply.IsCommand("login"));
        CHECK(Text(reply, "status") == row.status);
        CHECK(Text(reply, "name") == row.name);
        if (std::string(row.status) == "error") CHECK(reply.GetInt("num") == 1101);
    }
    CHECK(reply.GetInt("trafficupload") == 0);
    CHECK(Text(reply, "domainname") == "Demo Company");

    // "noop" is answered in kind.
    CQuarvParse noop;
    noop.SetCommand("noop");
    noop.SetInt("count", 77);
    REQUIRE(client.SendRecord(noop));
    REQUIRE(client.ReadRecord(reply));
    CHECK(reply.IsCommand("noop"));
    CHECK(Text(reply, "status") == "ok");
    CHECK(reply.GetInt("count") == 77);
    CQuarvParse logout;
    logout.SetCommand("logout");
    logout.SetString("id", L"kim");
    REQUIRE(client.SendRecord(logout));
    REQUIRE(client.ReadRecord(reply));
    CHECK(reply.IsCommand("logout"));
    CHECK(Text(reply, "status") == "ok");

    CHECK(stand.server.RequestCount("login") == 3);
    CHECK(stand.server.RequestCount("noop") == 1);
    CHECK(stand.server.LastRequest("noop").find("count=77") != std::string::npos);
    CHECK(stand.server.LastRequest("missing").empty());

    // "connect" with status "end" ends the session.
    CQuarvParse end;
    end.SetCommand("connect");
    end.SetString("status", L"end");
    REQUIRE(client.SendRecord(end));
    CHECK(client.IsClosedByPeer());
    CHECK(stand.server.ConnectionCount(9901) == 1);
}

TEST_CASE("The update server greets and names its own address as the main server") {
    Stand stand;
    Client client(stand.options.address, 9908);
    REQUIRE(client.connected);
    CQuarvParse reply;
    REQUIRE(client.ReadRecord(reply));
    CHECK(reply.IsCommand("connect"));
    CHECK(Text(reply, "status") == "ok");
    for (const char* sub : {"check", "update"}) {
        CQuarvParse request;
        request.SetCommand("connect");
        request.SetSubCommand(sub);
        request.SetString("option", L"client");
        REQUIRE(client.SendRecord(request));
        REQUIRE(client.ReadRecord(reply));
        INFO(sub);
        CHECK(reply.IsSubCommand(sub));
        CHECK(Text(reply, "status") == "no");
        CHECK(Text(reply, "address") == stand.options.address);
    }
    CHECK(stand.server.RequestCount("update:connect.check") == 1);
    CHECK(stand.server.RequestCount("update:connect.update") == 1);
}

TEST_CASE("The transfer channel introduces the client and echoes frames when asked") {
    Stand stand;
    stand.server.SetTransferEcho(true);
    Client client(stand.options.address, 9902);
    REQUIRE(client.connected);
    std::string frame;
    REQUIRE(client.ReadFrame(frame));
    CHECK(!frame.empty());
    CHECK(frame.size() <= 200);
    REQUIRE(client.SendFrame(std::string("\xD2\x04\x00\x00", 4)));  // 1234
    REQUIRE(client.ReadFrame(frame));
    CHECK(frame == "ok");
    CHECK(WaitFor([&] { return stand.server.RequestCount("channel") == 1; }));
    CHECK(stand.server.LastRequest("channel") == "1234");
    for (size_t size : {size_t(0), size_t(1), size_t(8000), size_t(70000)}) {
        std::string payload(size, '\0');
        for (size_t i = 0; i < size; ++i) payload[i] = static_cast<char>('a' + i % 26);
        REQUIRE(client.SendFrame(payload));
        REQUIRE(client.ReadFrame(frame));
        CHECK_MESSAGE(frame == payload, "frame of " << size << " bytes came back as " << frame.size());
    }
}

TEST_CASE("An introduction frame longer than 200 bytes ends the transfer channel") {
    Stand stand;
    Client client(stand.options.address, 9902);
    REQUIRE(client.connected);
    std::string frame;
    REQUIRE(client.ReadFrame(frame));
    REQUIRE(client.SendFrame(std::string(300, 'x')));
    CHECK(client.IsClosedByPeer());
    CHECK(stand.server.RequestCount("channel") == 0);
}

TEST_CASE("The test controls drop connections and send raw and split lines") {
    Stand stand;
    std::string line;
    {
        Client first(stand.options.address, 9901);
        REQUIRE(first.ReadLine(line));
        stand.server.SendRaw(9901, "qv://x/raw.none?a=1\nsecond\n");
        REQUIRE(first.ReadLine(line));
        CHECK(line == "qv://x/raw.none?a=1");
        REQUIRE(first.ReadLine(line));
        CHECK(line == "second");
        stand.server.DropMainConnections();
        CHECK(first.IsClosedByPeer());
    }

    stand.server.SetSplitReplies(300);
    Client second(stand.options.address, 9901);
    REQUIRE(second.connected);
    char chunk[512];
    int n = recv(second.Handle(), chunk, sizeof(chunk), 0);
    REQUIRE(n > 0);
    std::string first(chunk, static_cast<size_t>(n));
    CHECK_MESSAGE(first.find('\n') == std::string::npos, "the first half held the whole line: " << first);
    n = recv(second.Handle(), chunk, sizeof(chunk), 0);
    REQUIRE(n > 0);
    CHECK(std::string(first + std::string(chunk, static_cast<size_t>(n))).find("connect.none?status=ok") !=
          std::string::npos);
    CHECK(stand.server.ConnectionCount(9901) == 2);
    CHECK(stand.server.ConnectionCount(9908) == 0);
}

TEST_CASE("A stalled main connection reads nothing until the stall ends") {
    Stand stand;
    stand.server.SetStallMain(true);
    Client client(stand.options.address, 9901);
    std::string line;
    REQUIRE(client.ReadLine(line));
    int small = 4096;
    setsockopt(client.Handle(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&small), sizeof(small));
    u_long nonBlocking = 1;
    ioctlsocket(client.Handle(), FIONBIO, &nonBlocking);
    CQuarvParse noop;
    noop.SetCommand("noop");
    noop.SetString("message", std::wstring(4000, L'n').c_str());
    noop.Build();
    size_t sent = 0;
    bool blocked = false;
    for (int i = 0; i < 16384 && !blocked; ++i) {
        int n = send(client.Handle(), noop.GetText(), noop.GetLength(), 0);
        if (n > 0) sent += static_cast<size_t>(n);
        blocked = n < 0 && WSAGetLastError() == WSAEWOULDBLOCK;
    }
    CHECK_MESSAGE(blocked, "sent " << sent << " bytes without blocking");
    CHECK(stand.server.RequestCount("noop") == 0);
    stand.server.SetStallMain(false);
    CHECK(WaitFor([&] { return stand.server.RequestCount("noop") > 0; }));
}

TEST_CASE("Start refuses a missing data folder and a port already bound and starts again after Stop") {
    Stand stand;
    devserver::Server other;
    devserver::Options options = stand.options;
    std::string error;
    options.dataFolder.clear();
    CHECK_FALSE(other.Start(options, &error));
    CHECK(error == "no data folder");

    options.dataFolder = stand.folder.File(L"other");
    error.clear();
    CHECK_FALSE(other.Start(options, &error));
    CHECK_MESSAGE(error.find("bind " + options.address + ":") == 0, error);

    stand.server.Stop();
    error.clear();
    CHECK_MESSAGE(other.Start(options, &error), error);
    Client client(options.address, 9901);
    std::string line;
    CHECK(client.ReadLine(line));
}

TEST_CASE("Stop ends the sessions of clients that are still connected") {
    Stand stand;
    Client main(stand.options.address, 9901);
    Client update(stand.options.address, 9908);
    Client transfer(stand.options.address, 9902);
    Client echo(stand.options.address, 9902);
    std::string text;
    REQUIRE(main.ReadLine(text));
    REQUIRE(update.ReadLine(text));
    REQUIRE(transfer.ReadFrame(text));
    REQUIRE(transfer.SendFrame(std::string("\x01\x00\x00\x00", 4)));
    REQUIRE(transfer.ReadFrame(text));
    REQUIRE(echo.ReadFrame(text));  // waits in its introduction
    // Every session now waits in a read for its client; Stop must not wait for the clients.
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread stopper([&] {
        stand.server.Stop();
        SetEvent(done);
    });
    bool stopped = WaitForSingleObject(done, 10000) == WAIT_OBJECT_0;
    if (!stopped) {
        fprintf(stderr, "Stop did not return while clients were connected\n");
        fflush(stderr);
        ExitProcess(1);  // the stopper cannot be joined
    }
    stopper.join();
    CloseHandle(done);
    CHECK(main.IsClosedByPeer());
    CHECK(transfer.IsClosedByPeer());
}
