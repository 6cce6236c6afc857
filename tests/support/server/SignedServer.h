#pragma once
// The stand-in servers for runs that check signatures: on an address of the test's own, with the
// machine's own installation values pointing at them and the test signer pinned. crypt32 reads
// the machine's registry, and child programs cannot be redirected: the cases carry "[machine]".
#include "devserver/DevServer.h"
#include "tests/support/MachineValues.h"
#include <string>
#include <vector>

namespace qvtest {

struct SignedServer {
    explicit SignedServer(const std::wstring& dataFolder);
    ~SignedServer();
    // Serves a copy of bin\packages\<variant>\qvstub.exe as the updater; its bytes.
    std::vector<BYTE> ServeUpdater(const wchar_t* variant);
    std::wstring Address() const { return std::wstring(options.address.begin(), options.address.end()); }

    MachineValues machine;
    devserver::Options options;
    devserver::Server server;
};

}
