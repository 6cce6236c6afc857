// CQuarvSocket: status word, return codes, class-level values, connections, lines and frames.
#include "tests/common/SocketFixtures.h"
#include "common/QuarvSettings.h"
#include <algorithm>
#include <ios>
#include <atomic>
#include <cstring>
#include <thread>

using qvsock::CSocketOwner;
using qvsock::Field;
using qvsock::Stand;
using qvtest::PumpUntil;

namespace {

// The step of 7 is odd, so 256 bytes in a row are all different (3, 10, 17 and so on) before the
// pattern repeats. A lost, doubled or shifted byte therefore shows up in a comparison.
std::string Frame(size_t size) {
    std::string payload(size, '\0');
    for (size_t i = 0; i < size; ++i) payload[i] = static_cast<char>(i * 7 + 3);
    return payload;
}

// The transfer channel as the transfer-socket manager opens it: greeting, number, answer.
void OpenChannel(CQuarvSocket& socket, int number) {
    REQUIRE(socket.Create() == 0);
    REQUIRE(socket.ConnectTransfer() == 0);
    CHECK(socket.GetType() == SOCK_TYPE_TRANSFER);
    // A blocking connect leaves the status word to its caller. Without this line Send and Receive
    // would return their not-connected codes.
    socket.SetStatus(SOCK_STATUS_CONNECTED);
    char buffer[200] = {};
    REQUIRE(socket.Receive(buffer, sizeof(buffer)) > 0);
    // The number goes out low byte first in four bytes, of which two are filled: 1234 is sent as
    // D2 04 00 00. Numbers above 65535 would lose their upper part.
    unsigned char bytes[4] = {static_cast<unsigned char>(number), static_cast<unsigned char>(number >> 8), 0, 0};
    REQUIRE(socket.Send(bytes, 4) == 4);
    // The greeting is still in the buffer. Without clearing it, its remaining characters would
    // follow the two bytes of the answer and the comparison with "ok" would fail.
    memset(buffer, 0, sizeof(buffer));
    REQUIRE(socket.Receive(buffer, sizeof(buffer)) == 2);
    CHECK(std::string(buffer) == "ok");
}

// Builds a frame as it goes over the wire: the payload's length in four bytes, low byte first, and
// then the payload. "abcdef" gives 06 00 00 00 and six letters, ten bytes in all. The braces make
// a string from the list of characters, so zero bytes are kept.
std::string FrameBytes(const std::string& payload) {
    uint32_t n = static_cast<uint32_t>(payload.size());
    return std::string{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                       static_cast<char>(n >> 24)} +
           payload;
}

}

TEST_CASE("The status word answers the tests of its bits") {
    // With bits of 0, GetStatus returns the whole word. Otherwise it returns the bits asked for
    // when they are all set, and 0 when one is missing: word 0x2 asked for 0x62 gives 0, not 0x2.
    struct Row { DWORD word; DWORD bits; DWORD get; BOOL connection, transfer, login, reconnect; };
    // The high bits matter for the connection test. 0x40000001 and 0x10000001 do not count as
    // connected although 0x1 is set, whereas 0x20000000 and 0x80000000 do not get in the way.
    const Row rows[] = {
        {0x0, 0, 0x0, FALSE, FALSE, FALSE, FALSE},
        {0x1, 0x1, 0x1, TRUE, FALSE, FALSE, FALSE},
        {0x2, 0x62, 0x0, TRUE, FALSE, TRUE, FALSE},
        {0x62, 0x62, 0x62, TRUE, TRUE, TRUE, FALSE},
        {0x4, 0, 0x4, TRUE, FALSE, FALSE, FALSE},
        {0x8, 0, 0x8, FALSE, FALSE, FALSE, FALSE},
        {0x41, 0x40, 0x40, TRUE, TRUE, TRUE, FALSE},  // 0x40 is a transfer bit, not the reconnecting one
        {0x40000001, 0x1, 0x1, FALSE, FALSE, FALSE, TRUE},
        {0x10000001, 0, 0x10000001, FALSE, FALSE, FALSE, FALSE},
        {0x20000062, 0x20000000, 0x20000000, TRUE, TRUE, TRUE, FALSE},
        {0x80000002, 0x80000002, 0x80000002, TRUE, FALSE, TRUE, FALSE},
    };
    // One socket goes through the rows, so SetStatus has to replace the word; bits left from an
    // earlier row would spoil the next.
    CQuarvSocket socket;
    CHECK(socket.GetStatus() == 0);
    for (const Row& row : rows) {
        INFO("word " << qvsock::Hex(row.word) << " bits " << qvsock::Hex(row.bits));
        CHECK(socket.SetStatus(row.word) == row.word);
        CHECK(socket.GetStatus(row.bits) == row.get);
        CHECK(socket.IsConnection() == row.connection);
        CHECK(socket.IsTransferFile() == row.transfer);
        CHECK(socket.IsLogin() == row.login);
        CHECK(socket.IsReconnect() == row.reconnect);
    }
    socket.SetStatus(0x2);
    // Add and Remove return the new word and touch just the bits named: 0x2 with 0x60 added is
    // 0x62, and without 0x20 it is 0x42.
    CHECK(socket.AddStatus(0x60) == 0x62);
    CHECK(socket.RemoveStatus(0x20) == 0x42);
    CHECK(socket.RemoveStatus(0x40) == 0x2);

    // Threads that change bits of their own at once lose none of them.
    socket.SetStatus(0);
    std::vector<std::thread> threads;
    // Thread t owns the bit 0x100 << t, from 0x100 to 0x8000, and ends by setting it. If a change
    // were a separate read and write, one thread could write back a stale word and undo another's
    // bit. The eight bits together make 0xFF00.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&socket, t] {
            DWORD bit = 0x100u << t;
            for (int i = 0; i < 20000; ++i) {
                socket.AddStatus(bit);
                socket.RemoveStatus(bit);
            }
            socket.AddStatus(bit);
        });
    }
    for (auto& t : threads) t.join();
    CHECK(socket.GetStatus() == 0xFF00);
}

TEST_CASE("Sockets take unique numbers and the live ones keep Winsock started") {
    // Whether anything else in the process holds Winsock: then its stop cannot be seen.
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // A plain socket can be made only while Winsock is started, so success here means that someone
    // already holds it.
    bool othersHoldWinsock = probe != INVALID_SOCKET;
    if (othersHoldWinsock) closesocket(probe);
    // The counts are compared with this starting value, since other sockets may be alive in the
    // process.
    const UINT live = CQuarvSocket::m_nSocketConnectionCnt;
    {
        CQuarvSocket first;
        CQuarvSocket second;
        CHECK(first.GetUniqueNumber() >= 9000);
        CHECK(second.GetUniqueNumber() == first.GetUniqueNumber() + 1);
        CHECK(CQuarvSocket::m_nSocketConnectionCnt == live + 2);
        CHECK(first.GetType() == SOCK_TYPE_MAIN);
        // Made straight through Winsock, this succeeds because the two objects above keep it
        // started.
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        CHECK_MESSAGE(s != INVALID_SOCKET, "error " << WSAGetLastError());
        closesocket(s);
    }
    // Leaving the block destroyed both sockets, which must have taken them off the count again.
    CHECK(CQuarvSocket::m_nSocketConnectionCnt == live);
    // The stop can be observed only when these two were the last users; otherwise a plain socket
    // would rightly still succeed.
    if (live == 0 && !othersHoldWinsock) {
        CHECK(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP) == INVALID_SOCKET);
        CHECK(WSAGetLastError() == WSANOTINITIALISED);
    }
}

TEST_CASE("Calls without a socket or a connection give their codes") {
    CQuarvSocket socket;
    CQuarvParse record;
    record.SetCommand("noop");
    record.Build();
    char buffer[16];
    // Connecting, selecting, sending bytes, sending a line, reading a frame and reading a line
    // have codes of their own, so a caller can tell from the number which operation lacked its
    // socket.
    CHECK(socket.Connect("127.0.0.1", 9901) == SOCK_ERROR_CONNECT_NO_SOCKET);
    CHECK(socket.AsyncSelect(WM_QUARV_SOCKET, FD_READ) == SOCK_ERROR_SELECT);
    CHECK(socket.Send(buffer, 4) == SOCK_ERROR_SEND_NO_SOCKET);
    CHECK(socket.Send(&record) == SOCK_ERROR_LINE_NO_SOCKET);
    CHECK(socket.Receive(buffer, sizeof(buffer)) == SOCK_ERROR_FRAME_NO_SOCKET);
    CHECK(socket.Receive(&record) == SOCK_ERROR_READ_NO_SOCKET);

    // Create gives a handle but does not touch the connection status, so the same calls now move
    // on to their not-connected codes.
    REQUIRE(socket.Create() == 0);
    CHECK(socket.GetHandle() != 0);
    CHECK(socket.AsyncSelect(WM_QUARV_SOCKET, FD_READ) == SOCK_ERROR_SELECT);  // no owner
    CHECK(socket.Send(buffer, 4) == SOCK_ERROR_SEND_NOT_CONNECTED);
    CHECK(socket.Send(&record) == SOCK_ERROR_LINE_NOT_CONNECTED);
    CHECK(socket.Receive(buffer, sizeof(buffer)) == SOCK_ERROR_FRAME_NOT_CONNECTED);
    CHECK(socket.Receive(&record) == SOCK_ERROR_READ_NOT_CONNECTED);
    // The ended status is nonzero and still does not count as a connection for sending.
    socket.SetStatus(SOCK_STATUS_ENDED);
    CHECK(socket.Send(&record) == SOCK_ERROR_LINE_NOT_CONNECTED);

    // The status is set by hand with no connection behind it, which is enough to reach the check
    // for an empty record. A record that was not built and a null pointer give the same code.
    socket.SetStatus(SOCK_STATUS_CONNECTED);
    CQuarvParse empty;
    CHECK(socket.Send(&empty) == SOCK_ERROR_LINE_EMPTY);
    CHECK(socket.Send(static_cast<CQuarvParse*>(nullptr)) == SOCK_ERROR_LINE_EMPTY);
    // Another message number, or a command other than the keep-alive one, is answered with 0.
    CHECK(socket.SendMessage(WM_USER, MM_KEEPALIVE, MM_START) == 0);
    CHECK(socket.SendMessage(WM_QUARV_COMMAND, MM_SEND, MM_START) == 0);
    // Close resets the handle and also the status word, including the one set by hand above.
    socket.Close();
    CHECK(socket.GetHandle() == 0);
    CHECK(socket.GetStatus() == 0);
}

TEST_CASE("Traffic values and the host kind are class-wide") {
    // TRUE selects the upload value and FALSE the download value. Both start at 200.
    CHECK(CQuarvSocket::GetTraffic(TRUE) == 200);
    CHECK(CQuarvSocket::GetTraffic(FALSE) == 200);
    CHECK(CQuarvSocket::GetLumbrelParent() == 0);
    CQuarvSocket::SetTraffic(350, TRUE);
    CQuarvSocket::SetTraffic(120, FALSE);
    CHECK(CQuarvSocket::m_nTrafficUpload == 350);
    CHECK(CQuarvSocket::m_nTrafficDownload == 120);
    CQuarvSocket::SetLumbrelParent(16);
    CHECK(CQuarvSocket::m_nLumbrelParent == 16);
    // Put back to 0 because the value is shared by all sockets of the process, and the choice of
    // the server host depends on it.
    CQuarvSocket::SetLumbrelParent(0);
}

TEST_CASE("An owned socket connects asynchronously and reads a line in 16-byte steps") {
    Stand stand;
    CSocketOwner owner;
    // Declared after the owner, so the socket is destroyed first and the window it announces to is
    // still there.
    CQuarvSocket socket(&owner);
    owner.socket = &socket;
    REQUIRE(socket.Create() == 0);
    // With an owner, 0 means just that the attempt is under way. The outcome comes later as an
    // FD_CONNECT message, which is why the test has to pump.
    REQUIRE(socket.Connect() == 0);
    CHECK(socket.GetStatus() == 0);  // the owner sets it on the announcement
    REQUIRE(PumpUntil([&] { return !owner.lines.empty(); }, 10000));
    REQUIRE(!owner.events.empty());
    CHECK(owner.events.front() == std::make_pair(WORD(FD_CONNECT), WORD(0)));
    CHECK(socket.GetStatus() == SOCK_STATUS_CONNECTED);
    const std::string& greeting = owner.lines.front();
    CHECK(greeting.find("/connect.none?status=ok&os=linux") != std::string::npos);
    // One read per announcement: the line came in 16-byte pieces.
    size_t steps = (greeting.size() + 1 + 15) / 16;
    CHECK(owner.reads.size() >= steps);
    // An unfinished line is reported as 0. The last read returns the length of the text without
    // its line feed.
    for (size_t i = 0; i + 1 < owner.reads.size(); ++i) CHECK(owner.reads[i] == 0);
    CHECK(owner.reads.back() == static_cast<int>(greeting.size()));
    CHECK(socket.IsComplete());

    // A round trip: the reply line is split across the reads as well.
    CQuarvParse login;
    login.SetCommand("login");
    login.SetString("id", L"lee");
    login.SetScrambled("pw", L"lee1234", L"lee");
    login.SetString("domain", L"demo");
    login.Build();
    // Send returns the full length of the built line, so anything less would be a partial send.
    CHECK(socket.Send(&login) == login.GetLength());
    // The second line is the reply; the first was the greeting.
    REQUIRE(PumpUntil([&] { return owner.lines.size() == 2; }, 10000));
    CQuarvParse reply;
    reply.Parse(owner.lines[1].c_str());
    CHECK(reply.IsCommand("login"));
    CHECK(Field(reply, "status") == "ok");
    CHECK(Field(reply, "name") == "Lee Jiyoung");

    std::string number = std::to_string(socket.GetUniqueNumber());
    CHECK(stand.CountLog("[M] Block!") == 1);
    CHECK(stand.CountLog("[M] Initialize the Socket connection unique number : " + number + ".") == 1);
    // Two received lines were logged, the greeting and the login reply, although they took many
    // reads.
    CHECK(stand.CountLog("[R] qv://") == 2);
    socket.Close();
    CHECK(stand.CountLog("[M] Destory socket connection unique number : " + number + ".") == 1);
    CHECK(socket.GetStatus() == 0);
}

TEST_CASE("A connect that fails is announced to the owner or returned at once") {
    Stand stand(false);  // nothing listens
    CSocketOwner owner;
    CQuarvSocket owned(&owner);
    owner.socket = &owned;
    REQUIRE(owned.Create() == 0);
    // Success at this point, although nothing listens: the refusal reaches the owner as the error
    // half of the FD_CONNECT message.
    REQUIRE(owned.Connect() == 0);
    REQUIRE(PumpUntil([&] { return owner.CountEvents(FD_CONNECT) == 1; }, 10000));
    CHECK(owner.events.front().second == WSAECONNREFUSED);
    owned.Close();

    CQuarvSocket blocking;
    REQUIRE(blocking.Create() == 0);
    // Without an owner the connect blocks and returns the Winsock error with its sign turned, here
    // -10061. The status is set to connect-failed as well.
    CHECK(blocking.Connect() == -WSAECONNREFUSED);
    CHECK(blocking.GetStatus() == SOCK_STATUS_CONNECT_FAILED);
    // Both sockets were refused, yet the line is there once, so the owned socket's refusal does
    // not add one.
    CHECK(stand.CountLog("[M] Socket connection error, line : ") == 1);
    CHECK(stand.CountLog(", number : 10061, block : 10035, pending : 997, Message : ") == 1);

    // No server named: no lookup of "" (which would name this machine).
    stand.PointAt("", "");
    // The object is used again after its failure; Create gives it a fresh socket for the next
    // attempt.
    REQUIRE(blocking.Create() == 0);
    CHECK(blocking.Connect() == -WSAHOST_NOT_FOUND);
    CHECK(stand.CountLog("Get Host Error : [11001] ") == 1);
    blocking.Close();
}

TEST_CASE("The connection kinds take their ports and hosts from the settings") {
    Stand stand;
    const std::string nobody = qvtest::TestAddress();  // an address where nothing listens
    // The update host is the installation's, not the main server's.
    stand.PointAt(nobody, stand.options.address);
    CQuarvSocket update;
    REQUIRE(update.Create() == 0);
    // Succeeds although the main server points at an address where nothing listens, so the update
    // host must have come from the other setting.
    REQUIRE(update.ConnectUpdate() == 0);
    CHECK(update.GetType() == SOCK_TYPE_UPDATE);
    update.SetStatus(SOCK_STATUS_CONNECTED);
    CQuarvParse record;
    // The greeting is read before the server's count is looked at, because a connection can be
    // complete on the client's side before the server has accepted it.
    REQUIRE(update.Receive(&record) > 0);
    CHECK(record.IsCommand("connect"));
    CHECK(stand.server.ConnectionCount(9908) == 1);  // it has greeted: it was taken
    update.Close();

    CQuarvSocket main;
    REQUIRE(main.Create() == 0);
    // The counter-check for the loop below: with host kind 0 the main server's setting is used,
    // and that leads nowhere.
    CHECK(main.Connect() == -WSAECONNREFUSED);
    // Embedded in a web page, the main and transfer hosts are "activex.Server".
    CQuarvSettings::WriteActiveXServer(CString(qvsock::Wide(stand.options.address).c_str()));
    // Kinds 4 and 16 are the embedded ones. Each pass makes one main and one transfer connection,
    // which gives the two of each that are counted at the end.
    for (int kind : {4, 16}) {
        INFO("host kind " << kind);
        CQuarvSocket::SetLumbrelParent(kind);
        REQUIRE(main.Create() == 0);
        CHECK(main.Connect() == 0);
        // In the second pass the object still had the transfer type from the pass before, so
        // Connect has to set the main type again.
        CHECK(main.GetType() == SOCK_TYPE_MAIN);
        REQUIRE(main.Create() == 0);
        CHECK(main.ConnectTransfer() == 0);
    }
    // The kind is class-wide; left at 16, it would send the connections of later tests to
    // "activex.Server".
    CQuarvSocket::SetLumbrelParent(0);
    // The server takes the connections a little after the client has made them.
    CHECK(PumpUntil([&] { return stand.server.ConnectionCount(9901) == 2; }, 5000));
    CHECK(PumpUntil([&] { return stand.server.ConnectionCount(9902) == 2; }, 5000));
    main.Close();
}

TEST_CASE("A socket without an owner returns only whole lines") {
    Stand stand;
    stand.server.SetSplitReplies(200);
    CQuarvSocket socket;
    REQUIRE(socket.Create() == 0);
    REQUIRE(socket.ConnectUpdate() == 0);
    socket.SetStatus(SOCK_STATUS_CONNECTED);
    CQuarvParse record;
    // One call is enough although the server sends its reply split: without an owner, Receive goes
    // on reading until the line feed has come. An owned socket would return 0 in between.
    int length = socket.Receive(&record);
    CHECK(length == record.GetLength());
    CHECK(record.IsCommand("connect"));
    CHECK(Field(record, "status") == "ok");
    CQuarvParse check;
    check.SetCommand("connect");
    check.SetSubCommand("check");
    check.SetString("option", L"client");
    check.Build();
    REQUIRE(socket.Send(&check) == check.GetLength());
    REQUIRE(socket.Receive(&record) > 0);
    CHECK(Field(record, "address") == stand.options.address);
    socket.Close();
}

TEST_CASE("A read that holds the start of the next line keeps it and a whole held line is not stranded") {
    Stand stand;
    // 16 bytes: the end of one line and a whole short line, and nothing after them.
    const std::string piece = "qv://h/a?k=1\nab\n";
    // The first line takes 13 bytes and "ab" with its line feed 3, so a single 16-byte read
    // empties the connection. The exact size matters: one byte more would bring another read event
    // and hide a stranded line.
    REQUIRE(piece.size() == 16);

    SUBCASE("owned") {
        CSocketOwner owner;
        CQuarvSocket socket(&owner);
        owner.socket = &socket;
        REQUIRE(socket.Create() == 0);
        REQUIRE(socket.Connect() == 0);
        REQUIRE(PumpUntil([&] { return owner.lines.size() == 1; }, 10000));
        qvtest::Pump(100);
        stand.server.SendRaw(9901, piece);
        // No further bytes arrive after the piece, so "ab" can reach the owner only if the socket
        // has it read without a new network event.
        CHECK(PumpUntil([&] { return owner.lines.size() == 3; }, 5000));
        REQUIRE(owner.lines.size() == 3);
        CHECK(owner.lines[1] == "qv://h/a?k=1");
        CHECK(owner.lines[2] == "ab");
        // Two whole lines in one write: the start of the second stays for the next calls.
        stand.server.SendRaw(9901, "qv://h/one.x?k=1\nqv://h/two.y?k=2\n");
        REQUIRE(PumpUntil([&] { return owner.lines.size() == 5; }, 5000));
        CHECK(owner.lines[3] == "qv://h/one.x?k=1");
        CHECK(owner.lines[4] == "qv://h/two.y?k=2");
        socket.Close();
    }
    SUBCASE("blocking") {
        CQuarvSocket socket;
        REQUIRE(socket.Create() == 0);
        REQUIRE(socket.Connect() == 0);
        socket.SetStatus(SOCK_STATUS_CONNECTED);
        // Long enough that a quarter of it, 5 seconds, separates a line returned at once from one
        // returned after waiting for new data.
        const DWORD receiveTimeout = 20000;
        socket.SetReceiveTimeout(receiveTimeout);
        CQuarvParse record;
        REQUIRE(socket.Receive(&record) > 0);
        stand.server.SendRaw(9901, piece);
        // 12 is the text without its line feed.
        CHECK(socket.Receive(&record) == 12);
        DWORD start = GetTickCount();
        CHECK(socket.Receive(&record) == 2);  // no new byte comes: the held line is returned at once
        CHECK(GetTickCount() - start < receiveTimeout / 4);
        CHECK(std::string(record.GetText()) == "ab");
        socket.Close();
    }
}

TEST_CASE("A received line longer than the line buffer closes the connection and writes nothing past it") {
    Stand stand;
    SUBCASE("blocking") {
        CQuarvSocket socket;
        REQUIRE(socket.Create() == 0);
        REQUIRE(socket.Connect() == 0);
        socket.SetStatus(SOCK_STATUS_CONNECTED);
        CQuarvParse record;
        REQUIRE(socket.Receive(&record) > 0);
        const UINT number = socket.GetUniqueNumber();
        // The longest line that fits: 8191 bytes and its line feed.
        stand.server.SendRaw(9901, std::string(8191, 'x') + "\n" + std::string(8192, 'y') + "\n");
        // 8191 characters and the line feed fill the 8192 bytes exactly. The second line has one
        // character more, 8193 bytes with its line feed, and is refused.
        CHECK(socket.Receive(&record) == 8191);
        CHECK(socket.Receive(&record) == SOCK_ERROR_READ_TOO_LONG);
        CHECK(socket.GetHandle() == 0);
        CHECK(socket.GetStatus() == SOCK_STATUS_CONNECTED);  // the owner learns it from the result
        // The socket was closed but the object keeps its number, so the owner can still tell which
        // connection failed.
        CHECK(socket.GetUniqueNumber() == number);
        CHECK(socket.Receive(&record) == SOCK_ERROR_READ_NO_SOCKET);
    }
    SUBCASE("owned") {
        CSocketOwner owner;
        CQuarvSocket socket(&owner);
        owner.socket = &socket;
        REQUIRE(socket.Create() == 0);
        REQUIRE(socket.Connect() == 0);
        REQUIRE(PumpUntil([&] { return owner.lines.size() == 1; }, 10000));
        // There is no line feed in these 9000 bytes, so the limit has to act on the bytes held and
        // not on finding the end of the line.
        stand.server.SendRaw(9901, std::string(9000, 'z'));
        // The wait is generous because an owned socket takes 16 bytes for each announcement;
        // filling the buffer needs at least 512 of them.
        CHECK(PumpUntil([&] { return owner.HasRead(SOCK_ERROR_READ_TOO_LONG); }, 20000));
        CHECK(socket.GetHandle() == 0);
        CHECK(owner.lines.size() == 1);
        CHECK(stand.CountLog("[M] Line longer than 8192 bytes") == 1);
    }
}

TEST_CASE("A closed connection ends a read at once with its own code") {
    Stand stand;
    SUBCASE("blocking line reader") {
        CQuarvSocket socket;
        REQUIRE(socket.Create() == 0);
        REQUIRE(socket.Connect() == 0);
        socket.SetStatus(SOCK_STATUS_CONNECTED);
        CQuarvParse record;
        REQUIRE(socket.Receive(&record) > 0);
        // Half a line is on its way when the connection drops. It must not be returned as if it
        // were whole.
        stand.server.SendRaw(9901, "qv://h/part");
        stand.server.DropMainConnections();
        DWORD start = GetTickCount();
        CHECK(socket.Receive(&record) == SOCK_ERROR_READ_CLOSED);
        CHECK(GetTickCount() - start < SOCK_RECEIVE_TIMEOUT / 6);  // long before the read's own time-out
        socket.Close();
    }
    SUBCASE("owned, and the error reaches the owner through CheckError") {
        CSocketOwner owner;
        // Makes the owner pass the failed read to CheckError, which answers with the logout
        // command that the test waits for.
        owner.checkErrors = true;
        CQuarvSocket socket(&owner);
        owner.socket = &socket;
        REQUIRE(socket.Create() == 0);
        REQUIRE(socket.Connect() == 0);
        REQUIRE(PumpUntil([&] { return owner.lines.size() == 1; }, 10000));
        stand.server.DropMainConnections();
        REQUIRE(PumpUntil([&] { return owner.HasCommand(MM_LOGOUT, MM_BROKEN); }, 10000));
        CHECK(owner.HasRead(SOCK_ERROR_READ_CLOSED));
        // The line shows the two values given to CheckError: the status word, still connected, and
        // the result of the failed read.
        CHECK(stand.CountLog("[M] Start reconnect thread, Socket State : 0x00000001, Error : -1711, Message : ") >= 1);
        socket.Close();
    }
    SUBCASE("frame reader, in the middle of a frame") {
        CQuarvSocket socket;
        OpenChannel(socket, 7);
        // The header announces 10 bytes and 3 follow. The length 7 is given because the zero bytes
        // would end a C string, and the literal is split because "abc" would otherwise be read as
        // part of the last hex escape.
        stand.server.SendRaw(9902, std::string("\x0A\x00\x00\x00" "abc", 7));
        // Gives the bytes time to arrive before the server stops, so that the close falls inside
        // the frame.
        qvtest::Pump(200);
        stand.server.Stop();
        char buffer[64];
        CHECK(socket.Receive(buffer, sizeof(buffer)) == SOCK_ERROR_FRAME_CLOSED);
        // A closed connection ends the frame for good, unlike a time-out, after which the mark
        // stays set.
        CHECK_FALSE(socket.GetStatus(SOCK_STATUS_RECEIVING));
        socket.Close();
    }
}

TEST_CASE("A stale part of a line from a lost connection does not reach the next one") {
    Stand stand;
    CSocketOwner owner;
    CQuarvSocket socket(&owner);
    owner.socket = &socket;
    REQUIRE(socket.Create() == 0);
    REQUIRE(socket.Connect() == 0);
    REQUIRE(PumpUntil([&] { return owner.lines.size() == 1; }, 10000));
    size_t before = owner.reads.size();
    stand.server.SendRaw(9901, "qv://h/half.line?k=");
    // The 19 characters take at least two reads, 16 and 3, so afterwards the socket holds the
    // unfinished line.
    REQUIRE(PumpUntil([&] { return owner.reads.size() >= before + 2; }, 10000));
    qvtest::Pump(200);
    socket.Close();
    socket.SetStatus(0);
    REQUIRE(socket.Create() == 0);
    REQUIRE(socket.Connect() == 0);
    REQUIRE(PumpUntil([&] { return owner.lines.size() == 2; }, 10000));
    CHECK(owner.lines[1].find("qv://") == 0);
    CHECK(owner.lines[1].find("half") == std::string::npos);
    socket.Close();
}

TEST_CASE("Frames of 0, 1 and 8000 bytes go and come whole and a longer one is refused") {
    Stand stand;
    stand.server.SetTransferEcho(true);
    CQuarvSocket socket;
    OpenChannel(socket, 1234);
    // Opening the channel read two frames, the greeting and the "ok", and the count goes on from
    // there.
    CHECK(socket.GetFramesReceived() == 2);
    CHECK(stand.server.LastRequest("channel") == "1234");

    const size_t kBuffer = 8000;
    // The 64 bytes past the usable part are a guard zone, and the fill value shows whether
    // something was written there.
    std::vector<char> buffer(kBuffer + 64, '\x5A');
    int frames = socket.GetFramesReceived();
    // The empty frame comes twice, the second time after the largest one, to show that nothing of
    // the 8000 bytes lingers. It returns 0, so IsComplete and the frame count are what prove that
    // a frame was read.
    for (size_t size : {size_t(0), size_t(1), size_t(8000), size_t(0)}) {
        INFO("frame of " << size << " bytes");
        std::string payload = Frame(size);
        CHECK(socket.Send(payload.data(), static_cast<int>(size)) == static_cast<int>(size));
        CHECK(socket.Receive(buffer.data(), static_cast<int>(kBuffer)) == static_cast<int>(size));
        CHECK(std::string(buffer.data(), size) == payload);
        CHECK(socket.IsComplete());
        CHECK(socket.GetFramesReceived() == ++frames);
    }
    // The header is read, the payload is not: nothing lands in (or past) the buffer.
    std::fill(buffer.begin(), buffer.end(), '\x5A');
    std::string tooLong = Frame(kBuffer + 1);
    // Sending 8001 bytes is allowed; the limit is the size of the buffer that the receiver hands
    // in.
    CHECK(socket.Send(tooLong.data(), static_cast<int>(tooLong.size())) == static_cast<int>(tooLong.size()));
    CHECK(socket.Receive(buffer.data(), static_cast<int>(kBuffer)) == SOCK_ERROR_FRAME_TOO_LONG);
    CHECK(std::count(buffer.begin(), buffer.end(), '\x5A') == static_cast<std::ptrdiff_t>(buffer.size()));
    // The payload was left unread, and on an open connection its first bytes would be taken for
    // the next header. Closing is what keeps the frames from getting out of step.
    CHECK(socket.GetHandle() == 0);
    CHECK_FALSE(socket.GetStatus(SOCK_STATUS_RECEIVING));
    CHECK(socket.Receive(buffer.data(), static_cast<int>(kBuffer)) == SOCK_ERROR_FRAME_NO_SOCKET);
    socket.Close();
}

TEST_CASE("A frame that arrives in pieces or after a time-out is read on where it stopped") {
    Stand stand;
    CQuarvSocket socket;
    OpenChannel(socket, 3);
    char buffer[64] = {};
    // The header in two pieces.
    stand.server.SendRaw(9902, std::string("\x05\x00", 2));
    // Lets the first half of the header arrive alone, so that the two writes are less likely to
    // merge into one read.
    qvtest::Pump(100);
    stand.server.SendRaw(9902, std::string("\x00\x00" "hello", 7));
    CHECK(socket.Receive(buffer, sizeof(buffer)) == 5);
    CHECK(std::string(buffer, 5) == "hello");

    // A time-out in the payload keeps the frame: the next call completes it.
    socket.SetReceiveTimeout(300);
    // Six of the ten bytes: the header and "ab". The length is known when the time runs out.
    stand.server.SendRaw(9902, FrameBytes("abcdef").substr(0, 6));
    CHECK(socket.Receive(buffer, sizeof(buffer)) == -WSAETIMEDOUT);
    CHECK(socket.GetStatus(SOCK_STATUS_RECEIVING));
    // The rest is sent without a new header. If the first call had dropped its state, "cdef" would
    // be read as a length.
    stand.server.SendRaw(9902, "cdef");
    CHECK(socket.Receive(buffer, sizeof(buffer)) == 6);
    CHECK(std::string(buffer, 6) == "abcdef");
    CHECK_FALSE(socket.GetStatus(SOCK_STATUS_RECEIVING));

    // A time-out of the call's own does the same, and tells how much of the payload is in.
    socket.SetReceiveTimeout(SOCK_RECEIVE_TIMEOUT);
    stand.server.SendRaw(9902, FrameBytes("ghijkl").substr(0, 7));
    // The third argument limits this one call; the socket's own time-out has been set back to its
    // usual value.
    CHECK(socket.Receive(buffer, sizeof(buffer), 300) == -WSAETIMEDOUT);
    // Seven bytes were sent, four of them header, so 3 of the payload have come in. The count
    // returns to 0 once the frame is complete.
    CHECK(socket.GetPayloadReceived() == 3);
    stand.server.SendRaw(9902, "jkl");
    CHECK(socket.Receive(buffer, sizeof(buffer), 5000) == 6);
    CHECK(std::string(buffer, 6) == "ghijkl");
    CHECK(socket.GetPayloadReceived() == 0);
    socket.Close();
}

TEST_CASE("Frames and a line that arrive together are each read whole, in order") {
    Stand stand;
    CQuarvSocket socket;
    OpenChannel(socket, 4);
    // More than one read-ahead's worth, so that a frame straddles its end.
    std::string burst;
    std::vector<std::string> payloads;
    for (size_t i = 0; i < 20; ++i) {
        // Seven of the twenty frames have 8000 bytes, and the others run from 333 to 6327. The
        // uneven sizes move the frame limits about, so they do not fall at regular places in the
        // stream.
        payloads.push_back(Frame(i % 3 == 0 ? 8000 : i * 333));
        burst += FrameBytes(payloads.back());
    }
    burst += FrameBytes("");
    burst += "qv://h/after.frames?k=1\n";
    stand.server.SendRaw(9902, burst);
    std::vector<char> buffer(8000);
    for (const std::string& payload : payloads) {
        // REQUIRE, because after one wrong length the remaining frames would be compared at the
        // wrong places.
        REQUIRE(socket.Receive(buffer.data(), 8000) == static_cast<int>(payload.size()));
        CHECK(std::string(buffer.data(), payload.size()) == payload);
    }
    CHECK(socket.Receive(buffer.data(), 8000) == 0);
    CQuarvParse record;
    // The line came in the same burst as the frames. Bytes that the frame reader has already
    // fetched must therefore be handed on to the line reader.
    REQUIRE(socket.Receive(&record) > 0);
    CHECK(record.IsCommand("after"));
    socket.Close();
}

TEST_CASE("Duplicate builds a connected socket that announces to its owner") {
    Stand stand;
    CHECK(CQuarvSocket::Duplicate(nullptr, nullptr) == nullptr);
    CQuarvSocket holder;  // keeps Winsock started for the raw socket
    SOCKET raw = qvtest::ConnectBlocking(stand.options.address, 9901);
    REQUIRE(raw != INVALID_SOCKET);
    WSAPROTOCOL_INFOW info{};
    // The information is made for this same process. The copy and the raw socket are then two
    // descriptors of one connection.
    REQUIRE(WSADuplicateSocketW(raw, GetCurrentProcessId(), &info) == 0);
    CSocketOwner owner;
    CQuarvSocket* copy = CQuarvSocket::Duplicate(&info, &owner);
    REQUIRE(copy != nullptr);
    // Must be set before messages are pumped: without a socket the owner records the event and
    // returns, so no line would be read.
    owner.socket = copy;
    // Duplicate sets the connected status itself, as the connection already exists and no
    // FD_CONNECT has been handled.
    CHECK(copy->GetStatus() == SOCK_STATUS_CONNECTED);
    CHECK(copy->GetOwner() == &owner);
    CHECK(PumpUntil([&] { return owner.lines.size() == 1; }, 10000));
    CHECK(stand.CountLog("[M] CQuarvSocket::Duplicate [0] ") == 1);
    copy->Close();
    // The caller owns the copy and deletes it. The raw descriptor has to be closed separately,
    // since closing one leaves the other open.
    delete copy;
    closesocket(raw);
}
