#pragma once
// Fixtures of lumbrel's tests in process: settings that name the build's folder (language, skin),
// the stand-in servers, and the things the start dialog leaves in the temporary folder.
#include "devserver/DevServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MachineValues.h"
#include "tests/support/PackageFiles.h"
#include "tests/support/server/ServerStand.h"
#include "tests/support/server/SignedServer.h"
#include "tests/support/StubRun.h"
#include <memory>
#include <string>
#include <vector>

namespace lumtest {

// The settings a start reads: the build's folder (language and skin), English, a version, a
// saved domain, and a main server and advertisement that an answer may replace.
void PrepareSettings();

// A start dialog's world without signatures: scratch registries (the installation's values
// included), log folder, the stand-in servers on an address of the test's own.
struct StartStand {
    qvtest::ServerStand stand;
    qvtest::LogCapture log{stand.appData.Path()};
    StartStand();
    devserver::Server& Server() { return stand.server; }
    std::wstring Address() const { return std::wstring(stand.options.address.begin(), stand.options.address.end()); }
};

// The same where signatures are checked: crypt32 reads the machine's own registry, so the
// installation's values are set there (the case's name carries "[machine]"), and the temporary
// folder is one of the test's own, where the updater's private folder appears.
struct SignedStand {
    qvtest::ScratchRegistry registry;
    qvtest::ScratchAppData appData;
    qvtest::ScratchFolder folder;
    qvtest::ScratchFolder temp;
    qvtest::TempFolderOverride tempOverride{temp.Path()};
    qvtest::LogCapture log{appData.Path()};
    qvtest::SignedServer updates{folder.File(L"data")};
    devserver::Server& server = updates.server;
    SignedStand();
    std::vector<BYTE> ServeUpdater(const wchar_t* variant) { return updates.ServeUpdater(variant); }
    // The folders made in the temporary folder (the updater's private folders).
    std::vector<std::wstring> TempFolders() const;
};


}
