// The updater swap beside the programs, and the one running copy per user.
#include "tests/lumbrel/LumbrelFixtures.h"
#include "programs/lumbrel/SingleInstance.h"
#include "programs/lumbrel/UpdaterSwap.h"
#include "common/PackageCheck.h"
#include "TestSigning.h"
#include <thread>

using qvtest::Narrow;

TEST_CASE("[machine] qvupdate0.exe replaces the updater only when it passes the package check, and nothing else is touched") {
    qvtest::ScratchRegistry registry;
    qvtest::ScratchAppData appData;
    qvtest::LogCapture log{appData.Path()};
    qvtest::MachineValues machine;
    REQUIRE(machine.Set(L"install.UpdateSigner", QV_TEST_SIGNER_PIN));
    const std::vector<BYTE> old = {'o', 'l', 'd'};
    struct Row {
        const char* name;
        const wchar_t* fresh;  // the variant of qvupdate0.exe in the folder, null: none
        bool withUpdater;      // a qvupdate.exe is there
        bool inCurrentFolder;  // qvupdate0.exe lies in the current folder, not beside the programs
        int result;
    };
    const Row rows[] = {
        {"none", nullptr, true, false, SWAP_NOTHING},
        {"signed", L"signed", true, false, SWAP_REPLACED},
        {"signed, no updater yet", L"signed", false, false, SWAP_REPLACED},
        {"unsigned", L"unsigned", true, false, PACKAGE_E_UNSIGNED},
        {"another signer", L"othersigner", true, false, PACKAGE_E_NOT_PINNED},
        {"signed, in the current folder", L"signed", true, true, SWAP_NOTHING},
    };
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    for (const Row& row : rows) {
        INFO(row.name);
        qvtest::ScratchFolder programs, elsewhere;
        std::wstring updater = programs.File(L"qvupdate.exe");
        std::wstring fresh = (row.inCurrentFolder ? elsewhere : programs).File(L"qvupdate0.exe");
        if (row.withUpdater) REQUIRE(qvtest::WriteBytes(updater, old));
        std::vector<BYTE> bytes;
        if (row.fresh) {
            bytes = qvtest::ReadFileBytes(qvtest::PackageFile(row.fresh, L"qvstub.exe"));
            REQUIRE(qvtest::WriteBytes(fresh, bytes));
        }
        SetCurrentDirectoryW(elsewhere.Path().c_str());
        qvtest::FileTree before = qvtest::ReadTree(programs.Path()), beforeElsewhere = qvtest::ReadTree(elsewhere.Path());
        CHECK(SwapUpdater(CString(programs.Path().c_str())) == row.result);
        SetCurrentDirectoryW(current);
        qvtest::FileTree after = qvtest::ReadTree(programs.Path());
        if (row.result == SWAP_REPLACED) {
            CHECK(after.size() == 1);
            CHECK((after[L"qvupdate.exe"] == bytes));
            CHECK(log.Count("[M] The updater was replaced by " + Narrow(fresh.c_str())) == 1);
        } else {
            // Left as it was; no empty file appears anywhere.
            CHECK_MESSAGE((after == before), qvtest::TreeNames(after));
            CHECK((qvtest::ReadTree(elsewhere.Path()) == beforeElsewhere));
        }
        if (row.result < 0) CHECK(log.Count("[E] " + Narrow(fresh.c_str()) + " does not replace the updater and is left: ") == 1);
    }
}

TEST_CASE("one copy per user holds the mutex, another waits for its window and takes over when it ends") {
    std::wstring name = qvtest::UniqueName(L"QvTestExec");
    auto first = std::make_unique<CSingleInstance>(name.c_str());
    CHECK(Narrow(first->GetName()).find("Local\\" + Narrow(name.c_str()) + ".S-1-") == 0);
    REQUIRE(first->Take());
    CHECK(first->IsHeld());

    bool secondTook = true, handedOver = true, heldAfter = false;
    DWORD waited = 0, waitedForEnd = 0;
    CKernelHandle waiting(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread second([&] {
        CSingleInstance other(name.c_str());
        secondTook = other.Take();
        DWORD started = GetTickCount();
        // No window of that class in another process: the wait is bounded.
        handedOver = other.HandOver(L"QvTestNoSuchClass", WM_NULL, 0, 0, 500);
        waited = GetTickCount() - started;
        if (other.IsHeld()) return;
        // The first ends meanwhile: the wait ends early with the mutex taken.
        SetEvent(waiting.Get());
        started = GetTickCount();
        heldAfter = !other.HandOver(L"QvTestNoSuchClass", WM_NULL, 0, 0, 10000) && other.IsHeld();
        waitedForEnd = GetTickCount() - started;
    });
    // A mutex is its owner thread's: the first lets it go where it took it.
    CHECK(WaitForSingleObject(waiting.Get(), 5000) == WAIT_OBJECT_0);
    Sleep(300);
    first.reset();
    second.join();
    CHECK_FALSE(secondTook);
    CHECK_FALSE(handedOver);
    CHECK(waited >= 400);
    CHECK(waited < 3000);
    CHECK(heldAfter);
    CHECK(waitedForEnd < 5000);
}
