/*
 * Fills in the settings and texts a start reads; both stands do so in their constructor bodies,
 * when their members, the scratch registries among them, already exist.
 */
#include "tests/lumbrel/LumbrelFixtures.h"
#include "common/QuarvSettings.h"
#include "common/QuarvText.h"
#include "tests/support/SubFolders.h"

namespace lumtest {

void PrepareSettings() {
    CQuarvSettings::WriteProgramFolder(CString(qvtest::BinFolder().c_str()));
    CQuarvSettings::WriteLanguage(L"English (US)");
    CQuarvSettings::WriteVersion(L"1.0.0.1");
    CQuarvSettings::WriteSaveDomain(L"demo");
    CQuarvSettings::WriteServer(L"old.example");
    CQuarvSettings::WriteAdURL(L"http://old.example/ad");
    CQuarvText::Load(L"English (US)");
}

StartStand::StartStand() {
    PrepareSettings();
    // Set last, once the server's address is known from the stand.
    REQUIRE(qvtest::SetInstallValue(L"install.WebHost", Address().c_str()));
}

SignedStand::SignedStand() { PrepareSettings(); }

std::vector<std::wstring> SignedStand::TempFolders() const { return qvtest::SubFolders(temp.Path()); }


}
