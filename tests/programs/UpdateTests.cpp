// The updater run as the program it is, from its window: the question to the update server, the
// download, the check, the run of the setup and the finish by mode. Every case sets the machine's
// installation values, so they carry "[machine]" and run one at a time.
#include "tests/programs/UpdateFixtures.h"
#include "tests/support/PackageFiles.h"
#include "common/InstallJournal.h"
#include "common/PackageCheck.h"
#include "common/QuarvSettings.h"
#include <tlhelp32.h>

using namespace qvupd;
using qvtest::Narrow;

namespace {

// The cases wait for these three texts in IDC_UPDATE_FILE_LABEL. Each belongs to a different step
// of the run, so the one that shows also tells how far the updater got.
const char kRefused[] = "The update package was refused.";
const char kNotDownloaded[] = "The update could not be downloaded.";
const char kNotInstalled[] = "The update could not be installed.";

// Sets QVSTUB_OPTIONS (the stand-in package's wait and exit code) for the fixture's life.
struct StubOptions {
    // Has to stand before the Updater in a case: a process gets its environment as a copy when it
    // starts, so a value set later would not reach the updater or the package it runs.
    explicit StubOptions(const wchar_t* options) { SetEnvironmentVariableW(L"QVSTUB_OPTIONS", options); }
    // A null value removes the variable, so the next case's package does not take over this wait
    // and exit code.
    ~StubOptions() { SetEnvironmentVariableW(L"QVSTUB_OPTIONS", nullptr); }
};

// The payload of the test packages over the installation as it was.
qvtest::FileTree WithPayload(qvtest::FileTree tree) {
    // Payload files replace those of the same path or are added, and everything else in the tree
    // stays. Comparing with the result therefore also catches a file the setup removed or left
    // over. The tree comes in by value, so the caller's "before" is not changed.
    for (const auto& file : qvtest::ReadTree(qvtest::BinFolder() + L"\\packages\\payload")) tree[file.first] = file.second;
    return tree;
}

// The line with that index, counted from 0, without its line feed; empty when the text has fewer
// lines. For "a\nb", index 1 moves the start to 2 and gives "b"; index 2 finds no further line
// feed and gives an empty string.
std::string Line(const std::string& text, int index) {
    size_t at = 0;
    for (int i = 0; i < index && at != std::string::npos; ++i) at = text.find('\n', at) == std::string::npos ? std::string::npos : text.find('\n', at) + 1;
    if (at == std::string::npos) return std::string();
    // On the last line find gives npos; npos - at is then still a huge count, which substr cuts at
    // the end of the text.
    return text.substr(at, text.find('\n', at) - at);
}

// The marker is the file the updater waits for after the setup ended. Any failure to read its
// attributes counts as "not there".
bool MarkerExists(const UpdateStand& stand) {
    return GetFileAttributesW((stand.temp + L"\\lumbrel.ca_").c_str()) != INVALID_FILE_ATTRIBUTES;
}


}

TEST_CASE("[machine] started from a web page in test mode the updater fetches the x64 test package and installs it and starts no lumbrel") {
    UpdateStand stand;
    std::vector<BYTE> package = stand.ServeSigned();
    // Slow enough to watch the bars.
    stand.Slow(16384, 100);
    // Read before the updater starts, since it is the base for the comparison at the end.
    qvtest::FileTree before = stand.Installed();

    // Alone in the temporary folder, as lumbrel and the web control start it.
    std::wstring alone = stand.temp + L"\\qvupdate.exe";
    REQUIRE(CopyFileW((qvtest::BinFolder() + L"\\qvupdate.exe").c_str(), alone.c_str(), FALSE));
    Updater updater(L"-t=4 -m=test", alone);
    REQUIRE(updater.Window());
    CHECK(updater.Caption() == "Lumbrel Download........");
    // The bars follow the package's announced size, not a size of their own.
    REQUIRE(updater.WaitText(IDC_UPDATE_FILE_BYTES, "/" + SizeText(static_cast<long long>(package.size())), 15000));
    // Read while the slowed download still runs: the window closes by itself after a good install,
    // and its controls can't be asked then.
    CHECK(updater.BarRange(IDC_UPDATE_FILE_BAR) == static_cast<int>(package.size()));
    CHECK(updater.BarRange(IDC_UPDATE_TOTAL_BAR) == static_cast<int>(package.size()));
    CHECK(updater.Text(IDC_UPDATE_FILE_LABEL) == "setup_lumbrelUx64.exe");
    CHECK(updater.Text(IDC_UPDATE_TOTAL_LABEL) == "Lumbrel 1.0.0.2");
    CHECK(updater.Text(IDOK) == "Cancel");
    // No button is pressed here: exit code 0 without a click shows that a successful run ends by
    // itself.
    CHECK(updater.WaitExit(60000) == 0);

    // "-m=test" shows twice: as the last digit of the flag, which is 0x10000000 without it, and as
    // "dir=test" in the address of the package.
    std::string check = stand.server.LastRequest("update:connect.check");
    CHECK_MESSAGE(check.find("type=A&flag=0x10000001") != std::string::npos, check);
    CHECK_MESSAGE(check.find("arch=x64") != std::string::npos, check);
    CHECK(stand.server.RequestCount("web:/download/update.php?type=x64&dir=test") == 1);
    std::string log = stand.log.Text();
    CHECK_MESSAGE(log.find("Execute Path = " + Utf8(stand.temp) + "\\qv") != std::string::npos, log);
    CHECK_MESSAGE(log.find("\\setup_lumbrelUx64.exe.") != std::string::npos, log);
    CHECK_MESSAGE(log.find("The setup ended with 0.") != std::string::npos, log);
    // The inner parentheses hand the macro a finished bool, so it does not take the comparison
    // apart and need a way to print a whole tree.
    CHECK((stand.Installed() == WithPayload(before)));
    CHECK_FALSE(stand.LumbrelStarted());
    CHECK(stand.UpdateFailed() == "(none)");
    CHECK(stand.DownloadFolders().empty());
    CHECK_FALSE(MarkerExists(stand));
}

TEST_CASE("[machine] the switches are lower case only and a check answered no starts lumbrel at once in mode 1") {
    // All three must act as mode 1 in the normal folder. If "-T=4" were taken, no lumbrel would
    // start; if "-M=test" were taken, the flag would end in 1; the empty line shows the defaults.
    for (const wchar_t* arguments : {L"-T=4", L"-t=1 -M=test", L""}) {
        INFO(Narrow(arguments));
        // A new stand for each command line, so request counts, log and settings start afresh.
        UpdateStand stand;
        stand.ServeSigned();
        // The package is served all the same, so the count of 0 further down means that the
        // updater did not ask for it, not that there was nothing to get.
        stand.Answer(devserver::UpdateAnswer::No);
        // The folder the last lumbrel wrote is the user's to change: only the installation's counts.
        std::wstring decoy = stand.scratch.File(L"decoy");
        CreateDirectoryW(decoy.c_str(), nullptr);
        REQUIRE(CopyFileW(qvtest::PackageFile(L"signed", L"qvstub.exe").c_str(), (decoy + L"\\lumbrel.exe").c_str(), FALSE));
        // Points the user's own setting at the decoy. If the updater followed it, the copy there
        // would run and leave "lumbrel.exe.ran" beside itself, which the last check of the loop
        // looks for.
        CQuarvSettings::WriteProgramFolder(decoy.c_str());
        Updater updater(arguments);
        CHECK(updater.WaitExit(30000) == 0);
        std::string check = stand.server.LastRequest("update:connect.check");
        CHECK_MESSAGE(check.find("flag=0x10000000") != std::string::npos, check);
        CHECK(stand.server.RequestCount("web:/download/update.php?type=x64&dir=lumbrel") == 0);
        // lumbrel again, from its installation folder, told to go on without an update.
        REQUIRE(stand.WaitLumbrel());
        std::string report = stand.LumbrelReport();
        // The whole line is compared, so anything after the quoted path would fail too. The next
        // line of the report is the folder lumbrel was started in.
        CHECK(Line(report, 0) == "\"" + Utf8(stand.install) + "\\lumbrel.exe\"");
        CHECK(Line(report, 1) == Utf8(stand.install));
        // In mode 1 a run that installs nothing leaves "Y", even when the server simply had no
        // update; after a good install the value is "(none)".
        CHECK(stand.UpdateFailed() == "Y");
        CHECK(GetFileAttributesW((decoy + L"\\lumbrel.exe.ran").c_str()) == INVALID_FILE_ATTRIBUTES);
    }
}

TEST_CASE("[machine] packages: a signed one installs and one that fails its check never runs while the installation stays byte for byte and the window and the log say why") {
    std::vector<BYTE> signedPackage = Package();
    std::vector<BYTE> flipped = signedPackage;
    // Makes sure the byte changed next, at 0x1000, lies well below the end this helper reports.
    REQUIRE(qvtest::SignatureEnd(flipped) > 0x2000);
    // An exclusive or with a value other than zero changes any byte, and the length stays as it
    // was, so the size can't give the change away.
    flipped[0x1000] ^= 0x5A;
    std::vector<BYTE> truncated(signedPackage.begin(), signedPackage.begin() + signedPackage.size() / 2);
    // 5 * 2^30 = 5368709120, above the 4294967296 that 32 bits can count. The LL is needed:
    // shifted as an int, the value would overflow.
    const long long kFiveGiB = 5LL << 30;
    // One served package with its announcement and the expected outcome. The announcement follows
    // the served bytes unless announcedOther or announcedSize changes it.
    struct Row {
        const char* name;
        std::vector<BYTE> served;
        bool installs;
        bool announcedOther;    // announced: the unsigned package's size and digest
        long long announcedSize;  // announced instead of the bytes' size (0: theirs)
        // Halving 5368709120 gives 2684354560, still above the largest int, 2147483647; a quarter,
        // 1342177280, fits. Hence the shift by 2 in the last row.
        int barRange;           // the bars' range (0: the announced size)
    };
    // The unsigned, othersigner, flipped and truncated packages are announced with their own size
    // and digest, so the announcement can't be what refuses them. The last two rows turn this
    // round: a good package with a wrong announcement.
    const Row rows[] = {
        {"signed", signedPackage, true, false, 0, 0},
        {"unsigned", Package(L"unsigned"), false, false, 0, 0},
        {"unpinned signer", Package(L"othersigner"), false, false, 0, 0},
        {"a byte flipped after signing", flipped, false, false, 0, 0},
        {"truncated", truncated, false, false, 0, 0},
        {"not as announced", signedPackage, false, true, 0, 0},
        // Past 32 bits: counted in 64 bits, drawn at a quarter on the 32-bit bars.
        {"announced at 5 GiB", signedPackage, false, false, kFiveGiB, static_cast<int>(kFiveGiB >> 2)},
    };
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        UpdateStand stand;
        stand.Serve(row.served);
        // The digest always comes from these bytes. In the 5 GiB row they are the served ones, so
        // there only the size is wrong.
        std::vector<BYTE> announcedBytes = row.announcedOther ? Package(L"unsigned") : row.served;
        const long long announcedSize = row.announcedSize ? row.announcedSize : static_cast<long long>(announcedBytes.size());
        devserver::UpdateReply reply;
        reply.answer = devserver::UpdateAnswer::Start;
        reply.size = announcedSize;
        reply.digest = Utf8(qvtest::DigestOf(announcedBytes));
        stand.Answer(reply);
        qvtest::FileTree before = stand.Installed();

        // What the check says of these bytes against that announcement.
        std::wstring copy = stand.scratch.File(L"copy.exe");
        REQUIRE(qvtest::WriteBytes(copy, row.served));
        CPackageCheck check;
        // Runs the same check in the test's own process. Its result gives the exact reason text
        // that the updater's log must hold for a refused row.
        int expected = check.Check(copy.c_str(), announcedSize, qvtest::DigestOf(announcedBytes).c_str());
        check.Close();
        // Ties the row's flag to the check itself: should a test package lose the property its row
        // is named for, the case stops here instead of passing for another reason.
        REQUIRE((expected == PACKAGE_OK) == row.installs);

        Updater updater(L"-t=1");
        if (row.installs) {
            CHECK(updater.WaitExit(60000) == 0);
            CHECK((stand.Installed() == WithPayload(before)));
            CHECK(stand.WaitLumbrel());
            CHECK(stand.UpdateFailed() == "(none)");
            CHECK(stand.Logged("5. "));
            CHECK(stand.DownloadFolders().empty());
            // The rest of the loop is for refused packages, where the window stays open until its
            // button is pressed.
            continue;
        }
        // Has to come before the checks below: once this text shows, the run is over and the
        // updater waits for the click, so window, log and folders can be read without a race.
        REQUIRE(updater.WaitText(IDC_UPDATE_FILE_LABEL, kRefused, 30000));
        CHECK(updater.IsVisible(IDC_UPDATE_STATUS));
        std::string status = updater.Text(IDC_UPDATE_STATUS);
        CHECK_MESSAGE(status.find("3. ") != std::string::npos, status);
        CHECK_MESSAGE(status.find(kRefused) != std::string::npos, status);
        CHECK_MESSAGE(status.find("5. ") == std::string::npos, status);
        CHECK(updater.Text(IDOK) == "Close");
        CHECK(updater.HasFocus(IDOK));
        // The cast is reached only when barRange is 0, which holds for the rows whose announced
        // size fits an int.
        CHECK(updater.BarRange(IDC_UPDATE_FILE_BAR) == (row.barRange ? row.barRange : static_cast<int>(announcedSize)));
        CHECK(updater.BarRange(IDC_UPDATE_TOTAL_BAR) == (row.barRange ? row.barRange : static_cast<int>(announcedSize)));
        // Left the bytes that arrived, right the announced size. They differ in the last two rows,
        // which shows that the whole body is fetched and counted before the refusal.
        CHECK(updater.Text(IDC_UPDATE_FILE_BYTES) == SizeText(static_cast<long long>(row.served.size())) + "/" + SizeText(announcedSize));
        std::string log = stand.log.Text();
        CHECK_MESSAGE(log.find(std::string("the package is refused: ") + Narrow(GetPackageCheckText(expected))) !=
                          std::string::npos,
                      log);
        CHECK_MESSAGE(log.find("The setup runs") == std::string::npos, log);
        CHECK((stand.Installed() == before));
        CHECK_FALSE(MarkerExists(stand));
        CHECK_FALSE(stand.LumbrelStarted());

        updater.ClickButton();
        CHECK(updater.WaitExit(15000) == 0);
        CHECK(stand.WaitLumbrel());
        CHECK(stand.UpdateFailed() == "Y");
        CHECK(stand.DownloadFolders().empty());
        CHECK((stand.Installed() == before));
    }
}

TEST_CASE("[machine] a download that is not answered 200 or ends before its length is not run") {
    struct Row {
        const char* name;
        devserver::WebFault fault;
        const char* logged;
    };
    devserver::WebFault missing;
    missing.status = 404;
    devserver::WebFault cut;
    // The body ends after 1000 while the answer promised the full length, so the status is good
    // and only the missing rest can tell.
    cut.cutAfter = 1000;
    // The second row gives only the start of the log line, so it accepts any reason after it.
    const Row rows[] = {
        {"not found", missing, "The package was not downloaded: the web server answered with an error status (status 404"},
        {"cut short", cut, "The package was not downloaded: "},
    };
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        UpdateStand stand;
        stand.ServeSigned();
        stand.server.SetWebFault(row.fault);
        qvtest::FileTree before = stand.Installed();
        Updater updater(L"-t=4");
        REQUIRE(updater.WaitText(IDC_UPDATE_FILE_LABEL, kNotDownloaded, 30000));
        CHECK(updater.IsVisible(IDC_UPDATE_STATUS));
        std::string log = stand.log.Text();
        CHECK_MESSAGE(log.find(row.logged) != std::string::npos, log);
        // The log gets "Execute Path" when a package is about to run, so its absence shows the run
        // stopped before that step.
        CHECK_MESSAGE(log.find("Execute Path") == std::string::npos, log);
        // While the failure is on show the download's folder may still be there; after the exit
        // below none may be left.
        CHECK(stand.DownloadFolders().size() <= 1);
        updater.ClickButton();
        CHECK(updater.WaitExit(15000) == 0);
        CHECK((stand.Installed() == before));
        CHECK(stand.DownloadFolders().empty());
        // Mode 4 starts no lumbrel after a failure either; in mode 1 the click would start it.
        CHECK_FALSE(stand.LumbrelStarted());
    }
}

TEST_CASE("[machine] a setup that fails half-way leaves the old files whole and the failure is shown") {
    UpdateStand stand;
    stand.ServeSigned();
    CreateDirectoryW((stand.install + L"\\res").c_str(), nullptr);
    // This file is not held, so the setup is free to replace it before it fails on the other one.
    // The comparison then shows that it was put back.
    REQUIRE(qvtest::WriteBytes(stand.install + L"\\readme.txt", {'o', 'l', 'd'}));
    REQUIRE(qvtest::WriteBytes(stand.install + L"\\res\\qvtest.bin", {'i', 'n', ' ', 'u', 's', 'e'}));
    qvtest::FileTree before = stand.Installed();
    {
        // Held as a running program holds its files: the setup cannot replace it.
        CKernelHandle held(CreateFileW((stand.install + L"\\res\\qvtest.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
        // The handle shares reading only, so other processes can neither write nor delete the
        // file. Installed() can still read it, which the comparison inside this block needs.
        REQUIRE(held);
        Updater updater(L"-t=1");
        REQUIRE(updater.WaitText(IDC_UPDATE_FILE_LABEL, kNotInstalled, 60000));
        std::string status = updater.Text(IDC_UPDATE_STATUS);
        CHECK_MESSAGE(status.find("5. ") == std::string::npos, status);
        CHECK_MESSAGE(status.find(kNotInstalled) != std::string::npos, status);
        std::string log = stand.log.Text();
        CHECK_MESSAGE(log.find("The setup ended with 1.") != std::string::npos, log);
        CHECK_MESSAGE(log.find("the setup ended with 1; the installation is as it was") != std::string::npos, log);
        // Compared while the window still shows the failure and the file is still held: the old
        // state has to be back by the time the user is told.
        CHECK((stand.Installed() == before));
        updater.ClickButton();
        CHECK(updater.WaitExit(15000) == 0);
    }
    CHECK((stand.Installed() == before));
    CHECK(stand.WaitLumbrel());
    CHECK(stand.UpdateFailed() == "Y");
}

TEST_CASE("[machine] the package starts by its full quoted path and is waited for on a worker thread and only its exit code 0 installs") {
    // The stub installs nothing, so the exit code alone decides between the two outcomes.
    for (int exitCode : {0, 3}) {
        INFO("exit code " << exitCode);
        UpdateStand stand;
        stand.Serve(StubPackage());
        // The wait keeps the package running while the checks on the window, its button and
        // lumbrel are made; a shorter one could end before them.
        std::wstring options = L"-wait=3000 -exit=" + std::to_wstring(exitCode);
        StubOptions stub(options.c_str());
        Updater updater(L"-t=1");

        // The package runs from a new folder of its own in the temporary folder.
        std::wstring report;
        // Polls the download folders until one holds the ".ran" report beside the package, and
        // keeps that folder's path for the checks below.
        REQUIRE(qvtest::PumpUntil(
            [&] {
                for (const std::wstring& folder : stand.DownloadFolders())
                    if (GetFileAttributesW((folder + L"\\setup_lumbrelUx64.exe.ran").c_str()) != INVALID_FILE_ATTRIBUTES)
                        report = folder;
                return !report.empty();
            },
            30000));
        std::wstring name = report.substr(report.find_last_of(L'\\') + 1);
        // Two letters and 32 hexadecimal digits make 34. The search below starts at index 2
        // because the leading "qv" is not hexadecimal.
        CHECK(name.size() == 34);
        CHECK(name.find_first_not_of(L"0123456789abcdef", 2) == std::wstring::npos);
        std::vector<BYTE> bytes = qvtest::ReadFileBytes(report + L"\\setup_lumbrelUx64.exe.ran");
        std::string ran(bytes.begin(), bytes.end());
        CHECK(Line(ran, 0) == "\"" + Utf8(report) + "\\setup_lumbrelUx64.exe\"");
        // The package is started in the temporary folder, not in its own new folder below it.
        CHECK(Line(ran, 1) == Utf8(stand.temp));
        // While it runs the window answers, its button is off and lumbrel waits.
        CHECK(updater.Answers());
        CHECK_FALSE(updater.IsEnabled(IDOK));
        CHECK_FALSE(stand.LumbrelStarted());

        if (exitCode == 0) {
            CHECK(updater.WaitExit(30000) == 0);
            CHECK(stand.UpdateFailed() == "(none)");
        } else {
            REQUIRE(updater.WaitText(IDC_UPDATE_FILE_LABEL, kNotInstalled, 30000));
            CHECK(stand.Logged("The setup ended with 3."));
            CHECK_FALSE(stand.LumbrelStarted());
            updater.ClickButton();
            CHECK(updater.WaitExit(15000) == 0);
            CHECK(stand.UpdateFailed() == "Y");
        }
        CHECK(stand.WaitLumbrel());
        // The stub left its report in that folder, so the updater has to remove files it did not
        // write itself.
        CHECK(stand.DownloadFolders().empty());
    }
}

namespace {

// True at 0 swapped files, false from 1 on, so the install goes through its first swap and stops
// before the second.
bool StopAfterFirst(int swapped, void*) { return swapped < 1; }

// An install of two new files abandoned after the first is swapped in, as a package killed
// half-way leaves it: its result.
int InstallHalfWay(const std::wstring& install) {
    // Four bytes with the ending zero; the 3 passed below leaves the zero out of the files.
    static const char kNew[] = "new";
    CInstallJournal half(install);
    half.AddData(L"extra.txt", kNew, 3);
    half.AddData(L"more.txt", kNew, 3);
    // Has to be set before Install(), which is what calls it. The callers require
    // INSTALL_E_ABANDONED, so a hook without effect would stop them.
    half.SetStepHook(&StopAfterFirst, nullptr);
    return half.Install();
}

}

TEST_CASE("[machine] an install left half-way is undone before the next one") {
    UpdateStand stand;
    stand.ServeSigned();
    // extra.txt exists beforehand and more.txt does not, so undoing means giving the first its old
    // bytes back.
    REQUIRE(qvtest::WriteBytes(stand.install + L"\\extra.txt", {'o', 'l', 'd'}));
    qvtest::FileTree before = stand.Installed();
    REQUIRE(InstallHalfWay(stand.install) == INSTALL_E_ABANDONED);
    // The journal still lies in the installation, as the record of what has to be undone.
    REQUIRE(GetFileAttributesW((stand.install + L"\\" + kInstallJournalName).c_str()) != INVALID_FILE_ATTRIBUTES);

    Updater updater(L"-t=4");
    CHECK(updater.WaitExit(60000) == 0);
    CHECK_MESSAGE(stand.Logged("A left install: "), stand.log.Text());
    qvtest::FileTree after = stand.Installed();
    // Equal only if extra.txt holds "old" again, more.txt is absent and the payload is in place.
    CHECK_MESSAGE((after == WithPayload(before)), qvtest::TreeNames(after));
}

namespace {

// The package the updater started, found among its child processes by its file name.
DWORD SetupProcess(DWORD updater, const wchar_t* name) {
    // Each call takes a new snapshot, since a snapshot does not change once made. The result is 0
    // while no child of that name runs, so a caller can simply ask again.
    CKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return 0;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails when the size is not set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry))
        if (entry.th32ParentProcessID == updater && _wcsicmp(entry.szExeFile, name) == 0) return entry.th32ProcessID;
    return 0;
}

}

TEST_CASE("[machine] a package killed half-way while the updater waits has every swapped file put back at once") {
    UpdateStand stand;
    stand.Serve(StubPackage());
    // Longer than the 30 seconds the search below may take, so the package can't end by itself
    // before it is killed.
    StubOptions stub(L"-wait=60000");
    REQUIRE(qvtest::WriteBytes(stand.install + L"\\extra.txt", {'o', 'l', 'd'}));
    qvtest::FileTree before = stand.Installed();
    // From a web page: no lumbrel starts that would undo it later.
    Updater updater(L"-t=4");
    DWORD setup = 0;
    // The assignment inside the condition keeps the process id for the kill below; 0 means "not
    // yet".
    REQUIRE(qvtest::PumpUntil([&] { return (setup = SetupProcess(updater.Id(), L"setup_lumbrelUx64.exe")) != 0; }, 30000));
    // What the package had done when it was killed: one file swapped in, the next not yet.
    REQUIRE(InstallHalfWay(stand.install) == INSTALL_E_ABANDONED);
    // Without a real change here, the comparison after the kill would pass even if nothing were
    // put back.
    REQUIRE(stand.Installed() != before);
    CKernelHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, setup));
    REQUIRE(process);
    // The 9 becomes the exit code of the killed process, which the log line checked below has to
    // name.
    REQUIRE(TerminateProcess(process.Get(), 9));

    REQUIRE(updater.WaitText(IDC_UPDATE_FILE_LABEL, kNotInstalled, 30000));
    CHECK(stand.Logged("The setup ended with 9."));
    CHECK_MESSAGE(stand.Logged("After the failed setup: an unfinished install of "), stand.log.Text());
    // Put back before the window tells, and nothing else touched.
    qvtest::FileTree after = stand.Installed();
    CHECK_MESSAGE((after == before), qvtest::TreeNames(after));
    updater.ClickButton();
    CHECK(updater.WaitExit(15000) == 0);
    CHECK_FALSE(stand.LumbrelStarted());
}

TEST_CASE("[machine] a marker the setup never removes ends the wait after 60 seconds") {
    UpdateStand stand;
    stand.ServeSigned();
    // Held without delete sharing: the setup can neither make nor remove it.
    CKernelHandle marker(CreateFileW((stand.temp + L"\\lumbrel.ca_").c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, 0, nullptr));
    // Declared after the stand, so it is closed before the stand goes and no longer blocks the
    // removal of the file.
    REQUIRE(marker);
    const DWORD begin = GetTickCount();
    Updater updater(L"-t=1");
    REQUIRE(qvtest::PumpUntil([&] { return stand.Logged("The setup ended with 0."); }, 30000));
    // The setup is over but the updater is not: from here on it waits for the marker only.
    CHECK(updater.IsRunning());
    // 90 seconds leave room above the 60 of the wait, while an endless wait still fails.
    CHECK(updater.WaitExit(90000) == 0);
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFF00 to 0x100 gives
    // 0x200, 512 ms.
    const DWORD elapsed = GetTickCount() - begin;
    CHECK_MESSAGE(elapsed >= 60000, elapsed);
    CHECK(stand.Logged("is still there after 60 s"));
    // The setup ended with 0: installed, lumbrel starts as after any update.
    CHECK(stand.WaitLumbrel());
    CHECK(stand.UpdateFailed() == "(none)");
}

TEST_CASE("[machine] without install.ProgramFolder nothing is asked or fetched or started and the window says so") {
    UpdateStand stand(false);
    stand.ServeSigned();
    Updater updater(L"-t=1");
    REQUIRE(updater.WaitText(IDC_UPDATE_FILE_LABEL, "No installation folder is set.", 15000));
    // Told before the window first shows.
    CHECK(qvtest::PumpUntil([&] { return updater.IsVisible(IDC_UPDATE_STATUS); }, 5000));
    // Enter closes: the focus is on the button, not in the log.
    CHECK(updater.HasFocus(IDOK));
    // Counts connections, not requests, so one opened without a question would fail too.
    CHECK(stand.server.ConnectionCount(9908) == 0);
    CHECK(stand.Logged("install.ProgramFolder is not set"));
    updater.ClickButton();
    CHECK(updater.WaitExit(15000) == 0);
    CHECK_FALSE(stand.LumbrelStarted());
    // Unlike the other failures in mode 1 this one leaves no "Y": the run ends without starting
    // lumbrel or recording a failed update.
    CHECK(stand.UpdateFailed() == "(none)");
}

TEST_CASE("[machine] an update server that refuses the connection or closes it unanswered is reported and lumbrel goes on") {
    for (bool refuse : {true, false}) {
        INFO(std::string(refuse ? "refused" : "closed"));
        UpdateStand stand;
        stand.ServeSigned();
        // Two different failures with one outcome: here no connection comes about, in the other
        // branch it does but is closed without an answer.
        if (refuse) stand.server.SetRefuseUpdate(true);
        else stand.Answer(devserver::UpdateAnswer::Close);
        Updater updater(L"-t=1");
        REQUIRE(updater.WaitText(IDC_UPDATE_FILE_LABEL, "The update server cannot be reached.", 30000));
        CHECK(updater.Text(IDOK) == "Close");
        CHECK_FALSE(stand.LumbrelStarted());
        updater.ClickButton();
        CHECK(updater.WaitExit(15000) == 0);
        CHECK(stand.WaitLumbrel());
        CHECK(stand.UpdateFailed() == "Y");
        CHECK(stand.server.RequestCount("web:/download/update.php?type=x64&dir=lumbrel") == 0);
    }
}

TEST_CASE("[machine] one updater at a time: a second start ends at once and leaves the first alone") {
    UpdateStand stand;
    stand.ServeSigned();
    // Without an answer the first updater keeps waiting, so it is sure to be running when the
    // second starts.
    stand.Answer(devserver::UpdateAnswer::Silent);
    Updater first(L"-t=4");
    // The second may start only once the first has its window; otherwise the two could race and
    // the wrong one end.
    REQUIRE(first.Window());
    Updater second(L"-t=4");
    CHECK(second.WaitExit(15000) == 0);
    CHECK(first.IsRunning());
    // A time of 0 asks for the window as it is now, without waiting for one to appear.
    CHECK(first.Window(0) != nullptr);
    CHECK(stand.Logged("qvupdate already runs"));
    first.ClickButton();
    CHECK(first.WaitExit(15000) == 0);
}

TEST_CASE("[machine] while the server is asked the window says so and its about entry shows the program and the installed version") {
    UpdateStand stand;
    stand.ServeSigned();
    stand.Answer(devserver::UpdateAnswer::Silent);
    // Written before the updater starts; the same value then has to show in the request and in the
    // about dialog.
    CQuarvSettings::WriteVersion(L"1.0.0.1");
    Updater updater(L"-t=4");
    HWND window = updater.Window();
    REQUIRE(window);
    // Waits until the request has arrived, so LastRequest has something to give and the window is
    // in its waiting state.
    REQUIRE(qvtest::PumpUntil([&] { return stand.server.RequestCount("update:connect.check") == 1; }, 15000));
    CHECK(stand.server.LastRequest("update:connect.check").find("version=1.0.0.1") != std::string::npos);
    // Waiting for the answer: what it waits for, the bars at nothing, no label without a text.
    CHECK(updater.Text(IDC_UPDATE_FILE_LABEL) == "Asking the update server.");
    CHECK(updater.Text(IDC_UPDATE_FILE_BYTES) == "0Kb/0Kb");
    CHECK_FALSE(updater.IsVisible(IDC_UPDATE_TOTAL_LABEL));
    // Posted, not sent: a sent message would return only after the handler is done, and that could
    // hold the test for as long as the dialog is open.
    PostMessageW(window, WM_SYSCOMMAND, IDM_UPDATE_ABOUT, 0);
    HWND about = updater.WaitForDialog(10000);
    REQUIRE(about);
    wchar_t text[128] = L"";
    DWORD_PTR length = 0;
    // The control belongs to another process, where GetWindowText can't read its text; a
    // WM_GETTEXT message can. The time limit keeps a hung window from blocking the test.
    SendMessageTimeoutW(GetDlgItem(about, IDC_UPDATE_ABOUT_VERSION), WM_GETTEXT, 128, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &length);
    CHECK(Utf8(text) == "Version 1.0.0.1");
    CHECK(GetDlgItem(about, IDOK) != nullptr);
    // Its OK closes it; the updater's window stays.
    PostMessageW(about, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(about, IDOK)));
    CHECK(qvtest::PumpUntil([&] { return !IsWindow(about); }, 10000));
    CHECK(updater.IsRunning());
    // The server still has not answered, so this also shows that the button ends a run stuck in
    // the question.
    updater.ClickButton();
    CHECK(updater.WaitExit(15000) == 0);
}

TEST_CASE("[machine] Cancel during the download ends the threads and the program at once and nothing is run") {
    UpdateStand stand;
    std::vector<BYTE> package = stand.ServeSigned();
    // Small pieces with pauses, so that the click below falls in the middle of the download.
    stand.Slow(4096, 200);
    qvtest::FileTree before = stand.Installed();
    Updater updater(L"-t=1");
    REQUIRE(updater.WaitText(IDC_UPDATE_FILE_BYTES, "/" + SizeText(static_cast<long long>(package.size())), 15000));
    // Above 0 shows that data has arrived, and the next check, below the full size, that the
    // download is not over; only then does the click test a cancel.
    REQUIRE(qvtest::PumpUntil([&] { return updater.BarPos(IDC_UPDATE_FILE_BAR) > 0; }, 15000));
    CHECK(updater.BarPos(IDC_UPDATE_FILE_BAR) < static_cast<int>(package.size()));
    const DWORD begin = GetTickCount();
    updater.ClickButton();
    CHECK(updater.WaitExit(10000) == 0);
    const DWORD elapsed = GetTickCount() - begin;
    // The 10 seconds above only keep a hang from lasting; this limit of 5 is the actual demand on
    // the cancel.
    CHECK_MESSAGE(elapsed < 5000, elapsed);
    CHECK(stand.Logged("Update stopped by the user."));
    CHECK_FALSE(stand.Logged("Execute Path"));
    CHECK((stand.Installed() == before));
    CHECK(stand.DownloadFolders().empty());
    CHECK(stand.WaitLumbrel());
    // A cancel counts like a failure: lumbrel starts again and finds "Y".
    CHECK(stand.UpdateFailed() == "Y");
}
