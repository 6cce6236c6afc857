/*
 * Runs a devserver for signature tests. The constructor writes the address and the pinned signer
 * to the machine values before it starts the server; ServeUpdater then puts a packaged file where
 * the server serves it.
 */
#include "tests/support/server/SignedServer.h"
#include "tests/support/PackageFiles.h"
#include "tests/support/TestSupport.h"
#include "TestSigning.h"

namespace qvtest {

SignedServer::SignedServer(const std::wstring& dataFolder) {
    options.address = TestAddress();
    options.dataFolder = dataFolder;
    REQUIRE(machine.Set(L"install.UpdateServer", Address().c_str()));
    REQUIRE(machine.Set(L"install.WebHost", Address().c_str()));
    REQUIRE(machine.Set(L"install.UpdateSigner", QV_TEST_SIGNER_PIN));
    std::string error;
    REQUIRE_MESSAGE(server.Start(options, &error), error);
}

// The body runs before the members are destroyed, so the server stops while the machine values
// still exist.
SignedServer::~SignedServer() { server.Stop(); }

std::vector<BYTE> SignedServer::ServeUpdater(const wchar_t* variant) {
    std::vector<BYTE> bytes = ReadFileBytes(PackageFile(variant, L"qvstub.exe"));
    REQUIRE_FALSE(bytes.empty());
    // The server lets go of a file it served a moment after its last byte.
    REQUIRE(PumpUntil([&] { return WriteBytes(server.WebFile("update", "lumbrel"), bytes); }, 10000));
    return bytes;
}

}
