// The update server's answers by kind of question and the web server's files and faults.
#include "tests/devserver/DevServerFixtures.h"

using namespace dstest;
using devserver::UpdateAnswer;
using devserver::UpdateKind;
using devserver::UpdateReply;

namespace {

// The digests expected for served files: the first for a file holding the three bytes abc, the
// second for a file that exists but has no content. The second is not the same as an empty
// "digest" value, which the tests expect when there is no file at all.
const char kDigestAbc[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const char kDigestEmpty[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// A connection to the update server, greeted.
struct Updater : Client {
    // The greeting is read and checked here, so the next record a test reads from this connection
    // is already the answer to its question.
    explicit Updater(const Stand& stand, DWORD timeout = 5000) : Client(stand.options.address, 9908, timeout) {
        REQUIRE(connected);
        CQuarvParse greeting;
        REQUIRE(ReadRecord(greeting));
        CHECK(Status(greeting) == "ok");
    }
};

// The questions the client's parts ask, in their keys.
void Question(CQuarvParse& r, UpdateKind kind, bool test = false, const wchar_t* arch = L"x64") {
    // Only Login asks with the subcommand "update". Program and Package both ask "connect",
    // "check" and differ in their other keys: Program names an owner, while Package carries a
    // type, a flag and the architecture. The arch argument therefore has no effect on the first
    // two kinds, nor has test on Login.
    switch (kind) {
    case UpdateKind::Login:
        Fill(r, "connect", "update",
             {{"option", L"client"}, {"version", L"1.0.0.1"}, {"domain", L"demo"}, {"code", L"U"}, {"lang", L"korean"},
              {"owner", L"ViewLogin"}});
        break;
    case UpdateKind::Program:
        Fill(r, "connect", "check",
             {{"option", L"client"}, {"version", L"1.0.0.1"}, {"domain", L"demo"}, {"code", L"U"}, {"lang", L"korean"}});
        if (test) r.SetString("mode", L"LumbrelTestVersion");
        r.SetString("owner", test ? L"ActiveX" : L"DlgStart");
        break;
    case UpdateKind::Package:
        Fill(r, "connect", "check", {{"option", L"client"}, {"type", L"A"}});
        // The test version of the package question differs from the ordinary one in the lowest bit
        // of the flag alone.
        r.SetFlag(test ? 0x10000001 : 0x10000000);
        r.SetString("code", L"U");
        r.SetString("version", L"1.0.0.1");
        r.SetString("arch", arch);
        break;
    }
}

// Asks one question on a connection of its own; the answer, never null.
Record AskOnce(const Stand& stand, UpdateKind kind, bool test = false, const wchar_t* arch = L"x64") {
    // A new connection for each question keeps a closed or silent one from an earlier question out
    // of this answer.
    Updater client(stand);
    CQuarvParse question;
    Question(question, kind, test, arch);
    REQUIRE(client.SendRecord(question));
    Record reply = client.Next();
    REQUIRE(reply);
    CHECK(reply->IsCommand("connect"));
    // The answer must repeat the subcommand that was asked, "update" for Login and "check" for the
    // other two kinds.
    CHECK(reply->IsSubCommand(question.GetSubCommand()));
    return reply;
}

struct Http {
    int status = 0;
    long long length = -1;  // Content-Length, -1 when absent
    std::string body;
    int reads = 0;          // receives that brought bytes
};

// Sends one GET and collects everything until the server closes, then splits head from body at the
// first empty line. "Connection: close" matters, because the end of the connection is what ends
// the reading, not Content-Length. That lets a body shorter than announced come back as it
// arrived.
Http Get(const Stand& stand, const std::string& target) {
    Client client(stand.options.address, 80, 10000);
    REQUIRE(client.connected);
    REQUIRE(client.SendBytes("GET " + target + " HTTP/1.1\r\nHost: web\r\nConnection: close\r\n\r\n"));
    Http http;
    std::string all;
    char chunk[65536];
    // recv gives 0 when the peer closes and a negative value on an error or timeout. Either one
    // ends the loop, so callers learn of a broken transfer only by comparing the body or the
    // length.
    for (int n; (n = recv(client.Handle(), chunk, sizeof(chunk), 0)) > 0;) {
        all.append(chunk, static_cast<size_t>(n));
        ++http.reads;
    }
    size_t headEnd = all.find("\r\n\r\n");
    REQUIRE(headEnd != std::string::npos);
    std::string head = all.substr(0, headEnd);
    http.body = all.substr(headEnd + 4);
    REQUIRE(head.compare(0, 9, "HTTP/1.1 ") == 0);
    // The prefix "HTTP/1.1 " is 9 characters long, so atoi starts at the status and stops at the
    // space after it: "HTTP/1.1 404 ..." gives 404.
    http.status = atoi(head.c_str() + 9);
    size_t length = head.find("Content-Length: ");
    // 16 is the length of "Content-Length: ". The search is case-sensitive, so a header spelled
    // otherwise leaves length at -1.
    if (length != std::string::npos) http.length = _atoi64(head.c_str() + length + 16);
    return http;
}

// Makes content in which lost or shifted blocks show. With i * 7 alone the bytes would repeat
// every 256 positions; the added i / 251 breaks that. Byte 0 is 0, while byte 256 is 1792 + 1,
// which cut to a byte is 1.
std::string Bytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

}  // namespace

TEST_CASE("The update server answers each kind of question as told: no, start for the first checks, silence") {
    Stand stand;
    // Three files are laid out and x32 gets none. The rows below rely on this: update/lumbrel and
    // x64/test hold abc, while update/test exists but is empty.
    REQUIRE(WriteText(stand.server.WebFile("update", "lumbrel"), "abc"));
    REQUIRE(WriteText(stand.server.WebFile("update", "test"), ""));
    REQUIRE(WriteText(stand.server.WebFile("x64", "test"), "abc"));
    // A name that would climb out of the folder gives an empty path instead of a file name.
    CHECK(stand.server.WebFile("update", "../..").empty());

    // By default every kind answers "no" with the server's own address.
    for (UpdateKind kind : {UpdateKind::Login, UpdateKind::Program, UpdateKind::Package}) {
        INFO(static_cast<int>(kind));
        Record reply = AskOnce(stand, kind);
        CHECK(Status(*reply) == "no");
        CHECK(Text(*reply, "address") == stand.options.address);
        CHECK_FALSE(reply->IsKey("digest"));
    }

    UpdateReply start;
    start.answer = UpdateAnswer::Start;
    // The number of questions that get this reply. With 1, the second Program row is back to "no";
    // with 0, set for Package below, the reply has no such limit and all three Package rows get
    // "start".
    start.times = 1;
    start.message = L"http://ad.example/news";
    start.num = 1234;
    stand.server.SetUpdateReply(UpdateKind::Program, start);
    start.times = 0;
    stand.server.SetUpdateReply(UpdateKind::Package, start);
    struct Row { UpdateKind kind; bool test; const wchar_t* arch; const char* status; long long size; const char* digest; };
    // The order of the rows matters, since the first two are the same question and only the first
    // may use up the single "start". The last row shows that a missing package still answers
    // "start", with size 0 and an empty digest.
    const Row rows[] = {
        {UpdateKind::Program, false, L"", "start", 3, kDigestAbc},  // the first check only
        {UpdateKind::Program, false, L"", "no", 0, ""},
        {UpdateKind::Login, false, L"", "no", 0, ""},                // other kinds keep their answer
        {UpdateKind::Package, true, L"x64", "start", 3, kDigestAbc},
        {UpdateKind::Package, true, L"x64", "start", 3, kDigestAbc},
        {UpdateKind::Package, false, L"x32", "start", 0, ""},      // no package there
    };
    for (const Row& row : rows) {
        INFO(static_cast<int>(row.kind) << " test " << row.test << " " << Utf8(row.arch));
        Record reply = AskOnce(stand, row.kind, row.test, row.arch);
        CHECK(Status(*reply) == row.status);
        // A "no" row ends here, so its size and digest columns are fillers that are not compared.
        if (std::string(row.status) != "start") continue;
        CHECK(Text(*reply, "address") == stand.options.address);
        CHECK(Text(*reply, "message") == "http://ad.example/news");
        CHECK(reply->GetInt("num") == 1234);
        CHECK(Text(*reply, "version") == "1.0.0.2");
        CHECK(reply->GetInt64("size") == row.size);
        CHECK(Text(*reply, "digest") == row.digest);
    }
    // An announcement told to differ from the served file.
    start.size = 7;
    start.digest = std::string(64, 'a');
    stand.server.SetUpdateReply(UpdateKind::Package, start);
    Record told = AskOnce(stand, UpdateKind::Package, true, L"x64");
    CHECK(told->GetInt64("size") == 7);
    CHECK(Text(*told, "digest") == std::string(64, 'a'));
    // Without these resets the 7 and the made-up digest would also be announced in the next case,
    // which expects the figures of the real file.
    start.size.reset();
    start.digest.reset();

    // The web control's test version names the updater of the test folder.
    start.times = 0;
    stand.server.SetUpdateReply(UpdateKind::Program, start);
    Record testVersion = AskOnce(stand, UpdateKind::Program, true);
    // update/test is there but empty, so size 0 comes with the digest of empty content and not
    // with an empty digest.
    CHECK(testVersion->GetInt64("size") == 0);
    CHECK(Text(*testVersion, "digest") == kDigestEmpty);

    // An empty or a malformed address, as told.
    for (const char* address : {"", "http://bad host:99/x"}) {
        INFO(address);
        UpdateReply no;
        // An address that is set to an empty string must come back empty. It is not the same as
        // leaving the address unset, which gave the server's own address above.
        no.address = std::string(address);
        stand.server.SetUpdateReply(UpdateKind::Login, no);
        Record reply = AskOnce(stand, UpdateKind::Login);
        CHECK(Status(*reply) == "no");
        CHECK(Text(*reply, "address") == address);
    }

    // Silence after the greeting, and a close without an answer.
    UpdateReply silent;
    silent.answer = UpdateAnswer::Silent;
    stand.server.SetUpdateReply(UpdateKind::Program, silent);
    {
        // The read has to run into its timeout, so a short one of 1000 keeps the test quick.
        Updater client(stand, 1000);
        CQuarvParse question;
        Question(question, UpdateKind::Program);
        REQUIRE(client.SendRecord(question));
        std::string line;
        CHECK_FALSE(client.ReadLine(line));
        // The error code tells silence from a closed connection, which would fail the read as
        // well.
        CHECK(WSAGetLastError() == WSAETIMEDOUT);
    }
    UpdateReply close;
    close.answer = UpdateAnswer::Close;
    stand.server.SetUpdateReply(UpdateKind::Program, close);
    {
        Updater client(stand);
        CQuarvParse question;
        Question(question, UpdateKind::Program);
        REQUIRE(client.SendRecord(question));
        CHECK(client.IsClosedByPeer());
    }
    // The nine answered "check" questions are two by default, five in the rows, the told
    // announcement and the test version. The silent and the closed one come on top, and the bound
    // leaves open whether they count. Login questions carry the subcommand "update" and are not
    // under this name.
    CHECK(stand.server.RequestCount("update:connect.check") >= 9);
}

TEST_CASE("Refused update connections fail to connect until the refusal ends") {
    Stand stand;
    stand.server.SetRefuseUpdate(true);
    // The second call is on purpose: refusing twice must do no harm, and the single call with
    // false below must still end it.
    stand.server.SetRefuseUpdate(true);
    {
        Client client(stand.options.address, 9908);
        CHECK_FALSE(client.connected);
        CHECK(WSAGetLastError() == WSAECONNREFUSED);
    }
    // The refusal concerns port 9908 alone, so the main port has to go on accepting.
    Client main(stand.options.address, 9901);
    CHECK(main.connected);
    stand.server.SetRefuseUpdate(false);
    CHECK(Status(*AskOnce(stand, UpdateKind::Login)) == "no");
}

TEST_CASE("The web server serves the fixed files by query with their length, 404 for anything else") {
    Stand stand;
    const std::string updater = Bytes(100000), package = Bytes(512);
    REQUIRE(WriteText(stand.server.WebFile("update", "lumbrel"), updater));
    REQUIRE(WriteText(stand.server.WebFile("x32", "lumbrel"), package));
    // This file lies directly in the web folder and is not one of the fixed files. The targets
    // below try to reach it through the type, through a climbing path and by its plain name, and
    // its text may not appear in any answer.
    REQUIRE(WriteText(stand.options.dataFolder + L"\\web\\secret.txt", "secret"));

    Http http = Get(stand, "/download/update.php?type=update&dir=lumbrel");
    CHECK(http.status == 200);
    CHECK(http.length == 100000);
    CHECK(http.body == updater);
    // The same two parameters in the other order must be understood too, here for a different
    // file.
    http = Get(stand, "/download/update.php?dir=lumbrel&type=x32");
    CHECK(http.status == 200);
    CHECK(http.body == package);
    // Requests are counted by their exact target text, so the query with the parameters swapped
    // does not add to this count.
    CHECK(stand.server.RequestCount("web:/download/update.php?type=update&dir=lumbrel") == 1);

    for (const char* target : {"/download/update.php?type=x64&dir=lumbrel",  // not there
                               "/download/update.php?type=update&dir=test", "/download/update.php?type=update",
                               "/download/update.php?type=../secret.txt&dir=.", "/download/update.php?type=secret.txt",
                               "/download/update.php", "/download/secret.txt", "/", "/records.lines"}) {
        INFO(target);
        http = Get(stand, target);
        CHECK(http.status == 404);
        CHECK(http.body.find("secret") == std::string::npos);
    }
    // Other methods are not served.
    Client post(stand.options.address, 80);
    REQUIRE(post.SendBytes("POST /download/update.php?type=update&dir=lumbrel HTTP/1.1\r\n\r\n"));
    CHECK(post.ReadToClose().compare(0, 12, "HTTP/1.1 405") == 0);
}

TEST_CASE("The web server's faults: an error status, slow pieces, a body cut short") {
    Stand stand;
    const std::string updater = Bytes(3000);
    REQUIRE(WriteText(stand.server.WebFile("update", "lumbrel"), updater));
    const char target[] = "/download/update.php?type=update&dir=lumbrel";

    // A default WebFault means no fault. Each case below starts from a fresh one, so that the
    // status or pause of the case before does not carry over.
    devserver::WebFault fault;
    fault.status = 500;
    stand.server.SetWebFault(fault);
    Http http = Get(stand, target);
    CHECK(http.status == 500);
    // An error answer may have a body of its own, but not the beginning of the file.
    CHECK(http.body.find(updater.substr(0, 100)) == std::string::npos);

    fault = devserver::WebFault();
    fault.chunk = 1000;
    fault.pause = 150;
    stand.server.SetWebFault(fault);
    DWORD started = GetTickCount();
    http = Get(stand, target);
    CHECK(http.status == 200);
    CHECK(http.body == updater);
    // 3000 bytes in pieces of 1000 make three pieces with two pauses of 150 between them, hence at
    // least 300 milliseconds. The unsigned subtraction stays right even when the tick count wraps
    // around.
    CHECK(GetTickCount() - started >= 300);
    CHECK(http.reads >= 3);

    fault = devserver::WebFault();
    fault.cutAfter = 1234;
    stand.server.SetWebFault(fault);
    http = Get(stand, target);
    CHECK(http.status == 200);
    // The head still promises all 3000 bytes though only 1234 arrive, so a client can notice the
    // cut only by comparing the two.
    CHECK(http.length == 3000);
    CHECK(http.body == updater.substr(0, 1234));

    stand.server.SetWebFault(devserver::WebFault());
    CHECK(Get(stand, target).body == updater);
}
