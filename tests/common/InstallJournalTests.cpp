// Installing a set of files all or none: staged beside the targets, swapped in by renames,
// backups and journal gone only when all are in, and any failure or kill undone.
#include "tests/support/TestSupport.h"
#include "tests/support/PackageFiles.h"
#include "common/InstallJournal.h"
#include "frame/UniqueHandle.h"
#include <string>

using qvtest::Narrow;

namespace {

using Files = qvtest::FileTree;

std::vector<BYTE> Bytes(const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); }
Files Tree(const std::wstring& root) { return qvtest::ReadTree(root); }
std::string Describe(const Files& files) { return qvtest::TreeNames(files); }

// An installation with three files, and the new versions of a set of four (one of them new).
struct Installation {
    // The new versions lie in a folder of their own, so reading the installation's tree never
    // picks up a source file.
    qvtest::ScratchFolder folder, sources;
    Files before;
    std::string newA = "new a, longer than the old one", newB = std::string(300000, 'b'), newD = "new d";

    Installation() {
        CreateDirectoryW(folder.File(L"sub").c_str(), nullptr);
        qvtest::WriteBytes(folder.File(L"a.txt"), Bytes("old a"));
        qvtest::WriteBytes(folder.File(L"sub\\b.bin"), Bytes("old b"));
        qvtest::WriteBytes(folder.File(L"c.txt"), Bytes("old c"));
        qvtest::WriteBytes(sources.File(L"b.new"), Bytes(newB));
        // Read last, when all three old files are written: this is the state every failed or
        // undone install is compared with.
        before = Tree(folder.Path());
    }
    // a.txt from memory, sub\b.bin from a file, new\d.txt added, c.txt left alone.
    void AddSet(CInstallJournal& journal) {
        // The order of these calls matters to the tests: files are swapped in the order they were
        // added, so a.txt is in before sub\b.bin is tried.
        journal.AddData(L"a.txt", newA.data(), newA.size());
        journal.AddFile(L"sub\\b.bin", sources.File(L"b.new"));
        // Given with a forward slash, yet it must arrive as new\d.txt. The folder "new" does not
        // exist beforehand, so the install has to make it.
        journal.AddData(L"new/d.txt", newD.data(), newD.size());
    }
    // Built from the old state, so c.txt must come through unchanged, and a leftover .qvold,
    // .qvnew or journal file would make the comparison fail.
    Files After() const {
        Files after = before;
        after[L"a.txt"] = Bytes(newA);
        after[L"sub\\b.bin"] = Bytes(newB);
        after[L"new\\d.txt"] = Bytes(newD);
        return after;
    }
};

// Stops after the given number of swaps, as if the process had been killed there.
bool StopAfter(int swapped, void* context) { return swapped < *static_cast<int*>(context); }

}

TEST_CASE("an install puts every file in and leaves no backup, staged file or journal") {
    Installation stand;
    CInstallJournal journal(stand.folder.Path());
    stand.AddSet(journal);
    REQUIRE_MESSAGE(journal.Install() == INSTALL_OK, Narrow(journal.GetLogText().c_str()));
    CHECK(journal.GetLogText().empty());
    Files after = Tree(stand.folder.Path());
    CHECK_MESSAGE((after == stand.After()), Describe(after));
    std::wstring log;
    // 0 means that no journal was found to undo; 1 would mean that the install had left one
    // behind.
    CHECK(UndoLeftJournal(stand.folder.Path(), &log) == 0);
}

TEST_CASE("a target in use half-way leaves every old file whole") {
    Installation stand;
    // Held the way a running program holds its files: shared for reading only.
    CKernelHandle held(CreateFileW(stand.folder.File(L"sub\\b.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
    REQUIRE(held);
    CInstallJournal journal(stand.folder.Path());
    stand.AddSet(journal);
    // The held file is the second of the set, so a.txt has already been swapped when the rename
    // fails and has to be put back.
    CHECK(journal.Install() == INSTALL_E_SWAP);
    CHECK_MESSAGE(journal.GetLogText().find(L"b.bin] cannot be replaced") != std::wstring::npos,
                  Narrow(journal.GetLogText().c_str()));
    // Let go only after Install has returned, so a.txt was restored while its neighbour was still
    // in use.
    held.Reset();
    Files after = Tree(stand.folder.Path());
    CHECK_MESSAGE((after == stand.before), Describe(after));
    // Needs its own check because the tree holds files only: an empty folder "new", made for the
    // staged d.txt, would not show in the comparison above.
    CHECK(GetFileAttributesW(stand.folder.File(L"new").c_str()) == INVALID_FILE_ATTRIBUTES);
}

TEST_CASE("an install killed half-way is undone by the next start or the next install") {
    // Round 0 undoes the remains by UndoLeftJournal, as a program start does; round 1 goes
    // straight to a second install.
    for (int undoBy = 0; undoBy < 2; ++undoBy) {
        Installation stand;
        // The hook answers true while fewer than 2 files are swapped, so the install stops with
        // a.txt and sub\b.bin in and new\d.txt only staged. It is passed by address and must live
        // until Install returns.
        int stopAfter = 2;
        CInstallJournal journal(stand.folder.Path());
        stand.AddSet(journal);
        journal.SetStepHook(&StopAfter, &stopAfter);
        // Unlike the other failures, an abandoned install cleans nothing up, and that is what
        // makes it stand for a killed process.
        REQUIRE(journal.Install() == INSTALL_E_ABANDONED);
        // What a killed install leaves: two files swapped, backups, a staged file, the journal.
        Files left = Tree(stand.folder.Path());
        CHECK(left.count(kInstallJournalName) == 1);
        CHECK((left[L"a.txt"] == Bytes(stand.newA)));
        // The backup and the staged file lie beside their target under its name with .qvold or
        // .qvnew added, so a swap is a rename within one folder.
        CHECK((left[L"a.txt.qvold"] == Bytes("old a")));
        CHECK(left.count(L"new\\d.txt.qvnew") == 1);

        if (undoBy == 0) {
            std::wstring log;
            CHECK(UndoLeftJournal(stand.folder.Path(), &log) == 1);
            // The count is that of the whole set in the journal: new\d.txt is included although it
            // was never swapped in.
            CHECK_MESSAGE(log.find(L"3 files was undone") != std::wstring::npos, Narrow(log.c_str()));
            Files after = Tree(stand.folder.Path());
            CHECK_MESSAGE((after == stand.before), Describe(after));
            // The undo removes the journal as its last trace, so a second call finds nothing and a
            // start may call it each time.
            CHECK(UndoLeftJournal(stand.folder.Path(), &log) == 0);
        } else {
            CInstallJournal again(stand.folder.Path());
            stand.AddSet(again);
            // Install deals with the remains of the earlier one itself; a caller need not call
            // UndoLeftJournal first.
            REQUIRE_MESSAGE(again.Install() == INSTALL_OK, Narrow(again.GetLogText().c_str()));
            Files after = Tree(stand.folder.Path());
            CHECK_MESSAGE((after == stand.After()), Describe(after));
        }
    }
}

TEST_CASE("a failing source or an unusable target changes nothing") {
    struct Row { const char* name; const wchar_t* target; bool missingSource; int expected; };
    const Row rows[] = {
        {"a source that cannot be read", L"c.txt", true, INSTALL_E_SOURCE},
        {"a target above the folder", L"..\\outside.txt", false, INSTALL_E_TARGET},
        {"a target through a parent step", L"sub\\..\\..\\outside.txt", false, INSTALL_E_TARGET},
        {"an absolute target", L"C:\\windows\\x.dll", false, INSTALL_E_TARGET},
        {"a target with a stream", L"a.txt:alt", false, INSTALL_E_TARGET},
        {"a target ending in a dot", L"x.", false, INSTALL_E_TARGET},
        {"an empty part", L"sub\\\\b.bin", false, INSTALL_E_TARGET},
        {"a target twice, by another case", L"A.TXT", false, INSTALL_E_TARGET},
        {"a target that is a folder", L"sub", false, INSTALL_E_TARGET},
    };
    // The bad entry is added fourth, behind three good ones, so each row also shows that one
    // unusable entry keeps the good ones out. In the row with the parent steps the path goes down
    // one folder and up two, which ends outside the installation.
    for (const Row& row : rows) {
        Installation stand;
        CInstallJournal journal(stand.folder.Path());
        stand.AddSet(journal);
        if (row.missingSource) journal.AddFile(row.target, stand.sources.File(L"missing.bin"));
        else journal.AddData(row.target, "x", 1);
        // The Add calls report nothing here; a bad target or source comes out as the result of
        // Install.
        CHECK_MESSAGE(journal.Install() == row.expected, std::string(row.name) << ": " << Narrow(journal.GetLogText().c_str()));
        Files after = Tree(stand.folder.Path());
        CHECK_MESSAGE((after == stand.before), std::string(row.name) << ": " << Describe(after));
    }
    // A new file that cannot be written beside its target (a folder in its way, as a full disk).
    Installation blocked;
    // The folder takes the very name the second file is staged under, so the failure comes while
    // staging, before any target is replaced.
    CreateDirectoryW(blocked.folder.File(L"sub\\b.bin.qvnew").c_str(), nullptr);
    CInstallJournal journal(blocked.folder.Path());
    blocked.AddSet(journal);
    CHECK(journal.Install() == INSTALL_E_WRITE);
    CHECK_MESSAGE((Tree(blocked.folder.Path()) == blocked.before), Describe(Tree(blocked.folder.Path())));

    CInstallJournal nowhere(L"C:\\qvtest-no-such-folder\\lumbrel");
    nowhere.AddData(L"a.txt", "x", 1);
    // An installation folder that does not exist is an error of its own and is not created.
    CHECK(nowhere.Install() == INSTALL_E_FOLDER);
}

TEST_CASE("a left journal is trusted only whole and only for paths inside the folder") {
    struct Row { const char* name; const char* text; };
    const Row rows[] = {
        {"cut short", "qvinstall 1\r\nR\ta.txt\r\n"},
        {"a path outside the folder", "qvinstall 1\r\nN\t..\\c.txt\r\nend\r\n"},
        {"an unknown kind", "qvinstall 1\r\nX\ta.txt\r\nend\r\n"},
        {"another format", "qvinstall 2\r\nN\tc.txt\r\nend\r\n"},
    };
    for (const Row& row : rows) {
        Installation stand;
        qvtest::WriteBytes(stand.folder.File(kInstallJournalName), Bytes(row.text));
        // Read again because the journal written above now belongs to the state that must stay as
        // it is.
        Files before = Tree(stand.folder.Path());
        std::wstring log;
        // A whole journal has the format line, then one line of kind, tab and path for each file,
        // and "end". The first row lacks "end", so nobody can tell whether entries are missing.
        CHECK_MESSAGE(UndoLeftJournal(stand.folder.Path(), &log) == INSTALL_E_LEFT, row.name);
        CHECK_MESSAGE(log.find(L"is damaged") != std::wstring::npos, row.name << ": " << Narrow(log.c_str()));
        // Nothing is touched, the journal stays for someone to look at, and no install runs over it.
        CHECK_MESSAGE((Tree(stand.folder.Path()) == before), row.name);
        CInstallJournal journal(stand.folder.Path());
        stand.AddSet(journal);
        // A damaged journal blocks every later install until it is taken away, since installing
        // over it could destroy the only backups.
        CHECK_MESSAGE(journal.Install() == INSTALL_E_LEFT, row.name);
        CHECK_MESSAGE((Tree(stand.folder.Path()) == before), row.name);
    }
}

TEST_CASE("a finished install that could not remove its backups has them removed later") {
    Installation stand;
    qvtest::WriteBytes(stand.folder.File(L"a.txt.qvold"), Bytes("old a"));
    // This name, unlike kInstallJournalName, marks an install whose files are all in. What is left
    // to do is to remove the backups, and an entry such as new\d.txt that has none must not
    // disturb that.
    qvtest::WriteBytes(stand.folder.File(kInstallCommitName), Bytes("qvinstall 1\r\nR\ta.txt\r\nN\tnew\\d.txt\r\nend\r\n"));
    std::wstring log;
    // Clearing up after a finished install counts as work done, so it gives 1 as an undo does.
    CHECK(UndoLeftJournal(stand.folder.Path(), &log) == 1);
    Files after = Tree(stand.folder.Path());
    CHECK_MESSAGE((after == stand.before), Describe(after));
}
