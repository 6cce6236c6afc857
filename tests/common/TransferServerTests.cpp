// The stand-in's transfer requests as the client's transfer window sends them: grants, refusals,
// folders and existing files.
#include "tests/common/TransferFixtures.h"

using qvxfer::ReadBytes;
using qvxfer::Run;
using qvxfer::WriteBytes;

namespace {

void Fill(CQuarvParse& request, const char* command, const wchar_t* status, const wchar_t* path, const wchar_t* name,
          const wchar_t* type) {
    request.Reset();
    request.SetCommand(command);
    request.SetString("status", status);
    request.SetString("name", name);
    request.SetInt64("size", 0);
    request.SetString("path", path);
    request.SetString("type", type);
}

std::string Status(const CQuarvParse& reply) { return qvsock::Field(reply, "status"); }

}

TEST_CASE("The stand-in refuses transfer paths that would leave the domain's files folder") {
    Run run;
    // Files beside and above the domain's folder that a request must not reach.
    REQUIRE(WriteBytes(run.stand.options.dataFolder + L"\\files\\secret.bin", "secret"));
    struct Row {
        const wchar_t* path;
        const wchar_t* name;
    };
    const Row rows[] = {
        {L"/..", L"secret.bin"},         {L"/", L"..\\secret.bin"},   {L"/a/../..", L"secret.bin"},
        {L"/../..", L"records.lines"},   {L"C:\\", L"secret.bin"},     {L"/", L"C:secret.bin"},
        {L"/", L".."},                   {L"/", L"CON"},               {L"/x\\..\\..", L"secret.bin"},
        {L"/", L""},
    };
    for (const Row& row : rows) {
        INFO("path " << qvtest::Narrow(row.path) << " name " << qvtest::Narrow(row.name));
        CQuarvParse reply;
        CQuarvParse down;
    Fill(down, "download", L"start", row.path, row.name, L"F");
        REQUIRE(run.Send(down));
        REQUIRE(run.Read(&reply));
        CHECK(reply.IsCommand("download"));
        CHECK(Status(reply) == "error");
        CHECK(reply.GetInt("num") == 1203);
        // A refused upload is skipped: "next" is what moves the client's queue on.
        CQuarvParse up;
    Fill(up, "upload", L"start", row.path, row.name, L"F");
        up.SetString("option", L"over");
        REQUIRE(run.Send(up));
        REQUIRE(run.Read(&reply));
        CHECK(reply.IsCommand("upload"));
        CHECK(Status(reply) == "next");
        CHECK(reply.GetInt("num") == 1203);
    }
    CHECK(ReadBytes(run.stand.options.dataFolder + L"\\files\\secret.bin") == "secret");
    CHECK(run.stand.server.RequestCount("transfer.download.end") == 0);
}

TEST_CASE("The stand-in grants transfers only to a logged-in session and files only in a granted run") {
    Run run(false);
    REQUIRE(WriteBytes(run.ServerFile(L"a.bin"), "abc"));
    CQuarvParse reply;
    CQuarvParse down;
    Fill(down, "download", L"start", L"/", L"a.bin", L"F");
    REQUIRE(run.Send(down));
    REQUIRE(run.Read(&reply));
    CHECK(Status(reply) == "error");
    CHECK(reply.GetInt("num") == 1202);

    // Two grants are two numbers nobody could guess from the first.
    int first = run.Grant();
    int second = run.Grant();
    CHECK(first != 0);
    CHECK(second != 0);
    CHECK(first != second);

    CQuarvParse logout;
    logout.Reset();
    logout.SetCommand("logout");
    logout.SetString("id", L"kim");
    REQUIRE(run.Send(logout));
    REQUIRE(run.Read(&reply));
    CQuarvParse grant;
    grant.Reset();
    grant.SetCommand("file");
    grant.SetSubCommand("transfer");
    grant.SetString("status", L"start");
    REQUIRE(run.Send(grant));
    REQUIRE(run.Read(&reply));
    CHECK(Status(reply) == "error");
    CHECK(reply.GetInt("num") == 1201);
    REQUIRE(run.Send(down));
    REQUIRE(run.Read(&reply));
    CHECK(Status(reply) == "error");
    CHECK(reply.GetInt("num") == 1201);
}

TEST_CASE("A channel introduced with a number the session was not granted carries none of its files") {
    Run run(false);
    REQUIRE(WriteBytes(run.ServerFile(L"a.bin"), "abc"));
    int number = run.Grant();
    REQUIRE(number != 0);
    // The server answers any introduction, but binds only its own grant's.
    REQUIRE(GetSocketManager()->Connect(number ^ 0x55) == 0);
    CQuarvParse down;
    Fill(down, "download", L"start", L"/", L"a.bin", L"F");
    REQUIRE(run.Send(down));
    CQuarvParse reply;
    REQUIRE(run.Read(&reply));
    CHECK(Status(reply) == "error");
    CHECK(reply.GetInt("num") == 1206);
}

TEST_CASE("Folder downloads list their entries and folder uploads are made and answered next") {
    Run run;
    const std::wstring docs = run.ServerFile(L"docs");
    REQUIRE(CreateDirectoryW(docs.c_str(), nullptr));
    REQUIRE(CreateDirectoryW((docs + L"\\sub").c_str(), nullptr));
    REQUIRE(WriteBytes(docs + L"\\a.txt", "abc"));

    CQuarvParse folder;
    Fill(folder, "download", L"start", L"/", L"docs", L"D");
    folder.SetString("sid", L"kim");  // the user's own folder may be named by the user's id
    REQUIRE(run.Send(folder));
    struct Entry {
        const char* name;
        const char* type;
        int size;
    };
    for (const Entry& entry : {Entry{"a.txt", "F", 3}, Entry{"sub", "D", 0}}) {
        INFO(entry.name);
        CQuarvParse reply;
        REQUIRE(run.Read(&reply));
        CHECK(reply.IsCommand("download"));
        CHECK(qvsock::Field(reply, "option") == "folder");
        CHECK(Status(reply) != "end");
        CHECK(qvsock::Field(reply, "name") == entry.name);
        CHECK(qvsock::Field(reply, "type") == entry.type);
        CHECK(reply.GetInt("size") == entry.size);
        CHECK(qvsock::Field(reply, "path") == "/docs");
        CHECK(qvsock::Field(reply, "sid") == "kim");
    }
    CQuarvParse end;
    REQUIRE(run.Read(&end));
    CHECK(qvsock::Field(end, "option") == "folder");
    CHECK(Status(end) == "end");

    // A file of the listed folder downloads from its folder's path.
    CQuarvParse file;
    Fill(file, "download", L"start", L"/docs", L"a.txt", L"F");
    REQUIRE(run.Send(file));
    CQuarvParse reply;
    REQUIRE(run.Read(&reply));
    CHECK(Status(reply) == "ok");
    CHECK(reply.GetInt64("size") == 3);
    CQuarvParse cancel;
    cancel.Reset();
    cancel.SetCommand("download");
    cancel.SetString("status", L"cancel");
    cancel.SetInt("num", reply.GetInt("num"));
    REQUIRE(run.Send(cancel));

    CQuarvParse make;
    Fill(make, "upload", L"start", L"/docs", L"made", L"D");
    REQUIRE(run.Send(make));
    REQUIRE(run.Read(&reply));
    CHECK(reply.IsCommand("upload"));
    CHECK(Status(reply) == "next");
    CHECK((GetFileAttributesW((docs + L"\\made").c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0);

    // A file that the server holds is asked about unless the request says what to do.
    CQuarvParse again;
    Fill(again, "upload", L"start", L"/docs", L"a.txt", L"F");
    again.SetInt64("size", 10);
    REQUIRE(run.Send(again));
    REQUIRE(run.Read(&reply));
    CHECK(Status(reply) == "exist");
    CHECK(qvsock::Field(reply, "name") == "a.txt");
    CHECK(ReadBytes(docs + L"\\a.txt") == "abc");
    again.SetString("option", L"join");
    REQUIRE(run.Send(again));
    REQUIRE(run.Read(&reply));
    CHECK(Status(reply) == "ok");
    CHECK(reply.GetInt64("size") == 3);
}

TEST_CASE("A channel introduced again with a live run's number replaces the old one and carries the files") {
    Run run;
    const std::string bytes = qvxfer::Bytes(20005, 201);
    REQUIRE(WriteBytes(run.ServerFile(L"a.bin"), bytes));
    CQuarvSocket* old = GetSocketManager()->GetSocket();

    // A second channel of the run while the first is still open: the server closes the first.
    CQuarvSocketManager second;
    second.GetSocket()->SetReceiveTimeout(10000);
    REQUIRE(second.Connect(run.number) == 0);
    CHECK(qvtest::PumpUntil([&] { return run.stand.server.RequestCount("channel.replaced") == 1; }, 5000));
    std::vector<char> buffer(8000);
    CHECK(old->Receive(buffer.data(), 8000) < 0);

    // The next file goes on the new channel.
    CQuarvParse down, reply;
    Fill(down, "download", L"start", L"/", L"a.bin", L"F");
    REQUIRE(run.Ask(down, &reply) == "ok");
    std::string got;
    for (int n; (n = second.GetSocket()->Receive(buffer.data(), 8000)) > 0;) got.append(buffer.data(), n);
    CHECK(got == bytes);
    second.Close();

    // As the client does with a channel out of step: dropped and opened again at once with the
    // run's number, whether or not the server has seen the old one go.
    for (int i = 0; i < 3; ++i) {
        INFO("reopened " << i + 1 << " times");
        GetSocketManager()->Drop();
        REQUIRE(GetSocketManager()->Connect(run.number) == 0);
        CHECK(run.Fetch(L"a.bin", L"start", L"over") == "end");
        qvxfer::CheckFile(run.LocalFile(L"a.bin"), bytes);
    }
}

TEST_CASE("The stand-in records a cancelled upload's closing request and keeps its part for a later join") {
    Run run;
    const std::string bytes = qvxfer::Bytes(3000000, 211);
    REQUIRE(WriteBytes(run.LocalFile(L"up.bin"), bytes));
    auto item = run.UploadItem(L"up.bin");
    REQUIRE(run.StartUpload(*item, nullptr) == "ok");
    REQUIRE(qvxfer::WaitUntilDone(*item, 16000, 10000));
    item->SendMessage(WM_QUARV_COMMAND, MM_CANCEL, 0);
    // The end frame still went; the closing request says the file was cancelled.
    REQUIRE(run.owner.WaitFor(MM_UPLOAD, run.awaited, 5000));
    CHECK(run.owner.LastStatus(MM_UPLOAD) == "end");
    item->Close();
    const LONGLONG done = item->GetDone();
    CHECK(done < static_cast<LONGLONG>(bytes.size()));
    CQuarvParse closing;
    closing.Reset();
    closing.SetCommand("upload");
    closing.SetString("status", L"cancel");
    closing.SetInt64("size", done);
    closing.SetString("name", L"up.bin");
    closing.SetString("path", L"/");
    REQUIRE(run.Send(closing));
    CHECK(qvtest::PumpUntil([&] { return run.stand.server.RequestCount("upload.cancel") == 1; }, 5000));
    CHECK(run.stand.server.LastRequest("upload.cancel") == "/up.bin");
    CHECK(qvtest::PumpUntil([&] { return run.stand.server.RequestCount("transfer.upload.end") == 1; }, 5000));
    CHECK(ReadBytes(run.ServerFile(L"up.bin")) == bytes.substr(0, static_cast<size_t>(done)));

    // Nothing answered the closing request: the next reply is the join's, from the part kept.
    auto rest = run.UploadItem(L"up.bin");
    REQUIRE(run.StartUpload(*rest, L"join") == "ok");
    CHECK(run.lastReply.GetInt64("size") == done);
    CHECK(run.Finish(*rest) == "end");
    CHECK(qvtest::PumpUntil([&] { return run.stand.server.RequestCount("transfer.upload.end") == 2; }, 5000));
    qvxfer::CheckFile(run.ServerFile(L"up.bin"), bytes);
}
