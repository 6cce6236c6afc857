// Server copies and moves as the explorer's drop starts them: the copy-and-move dialog fed its
// queue records, the devserver doing the work, the folders read back.
#include "tests/control/TransferFixtures.h"
#include "control/explorer/CopyMove.h"
#include "control/explorer/CopyMoveRes.h"
#include "control/main/WindowRegistry.h"
#include "control/transfer/FileExistsDialog.h"
#include "control/transfer/FileExistsDialogRes.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocket.h"
#include "common/QuarvFileTransfer.h"
#include <cstdlib>

using namespace qvxw;

namespace {

// A plain substring search: "option=" alone finds an option of whatever value, which is how its
// absence is checked.
bool Holds(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

// The dialog as the explorer view keeps it: hidden, modeless, a child of the view; made the
// active form and shown by the drop.
struct CopyStand : TransferStand {
    // Comes before the dialog because the dialog is given its address and becomes its child.
    // Members are destroyed in reverse order, so the view also outlives it.
    qvctl::CStandIn view{qvctl::Role::ExplorerView};
    CCopyMove dialog{&view};

    CopyStand() {
        // The default target of the queued records is /dest, so the folder must be there before
        // the first request.
        REQUIRE(MakeFolder(ServerFile(L"dest")));
        REQUIRE(dialog.Create(IDD_COPYMOVE, &view));
        SetActiveForm(&dialog);
        dialog.ShowWindow(SW_SHOW);
    }
    ~CopyStand() {
        // After a finished queue the view is the active form, and that registration must stay.
        // Only a dialog still registered is taken out, before its window goes.
        if (GetActiveForm() == &dialog) SetActiveForm(nullptr);
        dialog.DestroyWindow();
    }
    // The dialog made again: it reads the policy of the settings as they are now.
    void Reopen() {
        // Call this after changing a setting and before queueing; a dialog created earlier keeps
        // the policy it read then.
        dialog.DestroyWindow();
        REQUIRE(dialog.Create(IDD_COPYMOVE, &view));
        SetActiveForm(&dialog);
    }

    void Queue(const char* sub, const std::wstring& name, bool folder, const std::wstring& path = L"/",
               const std::wstring& target = L"/dest") {
        // The size comes from the file of that name in the server's root, whatever the path
        // argument says. For a missing file ReadBytes gives the text "<missing>", so the record
        // then carries a size of 9.
        Queue(dialog, sub, name, folder ? 0 : static_cast<long long>(ReadBytes(ServerFile(name)).size()), folder, path,
              target);
    }
    // The same for another dialog of the view.
    static void Queue(CCopyMove& to, const char* sub, const std::wstring& name, long long size, bool folder = false,
                      const std::wstring& path = L"/", const std::wstring& target = L"/dest") {
        CQuarvParse record;
        FileRecord(record, sub, name, size, L"server", folder, path, target);
        record.SetFlag(0);
        record.Build();
        // The record lives on this stack frame. SendMessage returns only when the dialog has
        // handled it, whereas a posted message would arrive after the record is gone.
        to.SendMessage(WM_QUARV_COMMAND, MM_BACKUP, reinterpret_cast<LPARAM>(&record));
    }
    void End() { End(dialog); }
    // Closes a drop: the same message as for the items, but with a record whose status is "end".
    // Queued items wait until this arrives, and only then does the first request go out.
    static void End(CCopyMove& to) {
        CQuarvParse end;
        end.Reset();
        end.SetCommand("file");
        end.SetString("status", L"end");
        end.Build();
        to.SendMessage(WM_QUARV_COMMAND, MM_BACKUP, reinterpret_cast<LPARAM>(&end));
    }
    // The main control is told to refresh with argument 0xC when a queue is through, so these
    // messages serve as the count of finishes.
    int Refreshes() const {
        int n = 0;
        for (const auto& command : main.commands)
            if (command.code == MM_REFRESH && command.argument == 0xC) ++n;
        return n;
    }
    // finishes counts from the start of the stand, not from this call: a second queue in the same
    // test waits for 2.
    bool WaitForFinish(int finishes, DWORD timeoutMs) {
        return qvtest::PumpUntil([&] { return Refreshes() >= finishes; }, timeoutMs);
    }
    // The state to expect after a queue with no other transfer running. The dialog gives the
    // active form back to the view, so a test that queues again sets the dialog active once more.
    void CheckFinished() {
        CHECK_FALSE(dialog.IsWindowVisible());
        CHECK(GetActiveForm() == &view);
        CHECK(dialog.GetQueueLength() == 0);
        CHECK_FALSE(dialog.IsRunning());
        CHECK((relay.m_pSocket->GetStatus() & SOCK_STATUS_TRANSFER) == 0);
        CHECK(GetCopyMoveReceiver() == &view);
    }
};

}

TEST_CASE("Copy and move run one request at a time and count 1 of 3 to 3 of 3") {
    CopyStand t;
    // Each file holds its own name, so contents landing under the wrong name would show.
    for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt"}) REQUIRE(WriteBytes(t.ServerFile(name), qvtest::Narrow(name)));
    std::vector<std::string> counts;
    // The hook sees a reply before the dialog does. Returning false lets it through, returning
    // true swallows it.
    t.relay.hold = [&](CQuarvParse& reply) {
        if (reply.IsSubCommand("copy") && reply.Check("status", L"end")) {
            // Read while the end of an item is still on its way to the dialog, so the label shows
            // the item being finished: 1/3 for a.txt.
            counts.push_back(TextOf(t.dialog.m_lblCount));
            CHECK((t.relay.m_pSocket->GetStatus() & SOCK_STATUS_TRANSFER) == SOCK_STATUS_TRANSFER);
            if (const char* seconds = std::getenv("QV_SHOT_SECONDS")) {
                // Only with the variable set, the second item is held for that many seconds while
                // messages are pumped, so the window keeps painting.
                if (counts.size() == 2) qvtest::Pump(static_cast<DWORD>(atoi(seconds)) * 1000);
            }
        }
        return false;
    };
    t.Queue("copy", L"a.txt", false);
    t.Queue("copy", L"b.txt", false);
    t.Queue("copy", L"c.txt", false);
    // Three items are queued, but nothing may be sent before End.
    CHECK(t.Sent("file.copy").empty());
    t.End();
    REQUIRE(t.WaitForFinish(1, 30000));
    CHECK(counts == std::vector<std::string>{"1/3", "2/3", "3/3"});
    for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt"}) {
        CHECK(ReadBytes(t.ServerFile(std::wstring(L"dest\\") + name)) == qvtest::Narrow(name));
        CHECK(ReadBytes(t.ServerFile(name)) == qvtest::Narrow(name));
    }
    std::vector<std::string> sent = t.Sent("file.copy");
    REQUIRE(sent.size() == 3);
    for (const std::string& line : sent) {
        CHECK(Holds(line, "status=start"));
        // No target exists yet, so the request carries no decision about overwriting.
        CHECK_FALSE(Holds(line, "option="));
    }
    t.CheckFinished();

    // A move goes the same way: the file leaves its folder.
    REQUIRE(WriteBytes(t.ServerFile(L"m.txt"), "moved"));
    // The first finish made the view the active form, so the dialog has to be put back.
    SetActiveForm(&t.dialog);
    t.Queue("move", L"m.txt", false);
    t.End();
    // The copies above were the first finish, the move is the second.
    REQUIRE(t.WaitForFinish(2, 30000));
    CHECK(ReadBytes(t.ServerFile(L"dest\\m.txt")) == "moved");
    CHECK(ReadBytes(t.ServerFile(L"m.txt")) == "<missing>");
    t.CheckFinished();
}

TEST_CASE("A folder copy queues its entries behind the folder and lands whole") {
    CopyStand t;
    REQUIRE(MakeFolder(t.ServerFile(L"pics")));
    REQUIRE(MakeFolder(t.ServerFile(L"pics\\sub")));
    REQUIRE(WriteBytes(t.ServerFile(L"pics\\x.jpg"), Bytes(3000, 1)));
    REQUIRE(WriteBytes(t.ServerFile(L"pics\\y.jpg"), Bytes(4000, 2)));
    REQUIRE(WriteBytes(t.ServerFile(L"pics\\sub\\z.jpg"), Bytes(5000, 3)));
    std::vector<std::string> queued;
    t.relay.hold = [&](CQuarvParse& reply) {
        // This is the end of the folder pics itself, caught before the dialog handles it. Its
        // entries are already queued and the folder is still at the head.
        if (reply.Check("option", L"folder") && reply.Check("status", L"end") && reply.Check("name", L"pics")) {
            // The entries went in right behind the folder, the last named first.
            for (int i = 0; i < t.dialog.GetQueueLength(); ++i) queued.push_back(qvtest::Narrow(t.dialog.GetQueueItem(i)->m_szName));
        }
        return false;
    };
    t.Queue("copy", L"pics", true);
    t.End();
    REQUIRE(t.WaitForFinish(1, 30000));
    // Each entry goes in at position 1: sub, then x.jpg pushes it back, then y.jpg pushes both,
    // which gives pics, y.jpg, x.jpg, sub.
    CHECK(queued == std::vector<std::string>{"pics", "y.jpg", "x.jpg", "sub"});
    CHECK(ReadBytes(t.ServerFile(L"dest\\pics\\x.jpg")) == Bytes(3000, 1));
    CHECK(ReadBytes(t.ServerFile(L"dest\\pics\\y.jpg")) == Bytes(4000, 2));
    CHECK(ReadBytes(t.ServerFile(L"dest\\pics\\sub\\z.jpg")) == Bytes(5000, 3));
    t.CheckFinished();
}

TEST_CASE("An existing target follows the policy and nothing is overwritten unasked") {
    struct Row {
        const char* what;
        int stored;                 // "transfer.ServerDup"
        std::vector<DialogAnswerer::Answer> answers;
        const char* status;         // of the last request for the file
        const char* option;         // "" for none
        int requests;
        bool replaced;
    };
    // When asked, the dialog first sends "start", learns that the target exists and sends a second
    // request with the choice, so overwriting takes 2. A stored overwrite or resume goes out at
    // once as "exist" with its option and takes 1. A refused or skipped item stops after its first
    // request.
    const Row rows[] = {
        {"ask, skip", DUP_ASK, {{{IDC_FILEEXISTS_SKIP}, IDOK}}, "start", "", 1, false},
        {"ask, Cancel", DUP_ASK, {{{IDC_FILEEXISTS_OVERWRITE}, IDCANCEL}}, "start", "", 1, false},
        {"ask, OK without a choice", DUP_ASK, {{{}, IDOK}}, "start", "", 1, false},
        {"ask, overwrite", DUP_ASK, {{{IDC_FILEEXISTS_OVERWRITE}, IDOK}}, "exist", "over", 2, true},
        {"ask, resume for all", DUP_ASK, {{{IDC_FILEEXISTS_RESUME, IDC_FILEEXISTS_ALL}, IDOK}}, "exist", "join", 2, true},
        {"skip", DUP_SKIP, {}, "start", "", 1, false},
        {"overwrite", DUP_OVERWRITE, {}, "exist", "over", 1, true},
        {"resume", DUP_RESUME, {}, "exist", "join", 1, true},
    };
    for (const Row& row : rows) {
        INFO(row.what);
        CQuarvSettings settings;
        CopyStand t;
        settings.SetTransferServerDup(row.stored);
        // The stand created its dialog before the policy was stored, so the dialog is made again
        // to read it.
        t.Reopen();
        REQUIRE(WriteBytes(t.ServerFile(L"f.txt"), "new"));
        // Both files are three bytes long, so the size cannot tell them apart; the content check
        // below does. The resume rows also expect "new".
        REQUIRE(WriteBytes(t.ServerFile(L"dest\\f.txt"), "old"));
        DialogAnswerer answerer;
        for (const auto& answer : row.answers) answerer.Add(answer);
        CopyStand::Queue(t.dialog, "copy", L"f.txt", 3);
        t.End();
        REQUIRE(t.WaitForFinish(1, 30000));
        // Each prepared answer must be used once, and the rows with a stored policy must not open
        // a dialog at all.
        CHECK(answerer.seen.size() == row.answers.size());
        std::vector<std::string> sent = t.Sent("file.copy");
        CHECK(sent.size() == static_cast<size_t>(row.requests));
        REQUIRE_FALSE(sent.empty());
        CHECK(Holds(sent.back(), (std::string("status=") + row.status).c_str()));
        // An empty option text means that the request must not carry one.
        if (*row.option) CHECK(Holds(sent.back(), (std::string("option=") + row.option).c_str()));
        else CHECK_FALSE(Holds(sent.back(), "option="));
        CHECK(ReadBytes(t.ServerFile(L"dest\\f.txt")) == (row.replaced ? "new" : "old"));
        CHECK((t.relay.m_pSocket->GetStatus() & SOCK_STATUS_TRANSFER) == 0);
        CHECK(GetActiveForm() == &t.view);
    }
}

TEST_CASE("A refusal ends its item with the reason in the status line and the queue goes on to its finish") {
    CopyStand t;
    REQUIRE(WriteBytes(t.ServerFile(L"a.txt"), "a"));
    // The missing file goes first, so that a.txt arriving shows the queue went on after the
    // refusal.
    t.Queue("copy", L"nothing here.txt", false);
    t.Queue("copy", L"a.txt", false);
    t.End();
    REQUIRE(t.WaitForFinish(1, 30000));
    const qvctl::CStandIn::Command* status = t.main.Last(MM_STATUSTEXT);
    REQUIRE(status);
    CHECK(qvtest::Narrow(status->text.c_str()) == "The file or folder is not there.");
    CHECK(ReadBytes(t.ServerFile(L"dest\\a.txt")) == "a");
    // One request for each item: the refused one is not tried again.
    CHECK(t.Sent("file.copy").size() == 2u);
    t.CheckFinished();
}

TEST_CASE("Told exist again after an overwrite the item fails instead of going again") {
    CopyStand t;
    CQuarvSettings settings;
    settings.SetTransferServerDup(DUP_OVERWRITE);
    t.Reopen();
    REQUIRE(WriteBytes(t.ServerFile(L"a.txt"), "a"));
    REQUIRE(WriteBytes(t.ServerFile(L"b.txt"), "b"));
    int rewritten = 0;
    t.relay.hold = [&](CQuarvParse& reply) {
        // The server has accepted the copy, but the dialog is told that the target exists. Its
        // request already carried the overwrite, so it has no further decision to send. The limit
        // of 10 keeps a dialog that asks again from looping without end.
        if (reply.IsSubCommand("copy") && reply.Check("name", L"a.txt") && reply.Check("status", L"ok") && rewritten < 10) {
            ++rewritten;
            reply.SetString("status", L"exist");
            // Writes the changed status into the record's line as well.
            reply.Build();
        } else if (reply.Check("name", L"a.txt") && reply.Check("status", L"end") && rewritten) {
            return true;  // the rest of the rewritten answer
        }
        return false;
    };
    for (const wchar_t* name : {L"a.txt", L"b.txt"}) CopyStand::Queue(t.dialog, "copy", name, 1);
    t.End();
    REQUIRE(t.WaitForFinish(1, 30000));
    CHECK(rewritten == 1);
    // One request each for a.txt and b.txt; a repeated a.txt would make it 3.
    CHECK(t.Sent("file.copy").size() == 2u);
    CHECK(ReadBytes(t.ServerFile(L"dest\\b.txt")) == "b");
}

TEST_CASE("A second drop while a request is out waits its turn and nothing goes twice") {
    CopyStand t;
    REQUIRE(WriteBytes(t.ServerFile(L"a.txt"), "a"));
    REQUIRE(WriteBytes(t.ServerFile(L"b.txt"), "b"));
    bool dropped = false;
    // Registers itself as the active form on construction, so the next line has to put the dialog
    // back.
    qvctl::CStandIn other(qvctl::Role::ActiveForm);
    SetActiveForm(&t.dialog);
    t.relay.hold = [&](CQuarvParse& reply) {
        if (!dropped && reply.IsSubCommand("copy") && reply.Check("status", L"ok")) {
            // Set before the nested calls, so that a reply arriving during them cannot drop b.txt
            // again.
            dropped = true;
            // The second drop, and a dialog that makes itself the active form meanwhile.
            t.Queue("copy", L"b.txt", false);
            t.End();
            SetActiveForm(&other);
        }
        return false;
    };
    t.Queue("copy", L"a.txt", false);
    t.End();
    REQUIRE(t.WaitForFinish(1, 30000));
    std::vector<std::string> sent = t.Sent("file.copy");
    REQUIRE(sent.size() == 2u);
    CHECK(Holds(sent[0], "name=a.txt"));
    CHECK(Holds(sent[1], "name=b.txt"));
    CHECK(ReadBytes(t.ServerFile(L"dest\\b.txt")) == "b");
    // The replies kept going to the dialog although another window had become the active form.
    CHECK(other.Count(MM_COPY) == 0);
    // The second drop joined the running queue, so both end in a single finish.
    CHECK(t.Refreshes() == 1);
}

TEST_CASE("The copy's end leaves the transfer bits to a transfer queue that runs") {
    CopyStand t;
    REQUIRE(WriteBytes(t.ServerFile(L"a.txt"), "a"));
    // The download must still be running when the copy ends, which is why it is large and slowed
    // down.
    t.RunSlowDownload(L"slow.bin", 300000, 1, 20, false);
    t.Queue("copy", L"a.txt", false);
    t.End();
    REQUIRE(t.WaitForFinish(1, 30000));
    CHECK(ReadBytes(t.ServerFile(L"dest\\a.txt")) == "a");
    // Copy and download share these status bits. Clearing them with the copy's end would report
    // the running download as over.
    CHECK((t.relay.m_pSocket->GetStatus() & SOCK_STATUS_TRANSFER) == SOCK_STATUS_TRANSFER);
    // Lifts the pause so that the rest of the download arrives quickly.
    t.stand.server.SetFramePause(0);
    REQUIRE(t.WaitForEnd(1, 30000));
    CHECK((t.relay.m_pSocket->GetStatus() & SOCK_STATUS_TRANSFER) == 0);
    CHECK(ReadBytes(t.LocalFile(L"slow.bin")) == Bytes(300000, 1));
}

TEST_CASE("Copy and move rows of the transfer window run on the server and a refusal ends its row") {
    TransferStand t;
    REQUIRE(MakeFolder(t.ServerFile(L"dest")));
    REQUIRE(MakeFolder(t.ServerFile(L"docs")));
    REQUIRE(WriteBytes(t.ServerFile(L"docs\\one.txt"), "one"));
    REQUIRE(WriteBytes(t.ServerFile(L"docs\\two.txt"), "two"));
    REQUIRE(WriteBytes(t.ServerFile(L"mv.txt"), "mv"));
    // The transfer window itself takes the replies here; no copy dialog is involved.
    SetActiveForm(&t.window);
    auto row = [&](const char* sub, const wchar_t* name, bool folder) {
        CQuarvParse record;
        FileRecord(record, sub, name, 0, L"server", folder, L"/", L"/dest");
        t.AddRecord(record);
    };
    row("copy", L"docs", true);
    row("copy", L"missing.txt", false);
    row("move", L"mv.txt", false);
    t.Run();
    CHECK(ReadBytes(t.ServerFile(L"dest\\docs\\one.txt")) == "one");
    CHECK(ReadBytes(t.ServerFile(L"dest\\docs\\two.txt")) == "two");
    CHECK(ReadBytes(t.ServerFile(L"dest\\mv.txt")) == "mv");
    int failed = 0;
    for (int r = 0; r < t.window.GetRowCount(); ++r) {
        CQuarvFile* item = t.window.GetRowItem(r);
        INFO(qvtest::Narrow(item->m_szName));
        if (item->m_nFlags & ITEM_ERROR) {
            ++failed;
            // The reason is shown in the row's own cell, not only in a status line.
            CHECK(t.Cell(r, 3).find("The file or folder is not there.") != std::string::npos);
        } else {
            CHECK(item->IsComplete());
        }
    }
    CHECK(failed == 1);
    // Three rows were added, and the folder docs brought in one.txt and two.txt: 3 + 2 = 5.
    CHECK(t.window.GetRowCount() == 5);
    CHECK((t.relay.m_pSocket->GetStatus() & SOCK_STATUS_TRANSFER) == 0);
    // The window goes with the stand at the end of the scope, so the registry must let go of it
    // first.
    SetActiveForm(nullptr);
}
