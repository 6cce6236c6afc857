// CQuarvSocket: the error notice, the keep-alive and reconnect threads, their ends, bounded sends
// and what the log shows of the lines.
#include "tests/common/SocketFixtures.h"
#include <memory>
#include "common/QuarvSettings.h"
#include "tests/support/LogCapture.h"
#include <algorithm>
#include <ios>
#include <string>

using qvsock::CSocketOwner;
using qvsock::Field;
using qvsock::Stand;
using qvsock::WaitForHelpers;
using qvtest::PumpUntil;

namespace {

// Fills the way to a server that reads nothing, so that the next send has to wait.
void FillSendPath(CQuarvSocket& socket) {
    // Sends go out without blocking until one fails with WSAEWOULDBLOCK, which shows that neither
    // the local buffer nor the stalled peer will take more. The smaller send buffer lets that
    // happen sooner.
    SOCKET s = socket.GetHandle();
    int small = 4096;
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&small), sizeof(small));
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    std::string junk(4096, 'j');
    bool blocked = false;
    // The cap is 16384 blocks of 4096 bytes, 64 MiB in all. A send that fails for another reason
    // leaves blocked false, so the REQUIRE at the end stops the test instead of letting it go on
    // with a path that still has room.
    for (int i = 0; i < 16384 && !blocked; ++i)
        blocked = send(s, junk.data(), static_cast<int>(junk.size()), 0) < 0 && WSAGetLastError() == WSAEWOULDBLOCK;
    // Back to blocking mode: otherwise the next send would fail at once instead of waiting, and
    // waiting is what the caller needs.
    nonBlocking = 0;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    REQUIRE(blocked);
}

// Connects and pumps messages until the server's greeting has reached the owner. The owner must be
// new, with no lines yet: callers count on from here, so the reply to their first request makes
// lines.size() 2. The owner gets its socket pointer before Connect, because events can arrive as
// soon as messages are pumped.
void ConnectOwned(CSocketOwner& owner, CQuarvSocket& socket) {
    owner.socket = &socket;
    REQUIRE(socket.Create() == 0);
    REQUIRE(socket.Connect() == 0);
    REQUIRE(PumpUntil([&] { return owner.lines.size() == 1; }, 10000));
}

}

// Each row must return the negated error, whether or not a notice is posted. Only the notice
// depends on the status: the same WSAECONNRESET posts for a connected socket and stays quiet once
// the exiting bit is set.
TEST_CASE("CheckError posts the logout notice only for a real error on a socket left to itself") {
    qvtest::ScratchRegistry registry;
    qvtest::ScratchAppData appData;
    CSocketOwner owner;
    CQuarvSocket socket(&owner);
    struct Row { DWORD status; int error; bool posts; };
    const Row rows[] = {
        {SOCK_STATUS_CONNECTED, 0, false},
        {SOCK_STATUS_EXITING | SOCK_STATUS_LOGIN, WSAECONNRESET, false},
        {SOCK_STATUS_CONNECTED, WSAECONNRESET, true},
        {SOCK_STATUS_LOGIN, SOCK_ERROR_READ_CLOSED, true},
    };
    for (const Row& row : rows) {
        INFO("status " << qvsock::Hex(row.status) << " error " << row.error);
        // Cleared for each row, so that the count below sees this row's notice alone.
        owner.commands.clear();
        CHECK(socket.CheckError(row.status, row.error) == -row.error);
        // The notice is posted, not sent, so it shows only after messages are pumped. In the quiet
        // rows the wait gives a wrong notice time to turn up.
        qvtest::Pump(50);
        CHECK(owner.HasCommand(MM_LOGOUT, MM_BROKEN) == row.posts);
        CHECK(owner.commands.size() == (row.posts ? 1u : 0u));
    }
    // Without an owner there is nobody to notify, but the return value and the log line stay the
    // same.
    CQuarvSocket alone;
    CHECK(alone.CheckError(SOCK_STATUS_CONNECTED, WSAECONNRESET) == -WSAECONNRESET);

    // The system's error text is kept on the one log line.
    auto lines = qvtest::DayLogMessages(appData.Path());
    // Error 10054 is WSAECONNRESET. The third row and the ownerless socket both log it with the
    // connected status, hence two lines; the exiting row has another state and the last row
    // another error.
    int found = 0;
    for (const std::string& line : lines)
        if (line.find("[M] Start reconnect thread, Socket State : 0x00000001, Error : 10054, Message : ") == 0) {
            ++found;
            // The prefix searched for is exactly 80 characters long, so a longer line has message
            // text after it.
            CHECK(line.size() > 80);
        }
    CHECK(found == 2);
}

TEST_CASE("The keep-alive thread sends noop after the quiet time and ends when told or when disconnected") {
    Stand stand;
    CQuarvSettings settings;
    settings.SetTimeout(1);
    CQuarvSettings::WriteVersion(L"2.0.0.7");
    CSocketOwner owner;
    CQuarvSocket socket(&owner);
    ConnectOwned(owner, socket);
    const std::string number = std::to_string(socket.GetUniqueNumber());
    // The counter belongs to the class, not to one socket, so the test compares against its value
    // at this point instead of zero.
    const LONG baseline = CQuarvSocket::GetRunningHelpers();

    CHECK(socket.SendMessage(WM_QUARV_COMMAND, MM_KEEPALIVE, MM_START) == 0);
    // A second start while the thread runs also returns 0 but adds no thread: the count stays at
    // baseline + 1, and the start line is logged once.
    CHECK(socket.SendMessage(WM_QUARV_COMMAND, MM_KEEPALIVE, MM_START) == 0);
    CHECK(CQuarvSocket::GetRunningHelpers() == baseline + 1);
    // Two requests, not one, show that the thread goes on after its first noop.
    REQUIRE(PumpUntil([&] { return stand.server.RequestCount("noop") >= 2; }, 10000));
    std::string noop = stand.server.LastRequest("noop");
    CHECK(noop.find("count=") != std::string::npos);
    CHECK(noop.find("version=2.0.0.7") != std::string::npos);
    CHECK(stand.CountLog("[M] Start timeout Process, Timeout : 1, Unique Number : " + number + ".") == 1);
    CHECK(stand.CountLog("/noop.none?count=") >= 2);

    CHECK(socket.SendMessage(WM_QUARV_COMMAND, MM_KEEPALIVE, MM_END) == 0);
    // Checked without waiting: MM_END must not return before the thread has ended.
    CHECK(CQuarvSocket::GetRunningHelpers() == baseline);
    CHECK(stand.CountLog("[M] End timeout Process, Unique Number : " + number + ".") == 1);

    // Without a connection it ends by itself after the quiet time, and can be started again.
    socket.SetStatus(0);
    CHECK(socket.SendMessage(WM_QUARV_COMMAND, MM_KEEPALIVE, MM_START) == 0);
    // Nobody sends MM_END here, so the test has to wait for the thread to leave.
    CHECK(WaitForHelpers(baseline, 5000));
    CHECK(stand.CountLog("[M] Exit timeout check.") == 1);
    CHECK(socket.SendMessage(WM_QUARV_COMMAND, MM_KEEPALIVE, MM_START) == 0);
    CHECK(CQuarvSocket::GetRunningHelpers() == baseline + 1);
    socket.Close();
    CHECK(CQuarvSocket::GetRunningHelpers() == baseline);
}

TEST_CASE("The reconnect thread brings a dropped connection back to the owner") {
    Stand stand;
    CSocketOwner owner;
    CQuarvSocket socket(&owner);
    ConnectOwned(owner, socket);
    // Set by hand in place of a real login, so that the test can see whether this bit survives the
    // reconnection.
    socket.SetStatus(SOCK_STATUS_LOGIN);
    stand.server.DropMainConnections();
    // The owner must have seen the close before the thread starts, otherwise the old connection's
    // event could mix with those of the new one.
    REQUIRE(PumpUntil([&] { return owner.HasRead(SOCK_ERROR_READ_CLOSED); }, 10000));

    CHECK(socket.SendMessage(WM_QUARV_COMMAND, MM_CONNECTION, MM_START) == 0);
    // The first line came over the old connection; the second is the greeting on the new one.
    REQUIRE(PumpUntil([&] { return owner.lines.size() == 2; }, 10000));
    CHECK(owner.CountEvents(FD_CONNECT) == 2);
    CHECK(owner.lines[1].find("/connect.none?status=ok") != std::string::npos);
    // The owner's bits stay; the reconnection is marked for its greeting handler.
    CHECK(socket.GetStatus() == (SOCK_STATUS_RECONNECTED | SOCK_STATUS_LOGIN));
    CHECK(socket.IsConnection());
    // The mark is gone once the connection is back, although the status still tells that it was a
    // reconnection.
    CHECK_FALSE(socket.IsReconnect());
    CHECK(stand.server.ConnectionCount(9901) == 2);
    CHECK(stand.CountLog("[M] Start the thread to reconnect the closed socket, Type : 00010000, State : 40000002.") == 1);
    CHECK(stand.CountLog("[M] Try to connect, Type : 00010000, Time : ") == 1);

    CQuarvParse login;
    login.SetCommand("login");
    login.SetString("id", L"kim");
    login.SetScrambled("pw", L"kim1234", L"kim");
    login.SetString("domain", L"demo");
    login.Build();
    // A full login round trip shows that the new connection carries data both ways. Build comes
    // first, since Send's result is compared with the length of the finished line.
    CHECK(socket.Send(&login) == login.GetLength());
    REQUIRE(PumpUntil([&] { return owner.lines.size() == 3; }, 10000));
    CHECK(owner.lines[2].find("/login.none?status=ok") != std::string::npos);
    socket.Close();
}

TEST_CASE("The reconnect thread tries again until the server is back and stops when told") {
    Stand stand(false);
    CSocketOwner owner;
    CQuarvSocket socket(&owner);
    // Done by hand because ConnectOwned would wait for a greeting, and the server is not running
    // yet.
    owner.socket = &socket;
    socket.SetReconnectInterval(300);
    REQUIRE(socket.Create() == 0);
    const LONG baseline = CQuarvSocket::GetRunningHelpers();
    CHECK(socket.SendMessage(WM_QUARV_COMMAND, MM_CONNECTION, MM_START) == 0);
    CHECK(socket.IsReconnect());
    CHECK(socket.SendMessage(WM_QUARV_COMMAND, MM_CONNECTION, MM_START) == 0);
    // A second try can only follow a failed first one, so this also shows that a failure does not
    // end the thread.
    REQUIRE(stand.WaitForLog("[M] Try to connect, Type : 00010000", 2, 10000));
    CHECK(stand.CountLog("[M] Error reconnection, Type : 00010000, State : 40000000.") >= 1);
    CHECK(CQuarvSocket::GetRunningHelpers() == baseline + 1);

    // While it runs, a failure is its business: the owner gets no logout notice.
    CHECK(socket.CheckError(SOCK_STATUS_CONNECTED, WSAECONNRESET) == -WSAECONNRESET);
    CHECK(socket.SendMessage(WM_QUARV_COMMAND, MM_CONNECTION, MM_ERROR) == 0);
    // Time for a wrong notice to arrive. The same CheckError call posts one in the first test,
    // where no reconnect thread is running.
    qvtest::Pump(100);
    CHECK(owner.commands.empty());
    CHECK(CQuarvSocket::GetRunningHelpers() == baseline + 1);

    stand.Start();
    REQUIRE(PumpUntil([&] { return owner.lines.size() == 1; }, 10000));
    CHECK(owner.CountEvents(FD_CONNECT) == 1);
    // With no login before it, the socket comes back with the connected bit, where the test above
    // kept its login bit.
    CHECK(socket.GetStatus() == (SOCK_STATUS_RECONNECTED | SOCK_STATUS_CONNECTED));
    CHECK(WaitForHelpers(baseline, 2000));  // done once the connection is back

    // A thread that has not got the connection back ends on MM_END, which clears the mark.
    stand.server.Stop();
    CQuarvSocket lonely;
    // Both sockets write to the same log, so the tries made so far are counted before lonely
    // starts. One more than that must be its own.
    int tries = stand.CountLog("[M] Try to connect");
    CHECK(lonely.SendMessage(WM_QUARV_COMMAND, MM_CONNECTION, MM_START) == 0);
    REQUIRE(stand.WaitForLog("[M] Try to connect", tries + 1, 10000));
    CHECK(lonely.IsReconnect());
    CHECK(lonely.SendMessage(WM_QUARV_COMMAND, MM_CONNECTION, MM_END) == 0);
    CHECK(CQuarvSocket::GetRunningHelpers() == baseline);
    CHECK_FALSE(lonely.IsReconnect());
    socket.Close();
}

TEST_CASE("A reconnect try that finds the owner connected again leaves the owner's connection alone") {
    Stand stand(false);
    CSocketOwner owner;
    CQuarvSocket socket(&owner);
    owner.socket = &socket;
    // Long enough to leave a gap after the first failed try in which the owner can connect.
    socket.SetReconnectInterval(2000);
    REQUIRE(socket.Create() == 0);
    const LONG baseline = CQuarvSocket::GetRunningHelpers();
    CHECK(socket.SendMessage(WM_QUARV_COMMAND, MM_CONNECTION, MM_START) == 0);
    // The server may start only after this failure, or the thread's first try could succeed and
    // take the connection itself.
    REQUIRE(stand.WaitForLog("[M] Error reconnection, Type : 00010000", 1, 10000));

    // Between two tries the owner connects by itself.
    stand.Start();
    REQUIRE(socket.Create() == 0);
    REQUIRE(socket.Connect() == 0);
    REQUIRE(PumpUntil([&] { return owner.CountEvents(FD_CONNECT) == 1; }, 10000));
    // Kept for comparison: a try that replaced or closed the owner's connection would change the
    // handle.
    SOCKET own = socket.GetHandle();
    REQUIRE(own != 0);

    REQUIRE(stand.WaitForLog("[M] Try to connect, Type : 00010000", 2, 10000));
    // The thread ends by itself on finding the connection there, with no MM_END.
    CHECK(WaitForHelpers(baseline, 5000));
    CHECK(socket.GetHandle() == own);
    CHECK_FALSE(socket.IsReconnect());
    CHECK(stand.CountLog("[M] Initialize the Socket connection unique number") == 1);  // the owner's own
    CHECK(owner.CountEvents(FD_CONNECT) == 1);
    socket.Close();
}

TEST_CASE("Close and the destructor end every helper thread") {
    Stand stand(false);
    const LONG baseline = CQuarvSocket::GetRunningHelpers();
    // On the heap, so that the second round can run the destructor at a chosen point. That round
    // reuses the socket closed in the first, which shows that its threads can be started again
    // after Close.
    CQuarvSocket* socket = new CQuarvSocket();
    for (int round = 0; round < 2; ++round) {
        INFO((round == 0 ? "Close" : "destructor"));
        REQUIRE(socket->SendMessage(WM_QUARV_COMMAND, MM_KEEPALIVE, MM_START) == 0);
        REQUIRE(socket->SendMessage(WM_QUARV_COMMAND, MM_CONNECTION, MM_START) == 0);
        REQUIRE(socket->SendMessage(WM_QUARV_COMMAND, MM_RECEIVE, MM_START) == 0);
        // The receive thread has no work and is gone at once.
        CHECK(WaitForHelpers(baseline + 2, 2000));
        if (round == 0) {
            socket->Close();
            CHECK_FALSE(socket->IsReconnect());
            CHECK(socket->GetStatus() == 0);
        } else {
            delete socket;
            socket = nullptr;
        }
        CHECK(CQuarvSocket::GetRunningHelpers() == baseline);  // ended, not left running
    }
}

TEST_CASE("Stopping the keep-alive thread takes it out of a send that waits on a stalled server") {
    Stand stand;
    // Set before connecting, so that the server never starts to read from this connection.
    stand.server.SetStallMain(true);
    CQuarvSettings settings;
    settings.SetTimeout(1);
    CQuarvSocket socket;  // no owner: its sends wait without a time limit
    REQUIRE(socket.Create() == 0);
    REQUIRE(socket.Connect() == 0);
    // The keep-alive thread ends by itself on a socket without a connected status, and no owner is
    // there to set it.
    socket.SetStatus(SOCK_STATUS_CONNECTED);
    CQuarvParse record;
    // Takes the greeting off the connection with a blocking read.
    REQUIRE(socket.Receive(&record) > 0);
    FillSendPath(socket);
    const LONG baseline = CQuarvSocket::GetRunningHelpers();
    REQUIRE(socket.SendMessage(WM_QUARV_COMMAND, MM_KEEPALIVE, MM_START) == 0);
    // The line is logged just before it goes out: the thread is then inside the send.
    REQUIRE(stand.WaitForLog("/noop.none?count=", 1, 10000));
    // Gives the thread time to get from the log line into the send. That it still runs afterwards
    // shows that the send is waiting.
    qvtest::Pump(300);
    CHECK(CQuarvSocket::GetRunningHelpers() == baseline + 1);
    DWORD start = GetTickCount();
    CHECK(socket.SendMessage(WM_QUARV_COMMAND, MM_KEEPALIVE, MM_END) == 0);
    // The unsigned difference stays right even if the tick count wraps between the two readings.
    CHECK(GetTickCount() - start < 5000);
    CHECK(CQuarvSocket::GetRunningHelpers() == baseline);
    // The interrupted send comes back as an error, logged once with its negative value.
    CHECK(stand.CountLog("[M] Return value -") == 1);
    // Part of the line may have gone out: the connection is not used any more.
    CHECK(socket.GetHandle() == 0);
    socket.Close();
}

TEST_CASE("A send on a thread with windows to a stalled server fails within its bound") {
    for (bool owned : {true, false}) {
        CAPTURE(owned);
        Stand stand;
        stand.server.SetStallMain(true);
        CSocketOwner owner;
        std::unique_ptr<CQuarvSocket> socket(owned ? new CQuarvSocket(&owner) : new CQuarvSocket());
        // A blocking socket used on a window's thread: the window is all that marks the thread.
        CWnd window;
        if (owned) {
            ConnectOwned(owner, *socket);
        } else {
            // Never shown: it only has to exist on this thread.
            REQUIRE(window.CreateEx(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
            REQUIRE(socket->Create() == 0);
            REQUIRE(socket->Connect() == 0);
            socket->SetStatus(SOCK_STATUS_CONNECTED);
        }
        const DWORD sendTimeout = 300;
        socket->SetSendTimeout(sendTimeout);
        int small = 4096;
        setsockopt(socket->GetHandle(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&small), sizeof(small));
        CQuarvParse big;
        big.SetCommand("noop");
        // With over 4000 characters in each line, the small buffer and the server's side fill
        // after fewer sends.
        big.SetString("message", std::wstring(4000, L'n').c_str());
        big.Build();
        int result = 0;
        DWORD longest = 0;
        int sends = 0;
        // Early sends succeed while there is room. The loop ends at the first negative result, and
        // its cap keeps a server that does read from holding the test forever.
        for (; sends < 20000 && result >= 0; ++sends) {
            DWORD start = GetTickCount();
            result = socket->Send(&big);
            // The limit applies to each send, so the slowest single call is measured, not the sum.
            longest = std::max(longest, GetTickCount() - start);
        }
        CHECK_MESSAGE(result == -WSAETIMEDOUT, "after " << sends << " sends");
        // With a timeout of 300, the slowest send must stay below 3300 milliseconds.
        CHECK(longest < sendTimeout + 3000);  // the bound and the time the system takes to cancel
        CHECK(socket->GetHandle() == 0);
        // The sending mark must be cleared on the failure path too.
        CHECK_FALSE(socket->GetStatus(SOCK_STATUS_SENDING));
        socket->Close();
        // Only the ownerless round created the window, so the handle is checked first.
        if (window.GetSafeHwnd()) window.DestroyWindow();
    }
}

TEST_CASE("Sent and received lines are logged with their passwords masked") {
    Stand stand;
    CSocketOwner owner;
    CQuarvSocket socket(&owner);
    ConnectOwned(owner, socket);
    CQuarvParse login;
    login.SetCommand("login");
    login.SetString("id", L"kim");
    login.SetScrambled("pw", L"kim1234", L"kim");
    login.SetString("domain", L"demo");
    login.SetScrambled("oldname", L"Old#Secret9", L"kim");
    login.Build();
    // Build has scrambled both values, so the line sent does not hold the plain words; the log
    // must show neither form.
    REQUIRE(socket.Send(&login) == login.GetLength());
    REQUIRE(PumpUntil([&] { return owner.lines.size() == 2; }, 10000));
    // Here the password arrives in plain text, so it has to be masked by its field name.
    stand.server.SendRaw(9901, "qv://h/user.list?id=lee&pw=PlainWord77&name=Lee\n");
    stand.server.SendRaw(9901, "qv://h/file.none?data=Hidden55&name=x\n");
    REQUIRE(PumpUntil([&] { return owner.lines.size() == 4; }, 10000));
    // Masking concerns the log alone: the owner still gets the data unchanged.
    CHECK(owner.lines[3].find("Hidden55") != std::string::npos);

    std::string log = stand.LogText();
    // Looks for the plain words as well as the values held in the login record, since either would
    // give the password away.
    for (std::string secret : {std::string("kim1234"), std::string(login.GetValue("pw")), std::string("Old#Secret9"),
                               std::string(login.GetValue("oldname")), std::string("PlainWord77"),
                               std::string("Hidden55")}) {
        CHECK_MESSAGE(log.find(secret) == std::string::npos, secret << " is in the log");
    }
    CHECK(stand.CountLog("[S] qv://") == 1);
    CHECK(stand.CountLog("/login.none?id=kim&pw=****&domain=demo&oldname=****") == 1);
    CHECK(stand.CountLog("[R] qv://h/user.list?id=lee&pw=****&name=Lee") == 1);
    // The line with the data field is left out of the log altogether, not masked.
    CHECK(stand.CountLog("file.none") == 0);
    socket.Close();
}
