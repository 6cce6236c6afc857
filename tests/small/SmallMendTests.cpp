// qvsmall's guards: a socket hand-over only from a known peer with one whole protocol record, one
// program per user also when two start at once.
#include <winsock2.h>
#include "tests/small/SmallFixtures.h"
#include "programs/qvsmall/SmallApp.h"
#include "common/CommandCodes.h"
#include "common/QuarvBase.h"
#include <memory>

using namespace smalltest;

namespace {

std::wstring SmallProgram() { return qvpipe::BinProgram(L"qvsmall.exe"); }

// A socket of the test connected to the stand-in's main port.
struct TestConnection {
    SOCKET socket = INVALID_SOCKET;
    // Winsock counts its startups, so each object pairs one WSAStartup with the WSACleanup in its
    // destructor. A refused connection ends the case at once, as nothing after it would have a
    // socket to hand over.
    explicit TestConnection(const std::string& address) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(9901);
        to.sin_addr.s_addr = inet_addr(address.c_str());
        REQUIRE(connect(socket, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0);
    }
    ~TestConnection() {
        closesocket(socket);
        WSACleanup();
    }
};

// The caller chooses length apart from the data, so a record can be one byte short or long; data
// must hold at least that many bytes. A code of 0 leaves the field out altogether, which is how
// the "no peer" row is made.
void JoinRecord(CQuarvParse& record, int code, const void* data, int length) {
    record.Reset();
    record.SetCommand("pipe");
    record.SetSubCommand("make");
    record.SetString("status", L"next");
    record.SetString("option", L"join");
    if (code) record.SetInt("code", code);
    record.SetInt("id", 0);
    record.SetHex("data", static_cast<const BYTE*>(data), length);
    record.Build();
}

// True means that the pipe opened and the write was accepted, not that the other side acted on the
// record. The cases look at the log or the server for that.
bool WriteOne(CQuarvBase& peer, CQuarvParse& record) {
    if (peer.PipeOpen() != 1) return false;
    bool ok = peer.PipeWrite(&record) == 1;
    peer.PipeClose();
    return ok;
}

// The noops that reached the server: only a taken-over socket sends one here (no login runs).
int Noops(const SmallStand& stand) { return stand.Requests("noop"); }

}

TEST_CASE("[pipes] [machine] a socket is taken over only from a known peer with one whole protocol record") {
    SmallStand stand;
    qvpipe::CPipeOwner owner;
    CQuarvBase pipe;
    pipe.Start(&owner, CLASS_LUMBREL_CONTROL, PEER_CONTROL, 1);
    std::unique_ptr<CQuarvBase> small(pipe.StartOuter(PEER_SMALL, CLASS_LUMBREL_SMALL));
    REQUIRE(small != nullptr);
    REQUIRE(small->GetOwnerWindow() != nullptr);
    // A duplicated socket can be opened only by the process named in WSADuplicateSocketW, so the
    // child's id is needed before the record can be made.
    const DWORD process = qvpipe::WindowProcess(small->GetOwnerWindow());

    TestConnection connection(stand.options.address);
    WSAPROTOCOL_INFOW info{};
    REQUIRE(WSADuplicateSocketW(connection.socket, process, &info) == 0);

    // The first two rows keep a known peer and spoil only the length: the record is 628 bytes, so
    // they send 627 and 629. The last two send the full length and spoil only the peer. Each row
    // therefore fails for one reason, and each has a log text of its own.
    const struct {
        const char* name;
        int code;
        int length;
        const char* logged;
    } refused[] = {
        {"a short record", PEER_CONTROL, static_cast<int>(sizeof(info)) - 1, "hand-over of 627 bytes is ignored"},
        {"a long record", PEER_CONTROL, static_cast<int>(sizeof(info)) + 1, "hand-over of 629 bytes is ignored"},
        {"a peer the table does not hold", PEER_ACTIVEX, static_cast<int>(sizeof(info)), "unknown peer (code 4)"},
        {"no peer", 0, static_cast<int>(sizeof(info)), "unknown peer (code 0)"},
    };
    // One byte more than the record, so that the long row still reads from memory that belongs to
    // the buffer.
    std::vector<BYTE> bytes(sizeof(info) + 1, 0);
    memcpy(bytes.data(), &info, sizeof(info));
    for (const auto& row : refused) {
        CAPTURE(row.name);
        CQuarvParse join;
        JoinRecord(join, row.code, bytes.data(), row.length);
        REQUIRE(WriteOne(*small, join));
        // The log texts differ from row to row, so a count of 1 can come only from the record just
        // written. Waiting for it also keeps the rows from overlapping.
        CHECK_MESSAGE(qvtest::PumpUntil([&] { return stand.CountLog(row.logged) == 1; }, 10000), stand.LogText());
    }
    // By now all four refusals are in the log, so a socket taken by mistake would have had its
    // chance to greet the server.
    CHECK(Noops(stand) == 0);

    // The record of the starter itself: the socket is taken and greets the server.
    CQuarvParse join;
    // These are the same 628 bytes that the two peer rows sent; only the code differs, so it is
    // the code that decides.
    JoinRecord(join, PEER_CONTROL, &info, static_cast<int>(sizeof(info)));
    REQUIRE(WriteOne(*small, join));
    CHECK_MESSAGE(qvtest::PumpUntil([&] { return Noops(stand) == 1; }, 10000), stand.LogText());
    CHECK(stand.LastRequest("noop", "message") == "Small CLumbrelDlg::OnQuarvCommand");
    CHECK(qvtest::PumpUntil([&] { return owner.HasCommand(MM_STATUS, 0); }, 5000));
}

namespace {
// A window procedure gets no context from the test, so the news that MM_SHOW arrived goes through
// this global. The case clears it before the window exists.
bool g_shown = false;
LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_QUARV_COMMAND && wParam == MM_SHOW) g_shown = true;
    return DefWindowProcW(window, message, wParam, lParam);
}
}

TEST_CASE("[pipes] [machine] a qvsmall that starts while another one is starting gives way to it") {
    SmallStand stand;
    // This test is the copy that holds the instance and has no window yet.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, SmallMutexName());
    REQUIRE(mutex != nullptr);
    // CreateMutexW also returns a handle when the mutex is already there. Only the last error
    // shows that another copy is running, and then this case could not play the first one.
    REQUIRE(GetLastError() != ERROR_ALREADY_EXISTS);
    qvpipe::Process late;
    REQUIRE(late.Start(SmallProgram(), L"/t=small"));
    // The late copy gets two seconds in which it could wrongly open a window of its own while the
    // mutex is held.
    qvtest::Pump(2000);
    CHECK(qvpipe::FindSmallWindow() == nullptr);

    // The first copy's window comes: the late one brings it forward and ends.
    WNDCLASSW standIn{};
    standIn.lpfnWndProc = &StandInProc;
    standIn.hInstance = GetModuleHandleW(nullptr);
    standIn.lpszClassName = CLASS_LUMBREL_SMALL;
    RegisterClassW(&standIn);
    g_shown = false;
    HWND window = CreateWindowExW(0, CLASS_LUMBREL_SMALL, L"first", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    REQUIRE(window != nullptr);
    CHECK(late.WaitExit(20000) == 0);
    CHECK(qvtest::PumpUntil([] { return g_shown; }, 5000));
    CHECK(qvpipe::CountSmallWindows() == 1);
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    DestroyWindow(window);
    UnregisterClassW(CLASS_LUMBREL_SMALL, GetModuleHandleW(nullptr));
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}
