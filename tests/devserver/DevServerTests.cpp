// The stand-in servers, run in-process on a loopback address of the test's own and spoken to
// with plain Winsock.
#include "tests/devserver/DevServerFixtures.h"
#include <cstdio>
#include <cstring>
#include <thread>

using namespace dstest;

// Runs each case against its own in-process server, talks to it through blocking sockets and
// checks both the replies and the server's own records of requests and connections. Port 9901
// carries the main server's lines, 9908 the update server's lines and 9902 length-prefixed
// transfer frames. The server speaks first on all three, so a client reads that greeting or first
// frame before it matches replies to requests; skipping it would shift every later reply by one.
// Test controls such as the echo, stall and split settings are set on the server before the client
// they affect connects.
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
    // The accepted login stays last: the checks after the loop read its reply, and its lists
    // follow on the same connection. The refused rows also show that a failed login leaves the
    // connection usable.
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
        // With flag 1 the lists read below follow the reply; Session logs in with flag 2 and
        // expects none.
        login.SetFlag(1);
        REQUIRE(client.SendRecord(login));
        REQUIRE(client.ReadRecord(reply));
        INFO("id " << qvtest::Narrow(row.id) << " pw " << qvtest::Narrow(row.pw));
        CHECK(reply.IsCommand("login"));
        CHECK(Text(reply, "status") == row.status);
        CHECK(Text(reply, "name") == row.name);
        // A wrong password and an unknown user give the same number, so the reply does not tell
        // which of the two was wrong.
        if (std::string(row.status) == "error") CHECK(reply.GetInt("num") == 1101);
    }
    CHECK(reply.GetInt("trafficupload") == 1000);
    CHECK(Text(reply, "domainname") == "Demo Company");
    // The lists follow the login: departments, job titles, users.
    for (const char* option : {"dept", "duty", "id"}) {
        CQuarvParse step;
        // The closing record is checked like the others, so a list of no entries still needs one
        // "end" record. If that record never came, ReadRecord would fail at the receive time-out.
        do {
            REQUIRE(client.ReadRecord(step));
            INFO(option);
            CHECK(step.IsSubCommand("list"));
            CHECK(Text(step, "option") == option);
        } while (Text(step, "status") != "end");
    }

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

    // Refused logins count too: two errors and one success make 3.
    CHECK(stand.server.RequestCount("login") == 3);
    CHECK(stand.server.RequestCount("noop") == 1);
    CHECK(stand.server.LastRequest("noop").find("count=77") != std::string::npos);
    CHECK(stand.server.LastRequest("missing").empty());

    // "connect" with status "end" ends the session.
    CQuarvParse end;
    end.SetCommand("connect");
    end.SetString("status", L"end");
    REQUIRE(client.SendRecord(end));
    // Passes only when recv gives 0 with nothing pending. A time-out gives -1 and a stray reply
    // gives a byte, so this also shows that "end" gets no answer.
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
    // The update server's requests are counted under an "update:" prefix with command and
    // subcommand, apart from main server keys such as "login".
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
    // The explicit length 4 keeps the zero bytes, at which a plain C string would stop. SendFrame
    // adds its own length, so the wire carries 04 00 00 00 D2 04 00 00, and 0x04D2 is 1234.
    REQUIRE(client.SendFrame(std::string("\xD2\x04\x00\x00", 4)));  // 1234
    REQUIRE(client.ReadFrame(frame));
    CHECK(frame == "ok");
    // Polls for up to about five seconds, so the count need not be in place when the "ok" arrives.
    CHECK(WaitFor([&] { return stand.server.RequestCount("channel") == 1; }));
    CHECK(stand.server.LastRequest("channel") == "1234");
    // Size 0 is a header alone. 70000 is 0x11170, sent as 70 11 01 00, so it needs the third
    // length byte, and ReadExact may take several reads to collect it.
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
    // The close has to be orderly and without a reply: a connection reset makes recv return -1,
    // which fails this check.
    CHECK(client.IsClosedByPeer());
    CHECK(stand.server.RequestCount("channel") == 0);
}

TEST_CASE("The test controls drop connections and send raw and split lines") {
    Stand stand;
    std::string line;
    {
        Client first(stand.options.address, 9901);
        REQUIRE(first.ReadLine(line));
        // Both lines may arrive in one recv; ReadLine then returns the first and keeps "second"
        // pending for the next call.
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
    // Reads the socket directly, because ReadLine would join the pieces and hide the split.
    int n = recv(second.Handle(), chunk, sizeof(chunk), 0);
    REQUIRE(n > 0);
    std::string first(chunk, static_cast<size_t>(n));
    CHECK_MESSAGE(first.find('\n') == std::string::npos, "the first half held the whole line: " << first);
    n = recv(second.Handle(), chunk, sizeof(chunk), 0);
    REQUIRE(n > 0);
    CHECK(std::string(first + std::string(chunk, static_cast<size_t>(n))).find("connect.none?status=ok") !=
          std::string::npos);
    // The dropped first connection is still included, so this counts connections made, not those
    // open.
    CHECK(stand.server.ConnectionCount(9901) == 2);
    CHECK(stand.server.ConnectionCount(9908) == 0);
}

TEST_CASE("A stalled main connection reads nothing until the stall ends") {
    Stand stand;
    stand.server.SetStallMain(true);
    Client client(stand.options.address, 9901);
    std::string line;
    // The stall holds back reading only; the greeting still goes out.
    REQUIRE(client.ReadLine(line));
    int small = 4096;
    // A small send buffer leaves less room for unread data, so the sends below block sooner.
    setsockopt(client.Handle(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&small), sizeof(small));
    u_long nonBlocking = 1;
    // On a blocking socket the send would hang once the buffers fill; non-blocking, it fails with
    // WSAEWOULDBLOCK, which the loop looks for.
    ioctlsocket(client.Handle(), FIONBIO, &nonBlocking);
    CQuarvParse noop;
    noop.SetCommand("noop");
    noop.SetString("message", std::wstring(4000, L'n').c_str());
    noop.Build();
    size_t sent = 0;
    bool blocked = false;
    // The bound ends the loop if the server does read: 16384 records of over 4000 bytes are more
    // than 65 MB.
    for (int i = 0; i < 16384 && !blocked; ++i) {
        int n = send(client.Handle(), noop.GetText(), noop.GetLength(), 0);
        if (n > 0) sent += static_cast<size_t>(n);
        blocked = n < 0 && WSAGetLastError() == WSAEWOULDBLOCK;
    }
    CHECK_MESSAGE(blocked, "sent " << sent << " bytes without blocking");
    CHECK(stand.server.RequestCount("noop") == 0);
    stand.server.SetStallMain(false);
    // A non-blocking send may take only part of a record, so the check asks for at least one
    // "noop" and not for an exact number.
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

    // With a data folder of its own, only the ports that stand still holds are left to refuse.
    options.dataFolder = stand.folder.File(L"other");
    error.clear();
    CHECK_FALSE(other.Start(options, &error));
    // Position 0 means that the message starts with "bind" and the address; which port failed
    // first is left open.
    CHECK_MESSAGE(error.find("bind " + options.address + ":") == 0, error);

    stand.server.Stop();
    error.clear();
    // The same object that failed twice now starts, so a refused Start must leave it reusable and
    // Stop must have released the ports.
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
    // This introduction, the number 1, takes the connection past its opening step, while echo
    // stays in it, so Stop meets both states.
    REQUIRE(transfer.SendFrame(std::string("\x01\x00\x00\x00", 4)));
    REQUIRE(transfer.ReadFrame(text));
    REQUIRE(echo.ReadFrame(text));  // waits in its introduction
    // Every session now waits in a read for its client; Stop must not wait for the clients.
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread stopper([&] {
        stand.server.Stop();
        SetEvent(done);
    });
    // A std::thread has no join with a time limit, so the event bounds the wait to ten seconds and
    // a hang becomes a failure.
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
