/*
 * Plays the transfer window's part so that tests can run real downloads and uploads. Run logs in
 * on the main connection, obtains a transfer number and opens the channel of the shared socket
 * manager with it. StartDownload and StartUpload negotiate on the main connection and start the
 * item's worker, whose result reaches CTransferOwner as a window message. Finish pumps messages
 * until that result is recorded, so it belongs after a start and follows the last started item.
 * The manager's socket is shared, so only one Run with an open channel should exist at a time.
 */
#include "tests/common/TransferFixtures.h"
#include "tests/support/LogCapture.h"
#include "devserver/DemoClient.h"
#include <cstdio>

namespace qvxfer {

BEGIN_MESSAGE_MAP(CTransferOwner, qvtest::CMessageWindow)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
END_MESSAGE_MAP()

CTransferOwner::CTransferOwner() : CMessageWindow(L"transfer owner") {}

LRESULT CTransferOwner::OnQuarvCommand(WPARAM wParam, LPARAM lParam) {
    Command command{wParam, std::string(), std::string()};
    CQuarvParse* record = reinterpret_cast<CQuarvParse*>(lParam);
    // lParam is used as a record only for these three codes; other commands are stored with their
    // code alone.
    if (record && (wParam == MM_SEND || wParam == MM_DOWNLOAD || wParam == MM_UPLOAD)) {
        command.line.assign(record->GetText(), static_cast<size_t>(record->GetLength()));
        command.status = qvtest::Narrow(record->GetString("status"));
        // The record is sent on before the command is stored, so a test that finds an MM_SEND in
        // the list knows the send has already been tried.
        if (wParam == MM_SEND && main) main->Send(record);
    }
    commands.push_back(command);
    return 0;
}

// Returns copies in order of arrival, so an index into the result stays valid while more commands
// come in.
std::vector<CTransferOwner::Command> CTransferOwner::Of(WPARAM code) const {
    std::vector<Command> found;
    for (const Command& command : commands)
        if (command.code == code) found.push_back(command);
    return found;
}

// Commands are recorded only when their messages are dispatched, so the wait has to pump; a plain
// sleep would never see one.
bool CTransferOwner::WaitFor(WPARAM code, size_t count, DWORD timeoutMs) const {
    return qvtest::PumpUntil([&] { return Of(code).size() >= count; }, timeoutMs);
}

std::string CTransferOwner::LastStatus(WPARAM code) const {
    std::vector<Command> found = Of(code);
    return found.empty() ? std::string() : found.back().status;
}

// The same size and seed give the same bytes each time, so a test can rebuild what it expects.
// Seed 0 starts value at 1; the first step makes it 0x41C67EA6, and the first byte is 0xC6.
std::string Bytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned value = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        value = value * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the lowest bits of such a generator repeat after very few
        // steps.
        bytes[i] = static_cast<char>(value >> 16);
    }
    return bytes;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // An empty file needs no write: CREATE_ALWAYS has already created it or cut it to nothing.
    bool ok = bytes.empty() ||
              (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size());
    CloseHandle(file);
    return ok;
}

std::string ReadBytes(const std::wstring& path) { return qvtest::ReadWholeFile(path); }

std::string Difference(const std::string& expected, const std::string& actual) {
    size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
    // Equal only when both strings end together. If one is the start of the other, the shorter
    // length is reported: "abc" against "ab" differs at 2.
    if (i == expected.size() && i == actual.size()) return "none";
    char text[128];
    snprintf(text, sizeof(text), "%zu bytes expected, %zu found, first difference at %zu", expected.size(),
             actual.size(), i);
    return text;
}

void CheckFile(const std::wstring& path, const std::string& bytes) {
    std::string got = ReadBytes(path);
    CHECK_MESSAGE(got == bytes, qvtest::Narrow(path.c_str()) << ": " << Difference(bytes, got));
}

Run::Run(bool open) : stand(true) {
    local = stand.folder.File(L"local");
    CreateDirectoryW(local.c_str(), nullptr);
    // Lets the owner pass MM_SEND records on to the server. Without it they would only be
    // recorded.
    owner.main = &main;
    main.SetReceiveTimeout(10000);
    REQUIRE(main.Create() == 0);
    REQUIRE(main.Connect() == 0);
    main.SetStatus(SOCK_STATUS_CONNECTED);
    CQuarvParse greeting;
    // The server speaks first. Its greeting has to be read here, or it would be taken for the
    // reply to the login.
    REQUIRE(Read(&greeting));
    CQuarvParse login;
    devserver::BuildDemoLogin(login);
    REQUIRE(Send(login));
    CQuarvParse reply;
    REQUIRE(Read(&reply));
    REQUIRE(qvsock::Field(reply, "status") == "ok");
    // Sets a limit on the shared channel socket. That socket outlives this object, so the
    // destructor puts the usual value back.
    GetSocketManager()->GetSocket()->SetReceiveTimeout(10000);
    if (open) REQUIRE(Open() == 0);
}

Run::~Run() {
    GetSocketManager()->Close();
    GetSocketManager()->GetSocket()->SetReceiveTimeout(SOCK_RECEIVE_TIMEOUT);
    main.Close();
}

bool Run::Send(CQuarvParse& request) {
    // Turns the fields into the line that is sent, so callers only set fields.
    request.Build();
    return main.Send(&request) > 0;
}

bool Run::Read(CQuarvParse* reply) { return main.Receive(reply) > 0; }

// Returns 0 for a failed send, a missing reply, a reply to something else and a refusal alike, so
// 0 can never serve as a transfer number.
int Run::Grant() {
    CQuarvParse request;
    request.Reset();
    request.SetCommand("file");
    request.SetSubCommand("transfer");
    request.SetString("status", L"start");
    CQuarvParse reply;
    if (!Send(request) || !Read(&reply)) return 0;
    if (!reply.IsCommand("file") || !reply.IsSubCommand("transfer") || qvsock::Field(reply, "status") != "ok") return 0;
    return reply.GetInt("num");
}

int Run::Open() {
    number = Grant();
    // No connection is tried without a number; -1 keeps this apart from the 0 of a successful
    // Connect.
    if (!number) return -1;
    return GetSocketManager()->Connect(number);
}

std::wstring Run::ServerFile(const std::wstring& name) const {
    return stand.server.UserFolder(L"demo", L"kim") + L"\\" + name;
}

std::wstring Run::LocalFile(const std::wstring& name) const { return local + L"\\" + name; }

std::unique_ptr<CQuarvFileTransfer> Run::DownloadItem(const std::wstring& name) {
    return Item(name, true);
}

std::unique_ptr<CQuarvFileTransfer> Run::UploadItem(const std::wstring& name) { return Item(name, false); }

// The queue row of a file in the server's root or in the local folder.
std::unique_ptr<CQuarvFileTransfer> Run::Item(const std::wstring& name, bool download) {
    CQuarvParse record;
    record.Reset();
    record.SetCommand("file");
    record.SetString("name", name.c_str());
    // The size is that of the file at the source: the server's copy for a download, the local one
    // for an upload. Write the file before building its item.
    record.SetInt64("size", static_cast<__int64>(ReadBytes(download ? ServerFile(name) : LocalFile(name)).size()));
    record.SetString("status", download ? L"server" : L"client");
    record.SetString("type", L"F");
    // Path is the source folder and target the destination, so the two swap with the direction.
    record.SetString("path", download ? L"/" : local.c_str());
    record.SetString("target", download ? local.c_str() : L"/");
    return std::make_unique<CQuarvFileTransfer>(&owner, 0, &record);
}

std::string Run::StartDownload(CQuarvFileTransfer& item, const wchar_t* status, const wchar_t* option) {
    // The size of the part already held locally. It goes out as "size", so the server can compare
    // it with its own file.
    const LONGLONG held = item.GetFileSize();
    CQuarvParse request;
    request.Reset();
    request.SetCommand("download");
    request.SetString("status", status);
    request.SetString("option", option);
    request.SetString("name", item.m_szName);
    request.SetInt64("size", held);
    request.SetString("path", item.m_szPath);
    request.SetString("type", L"F");
    if (!Send(request) || !Read(&lastReply) || !lastReply.IsCommand("download")) return std::string();
    std::string answer = qvsock::Field(lastReply, "status");
    if (answer != "ok" && answer != "exist") return answer;
    lastSequence = lastReply.GetInt("num");
    if (answer == "exist") {
        // The local part stays and the rest is appended.
        LONGLONG size = lastReply.GetInt64("size");
        // Suppose 4000 bytes are held and the server reports 10000. The item and the total both
        // start at 4000 done, and the item's size becomes 10000. With equal sizes nothing is
        // adjusted.
        if (size != held) {
            item.SetDone(held);
            total.AddDone(held);
            item.m_nSize = size;
        }
    }
    if (!item.Open()) return "not opened";
    // One more than the results recorded so far. After two earlier downloads it is 3, and Finish
    // then reads index 2.
    awaited = owner.Of(MM_DOWNLOAD).size() + 1;
    item.Start(lastSequence, &total, 0);
    return answer;
}

std::string Run::StartUpload(CQuarvFileTransfer& item, const wchar_t* option) {
    CQuarvParse request;
    request.Reset();
    request.SetCommand("upload");
    request.SetString("status", L"start");
    if (option) request.SetString("option", option);
    request.SetString("name", item.m_szName);
    request.SetInt64("size", item.m_nSize);
    request.SetString("type", L"F");
    // The server needs the folder it is to store into, which is the item's target in an upload.
    request.SetString("path", item.m_szTarget);
    if (!Send(request) || !Read(&lastReply) || !lastReply.IsCommand("upload")) return std::string();
    std::string answer = qvsock::Field(lastReply, "status");
    if (answer != "ok") return answer;
    lastSequence = lastReply.GetInt("num");
    // Here the server tells how much it already holds. That amount counts as done in both the item
    // and the total, and is 0 for a fresh file.
    LONGLONG held = lastReply.GetInt64("size");
    item.SetDone(held);
    total.AddDone(held);
    if (!item.Open()) return "not opened";
    awaited = owner.Of(MM_UPLOAD).size() + 1;
    item.Start(lastSequence, &total, 0);
    return answer;
}

std::string Run::Finish(CQuarvFileTransfer& item, DWORD timeoutMs) {
    const WPARAM code = (item.m_nFlags & ITEM_DOWNLOAD) ? MM_DOWNLOAD : MM_UPLOAD;
    // Both conditions are needed: the result may be recorded while the worker is still finishing,
    // and the item must not be closed under it.
    bool arrived = qvtest::PumpUntil([&] { return owner.Of(code).size() >= awaited && !item.IsWorking(); }, timeoutMs);
    item.Close();
    // An awaited of 0 means that no item was started, and the index below would wrap around.
    if (!arrived || awaited == 0) return std::string();
    std::string status = owner.Of(code)[awaited - 1].status;
    // The transfer window sends an upload's result on as its closing request.
    if (code == MM_UPLOAD && status == "end" && item.GetResult()) main.Send(item.GetResult());
    return status;
}

std::string Run::Fetch(const std::wstring& name, const wchar_t* status, const wchar_t* option) {
    auto item = DownloadItem(name);
    std::string answer = StartDownload(*item, status, option);
    if (answer != "ok" && answer != "exist") return answer;
    return Finish(*item);
}

std::unique_ptr<CQuarvFileTransfer> Run::StartSlowDownload(const std::wstring& name, const std::string& bytes,
                                                           const wchar_t* option) {
    // Set before the request, so that the first frames are slow too. It stays in force for later
    // transfers of this server.
    stand.server.SetFramePause(2);
    if (!WriteBytes(ServerFile(name), bytes)) return nullptr;
    auto item = DownloadItem(name);
    // At least 16000 bytes must have arrived, so the data has to be clearly longer to be still
    // under way. A shorter file never gets there, and null comes back after ten seconds.
    if (StartDownload(*item, L"start", option) != "ok" || !WaitUntilDone(*item, 16000, 10000)) return nullptr;
    return item;
}

std::string Run::Ask(CQuarvParse& request, CQuarvParse* reply) {
    if (!Send(request) || !Read(reply)) return std::string();
    return qvsock::Field(*reply, "status");
}

bool WaitUntilDone(const CQuarvFile& item, LONGLONG atLeast, DWORD timeoutMs) {
    // Pumps while it waits, so the owner goes on recording commands in the meantime.
    return qvtest::PumpUntil([&] { return item.GetDone() >= atLeast; }, timeoutMs);
}

}
