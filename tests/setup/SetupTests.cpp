// The setup package: its payload installed in process, and the package run as a program from the
// temporary folder into the machine's "install.ProgramFolder", the way the updater runs it.
#include "tests/support/TestSupport.h"
#include "tests/support/MachineValues.h"
#include "tests/support/PackageFiles.h"
#include "common/PackageCheck.h"
#include "common/PrivateFolder.h"
#include "programs/setup/SetupPackage.h"
#include "TestSigning.h"
#include <memory>
#include <string>

using qvtest::Narrow;

namespace {

using Files = qvtest::FileTree;
using qvtest::ReadTree;

Files Tree(const std::wstring& root) { return ReadTree(root); }
std::string Names(const Files& files) { return qvtest::TreeNames(files); }

// The payload of the test packages, as the build copied it beside them.
Files Payload() { return Tree(qvtest::BinFolder() + L"\\packages\\payload"); }

// A package module loaded as data, for its resources.
struct PackageModule {
    // Null when the load failed. The constructor does not report that, so a test asks for the
    // module with REQUIRE before it uses it.
    HMODULE module;
    // Loaded as data, the package runs no code of its own here and needs none of its imports. The
    // image resource flag keeps the handle usable for the resource functions.
    explicit PackageModule(const std::wstring& path)
        : module(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~PackageModule() {
        if (module) FreeLibrary(module);
    }
};

// A machine set up for a package run: the installation folder and the temporary folder of the
// run in a scratch folder, the machine's values pointed at them.
struct MachineStand {
    // Declared first because the paths below are built from it. Members go in reverse order, so
    // the temporary folder's override and the machine's values are dropped before the scratch
    // folder.
    qvtest::ScratchFolder scratch;
    std::wstring install = scratch.File(L"install"), temp = scratch.File(L"temp");
    // The file whose absence after a run the machine tests check. It lies directly in the
    // temporary folder, not in the private folder a package may be started from.
    std::wstring marker = temp + L"\\lumbrel.ca_";
    qvtest::MachineValues machine;
    // Held by pointer so that the override can be made at the end of the constructor, when the
    // folder it points to exists.
    std::unique_ptr<qvtest::TempFolderOverride> tempOverride;

    // With false the value is set to null while the folder itself is still created, so a test can
    // look into it and see that nothing was installed.
    explicit MachineStand(bool withFolder = true) {
        CreateDirectoryW(install.c_str(), nullptr);
        CreateDirectoryW(temp.c_str(), nullptr);
        machine.Set(L"install.ProgramFolder", withFolder ? install.c_str() : nullptr);
        machine.Set(L"install.UpdateSigner", QV_TEST_SIGNER_PIN);
        tempOverride.reset(new qvtest::TempFolderOverride(temp));
    }
    bool MarkerExists() const { return GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES; }
};

// Runs the package as a program, its standard error into a file; the exit code, or -1.
int RunPackage(const std::wstring& package, const std::wstring& folder, std::string& errorText) {
    std::wstring errorFile = folder + L"\\stderr.txt";
    // The TRUE makes the file's handle inheritable. Together with the TRUE for handle inheritance
    // in CreateProcessW it lets the child write to it.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    CKernelHandle error(CreateFileW(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr));
    REQUIRE(error);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // Without this flag the handle in hStdError is ignored. The input and output handles stay null
    // from the zeroed structure.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = error.Get();
    PROCESS_INFORMATION info{};
    // Quoted because the path may hold spaces, and kept in a string of its own because
    // CreateProcessW may write into the command line it is given.
    std::wstring line = L"\"" + package + L"\"";
    if (!CreateProcessW(package.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup, &info))
        return -1;
    CKernelHandle process(info.hProcess), thread(info.hThread);
    // The child has its own inherited handle by now. Closing this one means that no writer is left
    // once the child has ended, when the file is read back and deleted.
    error.Reset();
    // Stays 0xFFFFFFFF when the program has not ended within 60 seconds, which the cast at the end
    // turns into -1, the same answer as for a program that did not start.
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.Get(), 60000) == WAIT_OBJECT_0) GetExitCodeProcess(process.Get(), &code);
    std::vector<BYTE> bytes = qvtest::ReadFileBytes(errorFile);
    errorText.assign(bytes.begin(), bytes.end());
    DeleteFileW(errorFile.c_str());
    return static_cast<int>(code);
}

}

// InstallPackage is called in this process with the module as its source and the target folder as
// an argument, so install.ProgramFolder plays no part.
TEST_CASE("the package's payload installs whole, over an older installation too") {
    qvtest::ScratchFolder install;
    PackageModule package(qvtest::PackageFile(L"signed", qvtest::SetupPackageName()));
    REQUIRE(package.module);
    std::wstring log;
    REQUIRE_MESSAGE(InstallPackage(package.module, install.Path(), log) == SETUP_EXIT_OK, Narrow(log.c_str()));
    CHECK(log == L"3 files installed into " + install.Path());
    Files payload = Payload();
    // Ties the payload folder to the "3 files" of the log text above.
    REQUIRE(payload.size() == 3);
    CHECK_MESSAGE((Tree(install.Path()) == payload), Names(Tree(install.Path())));

    // Over changed files, beside a file that is not the package's.
    qvtest::WriteBytes(install.File(L"readme.txt"), {'o', 'l', 'd'});
    // An emptied file one folder down, so the second install has to replace files in the subfolder
    // as well as in the root.
    qvtest::WriteBytes(install.File(L"res\\qvtest.bin"), {});
    qvtest::WriteBytes(install.File(L"user.ini"), {'k', 'e', 'p', 't'});
    REQUIRE(InstallPackage(package.module, install.Path(), log) == SETUP_EXIT_OK);
    // The whole tree is compared, so the test fails on a changed file left as it was, on a lost
    // user.ini and on any extra file the install left behind.
    Files expected = payload;
    expected[L"user.ini"] = {'k', 'e', 'p', 't'};
    CHECK_MESSAGE((Tree(install.Path()) == expected), Names(Tree(install.Path())));
}

TEST_CASE("the release package holds the programs, the runtime, the language files and the skin") {
    qvtest::ScratchFolder install;
    PackageModule package(qvtest::BinFolder() + L"\\" + qvtest::SetupPackageName());
    REQUIRE(package.module);
    std::wstring log;
    REQUIRE_MESSAGE(InstallPackage(package.module, install.Path(), log) == SETUP_EXIT_OK, Narrow(log.c_str()));
    Files installed = Tree(install.Path());
    for (const wchar_t* name : {L"qvframe.dll", L"qvsmall.exe", L"libstdc++-6.dll", L"libwinpthread-1.dll", L"res\\skin.ini"})
        CHECK_MESSAGE(installed.count(name) == 1, Narrow(name) << " in " << Names(installed));
    Files languages = Tree(qvtest::BinFolder() + L"\\language");
    // An empty folder would let the loop below pass without a single check.
    REQUIRE_FALSE(languages.empty());
    // A file missing from the installation reads as empty bytes through operator[], so a language
    // file with content that was left out fails here under its own name.
    for (const auto& language : languages)
        CHECK_MESSAGE((installed[L"language\\" + language.first] == language.second), Narrow(language.first.c_str()));
    Files skin = Tree(qvtest::BinFolder() + L"\\res");
    for (const auto& file : skin) CHECK_MESSAGE((installed[L"res\\" + file.first] == file.second), Narrow(file.first.c_str()));
}

TEST_CASE("[machine] checked and started as the updater does, the package installs and removes its marker") {
    MachineStand stand;
    qvtest::WriteBytes(stand.install + L"\\readme.txt", {'o', 'l', 'd'});
    // Put there before the run, so that its absence afterwards shows that the run removed it.
    qvtest::WriteBytes(stand.marker, {});
    // Downloaded into a private folder of the temporary folder, and run from there.
    std::wstring folder;
    REQUIRE(CreatePrivateFolder(folder));
    // The private folder's path must begin with the stand's temporary folder, which shows that the
    // override is in effect before anything is written.
    CHECK(folder.compare(0, stand.temp.size(), stand.temp) == 0);
    std::wstring package = folder + L"\\" + qvtest::SetupPackageName();
    std::vector<BYTE> bytes = qvtest::ReadFileBytes(qvtest::PackageFile(L"signed", qvtest::SetupPackageName()));
    REQUIRE(qvtest::WriteBytes(package, bytes));

    // One object goes through Check, Start and Close in that order: the package is started by the
    // object that has just checked its size and digest.
    CPackageCheck check;
    REQUIRE_MESSAGE(check.Check(package.c_str(), static_cast<long long>(bytes.size()), qvtest::DigestOf(bytes).c_str()) ==
                        PACKAGE_OK,
                    Narrow(check.GetLogText().c_str()));
    CKernelHandle process;
    REQUIRE(check.Start(nullptr, stand.temp.c_str(), SW_HIDE, process) == PACKAGE_OK);
    // The process handle is separate from the check, so the wait below still works after the
    // close.
    check.Close();
    REQUIRE(WaitForSingleObject(process.Get(), 60000) == WAIT_OBJECT_0);
    // Begins at 99, so a query that failed would not pass for a successful exit.
    DWORD code = 99;
    GetExitCodeProcess(process.Get(), &code);
    CHECK(code == SETUP_EXIT_OK);
    CHECK_MESSAGE((Tree(stand.install) == Payload()), Names(Tree(stand.install)));
    CHECK_FALSE(stand.MarkerExists());
    // Possible only after the wait: Windows does not delete the file of a program that is still
    // running.
    CHECK(RemovePrivateFolder(folder));
}

TEST_CASE("[machine] a package that cannot install every file exits 1 and leaves the installation as it was") {
    MachineStand stand;
    CreateDirectoryW((stand.install + L"\\res").c_str(), nullptr);
    qvtest::WriteBytes(stand.install + L"\\readme.txt", {'o', 'l', 'd'});
    qvtest::WriteBytes(stand.install + L"\\res\\qvtest.bin", {'i', 'n', ' ', 'u', 's', 'e'});
    // Taken before the run and compared after it. The readme.txt in it is also in the package, so
    // a partial install would show.
    Files before = Tree(stand.install);
    std::wstring package = stand.temp + L"\\" + qvtest::SetupPackageName();
    REQUIRE(qvtest::WriteBytes(package, qvtest::ReadFileBytes(qvtest::PackageFile(L"unsigned", qvtest::SetupPackageName()))));
    std::string error;
    {
        // Shared for reading only, so while this handle is open nobody can write, rename or delete
        // the file. The block ends the hold once the package has run.
        CKernelHandle held(CreateFileW((stand.install + L"\\res\\qvtest.bin").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
        REQUIRE(held);
        CHECK(RunPackage(package, stand.temp, error) == SETUP_EXIT_FAILED);
    }
    // The text begins with the end of the path, so the message has to name the very file that was
    // held.
    CHECK_MESSAGE(error.find("qvtest.bin] cannot be replaced") != std::string::npos, error);
    CHECK_MESSAGE((Tree(stand.install) == before), Names(Tree(stand.install)));
    CHECK_FALSE(stand.MarkerExists());
}

TEST_CASE("[machine] without install.ProgramFolder the package installs nothing and exits 2") {
    MachineStand stand(false);
    std::wstring package = stand.temp + L"\\" + qvtest::SetupPackageName();
    REQUIRE(qvtest::WriteBytes(package, qvtest::ReadFileBytes(qvtest::PackageFile(L"unsigned", qvtest::SetupPackageName()))));
    std::string error;
    CHECK(RunPackage(package, stand.temp, error) == SETUP_EXIT_NO_FOLDER);
    // The file is read back as raw bytes, so the line end is part of the comparison.
    CHECK_MESSAGE(error == "setup: install.ProgramFolder is not set\r\n", error);
    CHECK(Tree(stand.install).empty());
    CHECK_FALSE(stand.MarkerExists());
}
