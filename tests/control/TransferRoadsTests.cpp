// The transfer window's roads against a devserver: folders both ways, existing files and their
// answers, refusals and failures that end a row and let the queue go on, cancelling and pausing.
#include "tests/control/TransferFixtures.h"
#include "control/transfer/FileExistsDialog.h"
#include "control/transfer/FileExistsDialogRes.h"
#include "common/QuarvFileTransfer.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocket.h"
#include "common/QuarvSocketManager.h"
#include "tests/frame/ControlFixtures.h"
#include <map>
#include <set>

using namespace qvxw;

namespace {

// A folder tree with an empty file, nested folders and a file of one byte.
struct Tree {
    std::map<std::wstring, std::string> files;  // relative path -> bytes
    std::vector<std::wstring> folders;
    explicit Tree(unsigned seed) {
        folders = {L"", L"\\sub", L"\\sub\\deeper", L"\\empty folder"};
        files[L"\\a.bin"] = Bytes(3000, seed);
        files[L"\\empty.txt"] = "";
        files[L"\\sub\\b.bin"] = Bytes(70000, seed + 1);
        files[L"\\sub\\deeper\\c.bin"] = Bytes(1, seed + 2);
    }
    void Write(const std::wstring& root) const {
        for (const std::wstring& folder : folders) REQUIRE(MakeFolder(root + folder));
        for (const auto& file : files) REQUIRE(WriteBytes(root + file.first, file.second));
    }
    void Check(const std::wstring& root) const {
        for (const auto& file : files) {
            INFO(qvtest::Narrow((root + file.first).c_str()));
            CHECK(ReadBytes(root + file.first) == file.second);
        }
        for (const std::wstring& folder : folders)
            CHECK((GetFileAttributesW((root + folder).c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0);
    }
    int Entries() const { return static_cast<int>(files.size() + folders.size()); }
};

std::string LastLine(const TransferStand& t, const char* command) { return t.stand.server.LastRequest(command); }

bool Holds(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

}

TEST_CASE("Folders download and upload whole with an empty file and every row ends complete") {
    TransferStand t;
    Tree down(10);
    down.Write(t.ServerFile(L"tree"));
    t.AddDownload(L"tree", L"/", t.local, true, 0);
    t.Start();
    REQUIRE(t.WaitForEnd(1, 60000));
    down.Check(t.LocalFile(L"tree"));
    // The folder and every entry below it are rows, each after the folder that holds it.
    REQUIRE(t.window.GetRowCount() == down.Entries());
    std::map<std::wstring, int> rowOf;
    for (int row = 0; row < t.window.GetRowCount(); ++row) {
        CQuarvFileTransfer* item = t.window.GetRowItem(row);
        INFO("row " << row << " " << qvtest::Narrow(item->m_szName));
        CHECK(item->IsComplete());
        CHECK((item->m_nFlags & (ITEM_ERROR | ITEM_CANCEL)) == 0);
        std::wstring where = std::wstring(item->m_szTarget) + L"\\" + item->m_szName;
        rowOf[where] = row;
        auto folder = rowOf.find(item->m_szTarget);
        if (row > 0) {
            REQUIRE(folder != rowOf.end());
            CHECK(folder->second < row);
        }
    }
    CHECK(t.window.GetTotals().m_nIndex == down.Entries());
    CHECK(TextOf(t.window.m_lblCount) == "[8/8]");

    // The same tree, other bytes, goes up into a new folder of the server.
    Tree up(50);
    up.Write(t.LocalFile(L"tree up"));
    t.window.OnRemoveFinished();
    CHECK(t.window.GetRowCount() == 0);
    t.AddUpload(L"tree up", t.local, L"/", true, 0);
    t.Start();
    REQUIRE(t.WaitForEnd(2, 60000));
    up.Check(t.ServerFile(L"tree up"));
    CHECK(t.window.GetRowCount() == up.Entries());
    for (int row = 0; row < t.window.GetRowCount(); ++row) CHECK(t.window.GetRowItem(row)->IsComplete());
    CHECK(TextOf(t.window.m_lblCount) == "[8/8]");
    CHECK((t.relay.m_pSocket->GetStatus() & SOCK_STATUS_TRANSFER) == 0);
}

TEST_CASE("A download meets an existing local file: each answer to the question against shorter equal and longer files") {
    struct Row {
        const char* what;
        size_t local;                     // bytes of the local file (the server's is 20000)
        std::vector<int> clicks;
        int close;
        const char* status;               // the request's, or "" when none goes
        const char* option;
        bool complete;                    // the row ends complete with the server's bytes
    };
    const Row rows[] = {
        {"overwrite a shorter file", 5000, {IDC_FILEEXISTS_OVERWRITE}, IDOK, "start", "over", true},
        {"overwrite a longer file", 30000, {IDC_FILEEXISTS_OVERWRITE, IDC_FILEEXISTS_ALL}, IDOK, "start", "over", true},
        {"resume a shorter file", 5000, {IDC_FILEEXISTS_RESUME}, IDOK, "exist", "join", true},
        {"resume an equal file", 20000, {IDC_FILEEXISTS_RESUME, IDC_FILEEXISTS_ALL}, IDOK, "exist", "join", true},
        // The stand-in answers a resume from more bytes than it has with the whole file.
        {"resume a longer file", 30000, {IDC_FILEEXISTS_RESUME}, IDOK, "exist", "join", true},
        {"skip", 5000, {IDC_FILEEXISTS_SKIP}, IDOK, "", "", false},
        {"OK without a choice", 5000, {}, IDOK, "", "", false},
        {"Cancel", 5000, {IDC_FILEEXISTS_OVERWRITE}, IDCANCEL, "", "", false},
    };
    for (const Row& row : rows) {
        INFO(row.what);
        TransferStand t;
        // The local file starts as the server's does, so that a resume completes it.
        const std::string server = Bytes(20000, 7);
        const std::string local = row.local <= 20000 ? server.substr(0, row.local) : server + Bytes(row.local - 20000, 8);
        REQUIRE(WriteBytes(t.ServerFile(L"same.bin"), server));
        REQUIRE(WriteBytes(t.LocalFile(L"same.bin"), local));
        REQUIRE(WriteBytes(t.ServerFile(L"next.bin"), "next"));
        // The other row first: the last request the server saw is then the existing file's.
        t.AddDownload(L"next.bin", L"/", t.local, false, 4);
        t.AddDownload(L"same.bin", L"/", t.local, false, 20000);
        DialogAnswerer answerer;
        answerer.Add({row.clicks, row.close});
        t.Run();
        REQUIRE(answerer.seen.size() == 1);
        CHECK(qvtest::Narrow(answerer.seen[0].name.c_str()) == "same.bin");
        if (*row.status) {
            CHECK(t.Requests("download") == 2);
            std::string line = LastLine(t, "download");
            CHECK(Holds(line, "name=same.bin"));
            CHECK(Holds(line, (std::string("status=") + row.status).c_str()));
            CHECK(Holds(line, (std::string("option=") + row.option).c_str()));
            // A resume names the bytes this computer has; an overwrite starts from none.
            const size_t held = strcmp(row.option, "join") == 0 ? row.local : 0;
            CHECK(Holds(line, ("size=" + std::to_string(held)).c_str()));
        } else {
            // Nothing was asked for the skipped file.
            CHECK(t.Requests("download") == 1);
        }
        if (row.complete) {
            CHECK(ReadBytes(t.LocalFile(L"same.bin")) == server);
            CHECK(t.Flags(1) == (ITEM_FILE | ITEM_DOWNLOAD | ITEM_COMPLETE));
        } else {
            // Skipped: the local file is as it was, and the row says so.
            CHECK(ReadBytes(t.LocalFile(L"same.bin")) == local);
            CHECK(t.Flags(1) == (ITEM_FILE | ITEM_DOWNLOAD | ITEM_CANCEL));
            CHECK(t.Cell(1, 3) == "0%/s Cancelled");
        }
        CHECK(ReadBytes(t.LocalFile(L"next.bin")) == "next");
        CHECK((t.Flags(0) & ITEM_COMPLETE) != 0);
    }
}

TEST_CASE("The request of a download says what the policy says") {
    struct Row {
        DWORD policy;
        bool local;  // a local file exists (shorter than the server's)
        const char* status;
        const char* option;
        long long size;
    };
    const Row rows[] = {
        {DUP_RESUME, true, "exist", "join", 1000},  {DUP_OVERWRITE, true, "start", "over", 0},
        {DUP_ASK, false, "start", "none", 0},        {DUP_SKIP, false, "start", "none", 0},
        {DUP_RESUME, false, "exist", "join", 0},
    };
    for (const Row& row : rows) {
        INFO("policy " << row.policy << (row.local ? " over a local file" : " without one"));
        TransferStand t;
        CQuarvSettings settings;
        settings.SetTransferPCDup(static_cast<int>(row.policy));
        t.window.SetDupPolicy(ITEM_DOWNLOAD, 0);
        const std::string server = Bytes(9000, 3);
        REQUIRE(WriteBytes(t.ServerFile(L"p.bin"), server));
        if (row.local) REQUIRE(WriteBytes(t.LocalFile(L"p.bin"), server.substr(0, 1000)));
        t.AddDownload(L"p.bin", L"/", t.local, false, 9000);
        t.Run();
        std::string line = LastLine(t, "download");
        CHECK(Holds(line, (std::string("status=") + row.status).c_str()));
        CHECK(Holds(line, (std::string("option=") + row.option).c_str()));
        CHECK(Holds(line, ("size=" + std::to_string(row.size)).c_str()));
        CHECK(ReadBytes(t.LocalFile(L"p.bin")) == server);
        CHECK(t.look.boxes.boxes.size() == 1);
    }
}

TEST_CASE("An apply-to-all answer lasts until the end of the queue") {
    TransferStand t;
    for (const wchar_t* name : {L"1.bin", L"2.bin", L"3.bin"}) {
        REQUIRE(WriteBytes(t.ServerFile(name), "server"));
        REQUIRE(WriteBytes(t.LocalFile(name), "old"));
        t.AddDownload(name, L"/", t.local, false, 6);
    }
    {
        DialogAnswerer answerer;
        answerer.Add({{IDC_FILEEXISTS_OVERWRITE, IDC_FILEEXISTS_ALL}, IDOK});
        t.Run();
        CHECK(answerer.seen.size() == 1);
        for (const wchar_t* name : {L"1.bin", L"2.bin", L"3.bin"}) CHECK(ReadBytes(t.LocalFile(name)) == "server");
    }
    // The next queue asks again.
    CHECK(t.window.GetDupPolicy(ITEM_DOWNLOAD) == DUP_ASK);
    t.window.OnRemoveFinished();
    REQUIRE(WriteBytes(t.LocalFile(L"1.bin"), "older"));
    t.AddDownload(L"1.bin", L"/", t.local, false, 6);
    DialogAnswerer again;
    again.Add({{IDC_FILEEXISTS_SKIP}, IDOK});
    t.Start();
    REQUIRE(t.WaitForEnd(2, 30000));
    CHECK(again.seen.size() == 1);
    CHECK(ReadBytes(t.LocalFile(L"1.bin")) == "older");
}

TEST_CASE("Cancel on the question skips that row only and the next existing row is asked again") {
    TransferStand t;
    for (const wchar_t* name : {L"a.txt", L"b.txt"}) {
        REQUIRE(WriteBytes(t.ServerFile(name), "server"));
        REQUIRE(WriteBytes(t.LocalFile(name), "mine"));
        t.AddDownload(name, L"/", t.local, false, 6);
    }
    DialogAnswerer answerer;
    answerer.Add({{IDC_FILEEXISTS_OVERWRITE}, IDCANCEL});
    answerer.Add({{IDC_FILEEXISTS_OVERWRITE}, IDOK});
    t.Run();
    CHECK(answerer.seen.size() == 2);
    CHECK(ReadBytes(t.LocalFile(L"a.txt")) == "mine");
    CHECK(t.Flags(0) == (ITEM_FILE | ITEM_DOWNLOAD | ITEM_CANCEL));
    CHECK(ReadBytes(t.LocalFile(L"b.txt")) == "server");
    CHECK(t.Requests("download") == 1);
}
