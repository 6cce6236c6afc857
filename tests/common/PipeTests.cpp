// Program links over named pipes: the peer table, records between two processes, the user
// hand-over, the checks of the other end, the teardown notices and the start of qvsmall.
// Cases marked [pipes] use the programs' fixed pipe names and run one at a time.
#include "tests/common/PipeFixtures.h"
#include "common/CommandCodes.h"
#include "common/PeerCheck.h"
#include "common/PipeSecurity.h"
#include "common/QuarvBase.h"
#include "common/QuarvOuter.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocket.h"
#include <process.h>
#include <cstring>
#include <memory>
#include <string>

using qvpipe::Field;
using qvpipe::MakeRecord;
using qvpipe::Utf8;
using qvpipe::WriteAll;

namespace {

const wchar_t kServeSmall[] = L"/m=serve /c=ClassNameLumbrelSmall /t=3 /r=3";

std::string WindowText(HWND window) { return std::to_string(HandleToLong(window)); }

void MakeLogin(CQuarvParse& login, const wchar_t* id, const wchar_t* password) {
    MakeRecord(login, "login", "none", {{"status", L"next"}, {"domain", L"example"}, {"id", id}});
    login.SetScrambled("pw", password, id);
    login.Build();
}

// Ends every qvsmall that a case started, also when the case fails half-way.
struct SmallGuard {
    SmallGuard() { REQUIRE_MESSAGE(qvpipe::FindSmallWindow() == nullptr, "a qvsmall is already running"); }
    ~SmallGuard() { qvpipe::CloseSmall(); }
};

}

TEST_CASE("[pipes] the peer table gives every peer type its slot") {
    qvpipe::Stand stand;
    struct Row {
        int type;
        const wchar_t* name;
    };
    const Row rows[] = {{PEER_SMALL, CLASS_LUMBREL_SMALL},     {PEER_EXEC, CLASS_LUMBREL_EXEC},
                        {PEER_UPDATE, CLASS_LUMBREL_UPDATE},   {PEER_CONTROL, CLASS_LUMBREL_CONTROL},
                        {PEER_CONTROLX, CLASS_LUMBREL_CONTROLX}, {PEER_EXPLORER, CLASS_LUMBREL_EXPLORER}};
    {
        CQuarvBase server;
        REQUIRE(server.Start(nullptr, CLASS_LUMBREL_CONTROLX, PEER_ACTIVEX2, 16) == 1);
        CHECK(CQuarvBase::GetGlobal() == &server);
        CHECK(server.GetMode() == PIPE_MODE_SERVER);
        CHECK(server.GetOuter(PEER_ACTIVEX2) == &server);
        CHECK(server.GetOuter(PEER_ACTIVEX) == &server);
        CHECK(server.GetOuter(0) == &server);
        CHECK(server.GetOuter(99) == &server);
        for (const Row& row : rows) {
            INFO("type " << row.type);
            CQuarvBase* peer = server.GetOuter(row.type);
            REQUIRE(peer != nullptr);
            CHECK(peer != &server);
            CHECK(peer->GetMode() == PIPE_MODE_CLIENT);
            CHECK(peer->GetType() == row.type);
            CHECK(Utf8(peer->GetName()) == Utf8(row.name));
            CHECK(peer->GetOwnerWindow() == nullptr);  // nothing runs
            CHECK(peer->GetOuter(row.type) == nullptr);
        }
        server.Stop();
        CHECK(CQuarvBase::GetGlobal() == nullptr);
    }
    CHECK(stand.CountLog("CQuarvBase::PipeOpen::ServerAvailable ClassNameLumbrelControlX [ClassNameLumbrelSmall]") == 1);

    CQuarvBase server;
    REQUIRE(server.Start(nullptr, CLASS_LUMBREL_CONTROL, PEER_CONTROL, 1) == 1);
    CHECK(server.GetOuter(PEER_CONTROL) == &server);
    CQuarvBase* activeX = server.GetOuter(PEER_ACTIVEX);
    REQUIRE(activeX != &server);
    CHECK(Utf8(activeX->GetName()) == "ClassNameLumbrelActiveX");
    CHECK(server.GetOuter(PEER_ACTIVEX2) == activeX);

    // Only the small transfer program is ever started.
    CHECK(server.StartOuter(0, CLASS_LUMBREL_SMALL) == nullptr);
    CHECK(server.StartOuter(PEER_SMALL, nullptr) == nullptr);
    CHECK(server.StartOuter(PEER_CONTROL, CLASS_LUMBREL_CONTROL) == &server);
    std::unique_ptr<CQuarvBase> update(server.StartOuter(PEER_UPDATE, CLASS_LUMBREL_UPDATE));
    REQUIRE(update != nullptr);
    CHECK(update->GetMode() == PIPE_MODE_CLIENT);
    CHECK(update->GetOwnerWindow() == nullptr);
    CHECK(stand.CountLog("CQuarvOuter::StartOuter") == 0);
}

TEST_CASE("[pipes] two programs exchange records over their pipes") {
    qvpipe::Stand stand;
    qvpipe::CPipeOwner owner;
    CQuarvBase server;
    server.Start(&owner, CLASS_LUMBREL_CONTROL, PEER_CONTROL, 1);
    REQUIRE(server.IsReceiving());

    qvpipe::Peer peer(stand, kServeSmall);
    REQUIRE(peer.WaitFor("ready "));
    HWND peerWindow = peer.Window();
    REQUIRE(peerWindow != nullptr);
    // The peer's handshake learned this program's window and range.
    CHECK(peer.Count("slot 11 type 11 range 1 window " + WindowText(owner.m_hWnd)) == 1);

    std::unique_ptr<CQuarvBase> small(server.Connect(PEER_SMALL, CLASS_LUMBREL_SMALL));
    REQUIRE(small != nullptr);
    REQUIRE(small.get() != &server);
    CHECK(small->GetOwnerWindow() == peerWindow);
    CHECK(small->GetType() == PEER_SMALL);
    CHECK(small->GetRange() == 3);

    // A row with "next" keeps the connection open; the one with "end" is delivered, then ends it.
    CQuarvParse row, last;
    MakeRecord(row, "file", "none", {{"status", L"next"}, {"name", L"a.txt"}});
    MakeRecord(last, "file", "none", {{"status", L"end"}});
    REQUIRE(WriteAll(*small, {&row, &last}));
    REQUIRE(peer.WaitFor("record file.none status=end"));
    CHECK(peer.Count("record file.none status=next") == 1);

    // The server waits for the next writer; a "pipe"/"check" with "end" only ends the connection.
    CQuarvParse echo, done;
    MakeRecord(echo, "test", "echo", {{"status", L"next"}, {"to", L"11"}, {"message", L"hello there"}});
    MakeRecord(done, "pipe", "check", {{"status", L"end"}});
    REQUIRE(WriteAll(*small, {&echo, &done}));
    REQUIRE(qvtest::PumpUntil([&] { return owner.Find("test", "reply").size() == 2; }, 15000));
    auto replies = owner.Find("test", "reply");
    CHECK(Field(*replies[0], "status") == "next");
    CHECK(Field(*replies[0], "message") == "hello there");
    CHECK(Field(*replies[1], "status") == "end");
    CHECK(peer.Count("echo 111") == 1);

    // Handshakes are answered, never delivered.
    CHECK(peer.Count("record pipe.") == 0);
    CHECK(owner.Find("pipe").empty());
    CHECK(stand.CountLog("Pipe[R] ") > 0);
    CHECK(stand.CountLog("Pipe[W] ") > 0);

    // A program that ends tells the peers it knew.
    CHECK(peer.Close() == 0);
    CHECK(qvtest::PumpUntil([&] { return owner.HasCommand(MM_PEER + PEER_SMALL, MM_END); }, 5000));
}

TEST_CASE("[pipes] the user is handed over and stays out of the log") {
    qvpipe::Stand stand;
    qvpipe::CPipeOwner owner;
    CQuarvBase server;
    server.Start(&owner, CLASS_LUMBREL_CONTROL, PEER_CONTROL, 1);
    qvpipe::Peer peer(stand, kServeSmall);
    REQUIRE(peer.WaitFor("ready "));
    std::unique_ptr<CQuarvBase> small(server.Connect(PEER_SMALL, CLASS_LUMBREL_SMALL));
    REQUIRE(small->GetOwnerWindow() == peer.Window());

    // The peer hands its logged-in user to this program.
    const std::wstring password = L"Zq7-secret-Pw";
    CQuarvParse handover, done;
    MakeRecord(handover, "test", "handover",
               {{"status", L"next"}, {"to", L"11"}, {"id", L"alice"}, {"domain", L"example"}, {"pw", password}, {"logged", L"1"}});
    MakeRecord(done, "pipe", "check", {{"status", L"end"}});
    REQUIRE(WriteAll(*small, {&handover, &done}));
    REQUIRE(qvtest::PumpUntil([&] { return owner.Find("pipe", "make").size() == 2; }, 15000));
    auto made = owner.Find("pipe", "make");
    CHECK(Field(*made[0], "status") == "next");
    CHECK(Field(*made[0], "option") == "user");
    CHECK(made[0]->GetInt("type") == PEER_SMALL);
    CHECK(made[0]->GetInt("range") == 3);
    CHECK(LongToHandle(made[0]->GetInt("owner")) == peer.Window());
    std::unique_ptr<CQuarvParse> info(made[0]->GetInfo());
    REQUIRE(info != nullptr);
    CHECK(info->IsCommand("login"));
    CHECK(Field(*info, "id") == "alice");
    CHECK(Field(*info, "domain") == "example");
    CHECK(Field(*info, "pw") == Utf8(password));
    CHECK(Field(*made[1], "status") == "end");
    CHECK(peer.Count("handover 1") == 1);

    // Not logged in: only the end of the hand-over.
    MakeRecord(handover, "test", "handover",
               {{"status", L"next"}, {"to", L"11"}, {"id", L"alice"}, {"domain", L"example"}, {"pw", password}, {"logged", L"0"}});
    REQUIRE(WriteAll(*small, {&handover, &done}));
    REQUIRE(qvtest::PumpUntil([&] { return owner.Find("pipe", "make").size() == 3; }, 15000));
    CHECK(Field(*owner.Find("pipe", "make")[2], "status") == "end");
    CHECK(peer.Count("handover 1") == 2);

    // Both programs wrote to this log; the password is in it in no form: plain, scrambled, or
    // inside the hex copy of the login line.
    CHECK(stand.CountLog("CQuarvBase::SendSocketData.IsLogin 02 alice@example") == 1);
    CHECK(stand.CountLog("login.") == 0);  // the login record itself is in no line
    CHECK(stand.CountLog("pipe.make?status=next&option=user") >= 2);  // written and read
    std::string log = stand.LogText();
    std::string hex = made[0]->GetValue("info");
    REQUIRE(hex.size() > 64);
    CHECK(log.find(Utf8(password)) == std::string::npos);
    CHECK(log.find(info->GetValue("pw")) == std::string::npos);
    CHECK(log.find(hex.substr(hex.size() / 2 - 32, 64)) == std::string::npos);
}

TEST_CASE("[pipes] a client from outside the program folder is refused") {
    qvpipe::Stand stand;
    qvpipe::CPipeOwner owner;
    CQuarvBase server;
    server.Start(&owner, CLASS_LUMBREL_CONTROL, PEER_CONTROL, 1);
    REQUIRE(server.IsReceiving());

    std::wstring elsewhere = stand.folder.Path() + L"\\elsewhere";
    REQUIRE(qvpipe::CopyProgram(L"qvpipepeer.exe", elsewhere, L"qvpipepeer.exe"));
    {
        qvpipe::Peer rogue(stand, L"/m=rawwrite /c=ClassNameLumbrelControl", elsewhere + L"\\qvpipepeer.exe");
        REQUIRE(rogue.WaitFor("rawwrite done"));
    }
    REQUIRE(qvtest::PumpUntil([&] { return stand.CountLog("refused a client") == 1; }, 5000));
    CHECK(stand.CountLog("\\elsewhere\\qvpipepeer.exe") == 1);
    CHECK(owner.Find("test").empty());

    // The same program from this installation's folder gets through: the server still listens.
    // Clients are served one after the other, so once its two records are in, none of the refused
    // client's can still come.
    {
        qvpipe::Peer trusted(stand, L"/m=rawwrite /c=ClassNameLumbrelControl");
        REQUIRE(trusted.WaitFor("rawwrite done"));
    }
    REQUIRE(qvtest::PumpUntil([&] { return owner.Find("test", "rogue").size() == 2; }, 5000));
    CHECK(stand.CountLog("refused a client") == 1);
}

TEST_CASE("[pipes] the user is not handed over to a server from outside the program folder") {
    qvpipe::Stand stand;
    std::wstring elsewhere = stand.folder.Path() + L"\\elsewhere";
    REQUIRE(qvpipe::CopyProgram(L"qvpipepeer.exe", elsewhere, L"qvpipepeer.exe"));
    CQuarvSocket socket;
    socket.SetStatus(SOCK_STATUS_CONNECTED | SOCK_STATUS_LOGIN);
    CQuarvParse login;
    MakeLogin(login, L"alice", L"Zq7-secret-Pw");

    qvpipe::CPipeOwner owner;
    CQuarvBase server;
    {
        qvpipe::Peer rogue(stand, L"/m=rawserve /c=ClassNameLumbrelSmall /t=3 /r=3", elsewhere + L"\\qvpipepeer.exe");
        REQUIRE(rogue.WaitFor("listening"));
        // The handshake at the start does not take the rogue for the peer.
        server.Start(&owner, CLASS_LUMBREL_CONTROL, PEER_CONTROL, 1);
        CQuarvBase* small = server.GetOuter(PEER_SMALL);
        CHECK(small->GetOwnerWindow() == nullptr);
        REQUIRE(rogue.WaitFor("client "));

        CHECK(small->SendSocketData(&socket, &login) == 0);
        REQUIRE(qvtest::PumpUntil([&] { return rogue.Count("client ") == 2; }, 5000));
        for (const std::string& line : rogue.Lines())
            if (line.compare(0, 7, "client ") == 0) CHECK_MESSAGE(line.find(" bytes 0") != std::string::npos, line);
        CHECK(stand.CountLog("refused the server of [ClassNameLumbrelSmall]") == 2);
    }

    // A server of this installation gets the hand-over.
    qvpipe::Peer trusted(stand, L"/m=rawserve /c=ClassNameLumbrelSmall /t=3 /r=3");
    REQUIRE(trusted.WaitFor("listening"));
    CHECK(server.GetOuter(PEER_SMALL)->SendSocketData(&socket, &login) == 1);
    REQUIRE(trusted.WaitFor("client "));
    CHECK(trusted.Value("client ").find(" bytes 0") == std::string::npos);
}

TEST_CASE("a library of this installation makes its host program a peer") {
    qvpipe::Stand stand;
    // A host program elsewhere that loads the libraries from the installation's folder.
    std::wstring hostFolder = stand.folder.Path() + L"\\host";
    REQUIRE(qvpipe::CopyProgram(L"qvpipepeer.exe", hostFolder, L"host.exe", false));
    wchar_t path[8192] = {};
    GetEnvironmentVariableW(L"PATH", path, 8192);
    SetEnvironmentVariableW(L"PATH", (qvpipe::BinFolder() + L";" + path).c_str());
    qvpipe::Peer host(stand, L"/m=idle", hostFolder + L"\\host.exe");
    SetEnvironmentVariableW(L"PATH", path);
    REQUIRE(host.WaitFor("ready "));

    std::wstring rogueFolder = stand.folder.Path() + L"\\elsewhere";
    REQUIRE(qvpipe::CopyProgram(L"qvpipepeer.exe", rogueFolder, L"host.exe"));
    qvpipe::Peer rogue(stand, L"/m=idle", rogueFolder + L"\\host.exe");
    qvpipe::Peer own(stand, L"/m=idle");
    REQUIRE(rogue.WaitFor("ready "));
    REQUIRE(own.WaitFor("ready "));

    const wchar_t* const frameHost[] = {L"qvframe.dll", nullptr};
    struct Row {
        const char* what;
        DWORD process;
        const wchar_t* const* hosts;
        bool accepted;
    };
    const Row rows[] = {
        {"a program of this folder", own.GetProcess().Id(), g_peerHostModules, true},
        {"this program", GetCurrentProcessId(), g_peerHostModules, true},
        {"a host of the library", host.GetProcess().Id(), frameHost, true},
        {"a host without the library", host.GetProcess().Id(), g_peerHostModules, false},
        {"a copy with libraries of its own", rogue.GetProcess().Id(), frameHost, false},
        {"no process", 0, g_peerHostModules, false},
    };
    for (const Row& row : rows) {
        CString why;
        bool accepted = IsInstallationProcess(row.process, &why, row.hosts);
        CHECK_MESSAGE(accepted == row.accepted, row.what << ": " << qvtest::Narrow(why));
        CHECK_MESSAGE(why.IsEmpty() == row.accepted, row.what);
    }
}

TEST_CASE("[pipes] a peer that never answers does not hold the caller") {
    qvpipe::Stand stand;
    struct Mute {
        HANDLE pipe = INVALID_HANDLE_VALUE;
        HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    } mute;
    mute.pipe = CreateNamedPipeW(L"\\\\.\\PIPE\\ClassNameLumbrelSmall", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                 4096, 4096, 0, nullptr);
    REQUIRE(mute.pipe != INVALID_HANDLE_VALUE);
    // Takes the client and its lines, and answers nothing until released.
    struct Serve {
        static unsigned __stdcall Run(void* context) {
            auto* m = static_cast<Mute*>(context);
            ConnectNamedPipe(m->pipe, nullptr);
            WaitForSingleObject(m->release, 30000);
            DisconnectNamedPipe(m->pipe);
            return 0;
        }
    };
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &Serve::Run, &mute, 0, nullptr));
    REQUIRE(thread != nullptr);

    CQuarvBase small;
    small.InitPeer(nullptr, CLASS_LUMBREL_SMALL, PEER_SMALL, 0);
    DWORD start = GetTickCount();
    small.Connect();
    DWORD elapsed = GetTickCount() - start;
    // At most the open, the write and the read of the introduction, each within its own bound.
    CHECK(elapsed < PIPE_OPEN_TIMEOUT + 2 * PIPE_IO_TIMEOUT + 1000);
    CHECK(small.GetOwnerWindow() == nullptr);
    CHECK(small.GetType() == PEER_SMALL);

    SetEvent(mute.release);
    WaitForSingleObject(thread, 30000);
    CloseHandle(thread);
    CloseHandle(mute.pipe);
    CloseHandle(mute.release);
}

TEST_CASE("[pipes] the pipe is made only as its first instance") {
    qvpipe::Stand stand;
    // A pipe of the same name made before, open to any number of instances.
    HANDLE squatter = CreateNamedPipeW(L"\\\\.\\PIPE\\ClassNameLumbrelControl", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                       PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
    REQUIRE(squatter != INVALID_HANDLE_VALUE);
    {
        CQuarvBase server;
        CHECK(server.Start(nullptr, CLASS_LUMBREL_CONTROL, PEER_CONTROL, 1) == 1);
        CHECK_FALSE(server.IsReceiving());
        CHECK(CQuarvBase::GetGlobal() == &server);
    }
    CHECK(stand.CountLog("[E] Cannot create the pipe.") == 1);
    CHECK(stand.CountLog("[M] Start the thread for receiving the pipe data.") == 0);
    CloseHandle(squatter);

    CQuarvBase server;
    server.Start(nullptr, CLASS_LUMBREL_CONTROL, PEER_CONTROL, 1);
    CHECK(server.IsReceiving());
    CHECK(qvtest::PumpUntil([&] { return stand.CountLog("[M] Start the thread for receiving the pipe data.") == 1; }, 5000));
}

TEST_CASE("the pipe's security grants the current user alone") {
    CPipeSecurity security;
    REQUIRE(security.IsValid());
    REQUIRE(security.GetAttributes() != nullptr);
    CHECK(security.GetAttributes()->lpSecurityDescriptor == security.GetDescriptor());
    CHECK_FALSE(security.GetAttributes()->bInheritHandle);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    REQUIRE(GetSecurityDescriptorDacl(security.GetDescriptor(), &present, &dacl, &defaulted));
    REQUIRE(present);
    REQUIRE(dacl != nullptr);  // a null list would let everybody in
    REQUIRE(dacl->AceCount == 1);
    ACCESS_ALLOWED_ACE* ace = nullptr;
    REQUIRE(GetAce(dacl, 0, reinterpret_cast<void**>(&ace)));
    CHECK(ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE);
    std::vector<BYTE> user;
    REQUIRE(GetProcessUser(GetCurrentProcessId(), user));
    CHECK(EqualSid(reinterpret_cast<PSID>(&ace->SidStart), reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid));
}

TEST_CASE("[pipes] a program that ends tells every peer it knew") {
    qvpipe::Stand stand;
    qvpipe::Peer small(stand, kServeSmall);
    qvpipe::Peer activeX(stand, L"/m=serve /c=ClassNameLumbrelActiveX /t=16 /r=16");
    REQUIRE(small.WaitFor("ready "));
    REQUIRE(activeX.WaitFor("ready "));
    qvpipe::CPipeOwner owner;
    {
        CQuarvBase server;
        server.Start(&owner, CLASS_LUMBREL_CONTROL, PEER_CONTROL, 1);
        CHECK(server.GetOuter(PEER_SMALL)->GetOwnerWindow() == small.Window());
        CHECK(server.GetOuter(PEER_ACTIVEX)->GetOwnerWindow() == activeX.Window());
        CHECK(server.GetOuter(PEER_ACTIVEX)->GetType() == PEER_ACTIVEX2);
        CHECK(server.GetOuter(PEER_ACTIVEX)->GetRange() == 16);
    }
    CHECK(CQuarvBase::GetGlobal() == nullptr);
    const std::string notice = "command " + std::to_string(MM_PEER + PEER_CONTROL) + " " + std::to_string(MM_END);
    REQUIRE(small.WaitFor(notice, 5000));
    REQUIRE(activeX.WaitFor(notice, 5000));
    // A close posted now reaches each peer after anything posted before it: once they have ended,
    // every notice they were sent is in their reports.
    small.Close();
    activeX.Close();
    CHECK(small.Count(notice) == 1);
    CHECK(activeX.Count(notice) == 1);
}

TEST_CASE("[pipes] qvsmall starts once and comes forward on MM_SHOW") {
    qvpipe::Stand stand;
    SmallGuard guard;
    // A setting that points elsewhere does not choose the program.
    std::wstring other = stand.folder.Path() + L"\\other";
    REQUIRE(qvpipe::CopyProgram(L"qvpipepeer.exe", other, L"qvsmall.exe"));
    CQuarvSettings::WriteProgramFolder(other.c_str());

    qvpipe::CPipeOwner owner;
    CQuarvBase server;
    server.Start(&owner, CLASS_LUMBREL_CONTROL, PEER_CONTROL, 1);
    std::unique_ptr<CQuarvBase> small(server.StartOuter(PEER_SMALL, CLASS_LUMBREL_SMALL));
    REQUIRE(small != nullptr);
    HWND window = small->GetOwnerWindow();
    REQUIRE(window != nullptr);
    CHECK(window == qvpipe::FindSmallWindow());
    CHECK(Utf8(qvpipe::ProcessImage(qvpipe::WindowProcess(window))) == Utf8(qvpipe::BinProgram(L"qvsmall.exe")));
    CHECK_FALSE(qvpipe::FileExists(other + L"\\qvsmall.exe.ran"));
    CHECK(stand.CountLog("CQuarvOuter::StartOuter ClassNameLumbrelControl ---> ClassNameLumbrelSmall [\"" +
                         Utf8(qvpipe::BinProgram(L"qvsmall.exe")) + "\" /t=small /h=" + WindowText(owner.m_hWnd) +
                         " /s=0 /p=11]") == 1);

    // The user and a status text: qvsmall takes the user and relays the text to its starter.
    CQuarvSocket socket;
    socket.SetStatus(SOCK_STATUS_CONNECTED | SOCK_STATUS_LOGIN);
    CQuarvParse login;
    MakeLogin(login, L"alice", L"Zq7-secret-Pw");
    REQUIRE(small->SendSocketData(&socket, &login) == 1);
    // Start is enabled once a user is known.
    CHECK(qvtest::PumpUntil([&] { return IsWindowEnabled(GetDlgItem(window, IDOK)) != FALSE; }, 5000));
    CQuarvParse text, end;
    MakeRecord(text, "message", "list", {{"status", L"next"}, {"message", L"Transfer done"}});
    MakeRecord(end, "message", "list", {{"status", L"end"}});
    REQUIRE(WriteAll(*small, {&text, &end}));
    REQUIRE(qvtest::PumpUntil([&] { return owner.Find("message", "list").size() == 2; }, 10000));
    CHECK(Field(*owner.Find("message", "list")[0], "message") == "Transfer done");

    auto minimise = [&] {
        ShowWindow(window, SW_MINIMIZE);
        return qvtest::PumpUntil([&] { return IsIconic(window) != FALSE; }, 5000);
    };
    auto restored = [&] { return qvtest::PumpUntil([&] { return IsIconic(window) == FALSE; }, 5000); };

    REQUIRE(minimise());
    CHECK(small->ActivateOuter() == small.get());
    CHECK(restored());

    // Started again: the running one comes forward, no second copy.
    REQUIRE(minimise());
    std::unique_ptr<CQuarvBase> again(server.StartOuter(PEER_SMALL, CLASS_LUMBREL_SMALL));
    REQUIRE(again != nullptr);
    CHECK(again->GetOwnerWindow() == window);
    CHECK(restored());
    CHECK(stand.CountLog("CQuarvOuter::StartOuter ") == 1);

    // Run by hand a second time: it hands over to the running one and ends.
    REQUIRE(minimise());
    qvpipe::Process second;
    REQUIRE(second.Start(qvpipe::BinProgram(L"qvsmall.exe"), L"/t=small /p=11"));
    CHECK(second.WaitExit(10000) == 0);
    CHECK(restored());
    CHECK(qvpipe::CountSmallWindows() == 1);

    // Closing qvsmall tells its starter.
    qvpipe::CloseSmall();
    CHECK(qvtest::PumpUntil([&] { return owner.HasCommand(MM_PEER + PEER_SMALL, MM_END); }, 5000));
}

TEST_CASE("[pipes] qvsmall is started from the folder of the running module by its quoted path") {
    qvpipe::Stand stand;
    SmallGuard guard;
    // The installation in a folder with a blank; a program where the unquoted path would end,
    // and another where the setting points.
    std::wstring root = stand.folder.Path();
    std::wstring installed = root + L"\\pipe dir";
    REQUIRE(qvpipe::CopyProgram(L"qvpipepeer.exe", installed, L"qvpipepeer.exe"));
    REQUIRE(qvpipe::CopyProgram(L"qvsmall.exe", installed, L"qvsmall.exe"));
    REQUIRE(qvpipe::CopyProgram(L"qvpipepeer.exe", root, L"pipe.exe"));
    std::wstring other = root + L"\\other";
    REQUIRE(qvpipe::CopyProgram(L"qvpipepeer.exe", other, L"qvsmall.exe"));
    CQuarvSettings::WriteProgramFolder(other.c_str());

    qvpipe::Peer starter(stand, L"/m=start /c=ClassNameLumbrelControl /t=11 /r=1", installed + L"\\qvpipepeer.exe");
    REQUIRE(starter.WaitFor("started ", 30000));
    HWND window = static_cast<HWND>(LongToHandle(atol(starter.Value("started ").c_str())));
    REQUIRE(window != nullptr);
    CHECK(window == qvpipe::FindSmallWindow());
    CHECK(Utf8(qvpipe::ProcessImage(qvpipe::WindowProcess(window))) == Utf8(installed + L"\\qvsmall.exe"));
    CHECK_FALSE(qvpipe::FileExists(root + L"\\pipe.exe.ran"));
    CHECK_FALSE(qvpipe::FileExists(other + L"\\qvsmall.exe.ran"));
    CHECK(stand.CountLog("[\"" + Utf8(installed) + "\\qvsmall.exe\" /t=small /h=") == 1);
    qvpipe::CloseSmall();
    // qvsmall's handshake found the starter, which hears that it closed.
    CHECK(starter.WaitFor("command " + std::to_string(MM_PEER + PEER_SMALL) + " " + std::to_string(MM_END), 5000));
}

namespace {

// An owner that ends its server from the handler of a record, as a window closing on a record does.
class CStoppingOwner : public qvpipe::CPipeOwner {
public:
    CQuarvBase server;

protected:
    LRESULT OnStopPipe(WPARAM code, LPARAM argument) {
        OnPipe(code, argument);
        auto* record = reinterpret_cast<CQuarvParse*>(argument);
        if (record && record->IsCommand("test")) server.Stop();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CStoppingOwner, qvpipe::CPipeOwner)
    ON_MESSAGE(WM_QUARV_PIPE, OnStopPipe)
END_MESSAGE_MAP()

// A client of this program's own pipe that writes bytes as they are, without the endpoint.
bool WriteRaw(const wchar_t* name, const std::string& bytes) {
    std::wstring path = std::wstring(L"\\\\.\\PIPE\\") + name;
    if (!WaitNamedPipeW(path.c_str(), 5000)) return false;
    HANDLE pipe = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != FALSE;
    CloseHandle(pipe);
    return ok;
}

}

TEST_CASE("[pipes] partial and overlong lines are dropped and the next client is served") {
    qvpipe::Stand stand;
    qvpipe::CPipeOwner owner;
    CQuarvBase server;
    server.Start(&owner, CLASS_LUMBREL_CONTROL, PEER_CONTROL, 1);
    REQUIRE(server.IsReceiving());
    CQuarvParse record;
    MakeRecord(record, "test", "line", {{"status", L"end"}, {"n", L"1"}});
    std::string line(record.GetText(), static_cast<size_t>(record.GetLength()));

    // A client that goes in the middle of a line, and one whose line has no end in sight.
    CHECK(WriteRaw(CLASS_LUMBREL_CONTROL, line.substr(0, line.size() / 2)));
    WriteRaw(CLASS_LUMBREL_CONTROL, std::string(PIPE_LINE_SIZE + 800, 'x') + "\n");
    REQUIRE(qvtest::PumpUntil([&] { return stand.CountLog("a line longer than 8192 bytes") == 1; }, 10000));
    CHECK(WriteRaw(CLASS_LUMBREL_CONTROL, line));
    REQUIRE(qvtest::PumpUntil([&] { return owner.Find("test").size() == 1; }, 10000));
    // Records arrive in order: once the next one is in, no second copy of the first can come.
    CQuarvParse next;
    MakeRecord(next, "after", "line", {{"status", L"end"}});
    CHECK(WriteRaw(CLASS_LUMBREL_CONTROL, std::string(next.GetText(), static_cast<size_t>(next.GetLength()))));
    REQUIRE(qvtest::PumpUntil([&] { return owner.Find("after").size() == 1; }, 10000));
    CHECK(owner.Find("test").size() == 1);
    CHECK(Field(*owner.Find("test")[0], "n") == "1");
}

TEST_CASE("[pipes] the owner may end its server while it handles a record") {
    qvpipe::Stand stand;
    CStoppingOwner owner;
    owner.server.Start(&owner, CLASS_LUMBREL_CONTROL, PEER_CONTROL, 1);
    REQUIRE(owner.server.IsReceiving());
    CQuarvParse record;
    MakeRecord(record, "test", "stop", {{"status", L"end"}});
    REQUIRE(WriteRaw(CLASS_LUMBREL_CONTROL, std::string(record.GetText(), static_cast<size_t>(record.GetLength()))));
    bool delivered = qvtest::PumpUntil([&] { return !owner.records.empty(); }, 15000);
    REQUIRE_MESSAGE(delivered, stand.LogText());
    CHECK_FALSE(owner.server.IsReceiving());
    CHECK(CQuarvBase::GetGlobal() == nullptr);
}
