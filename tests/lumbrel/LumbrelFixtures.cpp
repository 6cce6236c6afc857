#include "tests/lumbrel/LumbrelFixtures.h"
#include "common/QuarvSettings.h"
#include "common/QuarvText.h"
#include "TestSigning.h"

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
    REQUIRE(qvtest::SetInstallValue(L"install.WebHost", Address().c_str()));
}

SignedStand::SignedStand() {
    PrepareSettings();
    options.address = qvtest::TestAddress();
    options.dataFolder = folder.File(L"data");
    std::wstring address(options.address.begin(), options.address.end());
    REQUIRE(machine.Set(L"install.UpdateServer", address.c_str()));
    REQUIRE(machine.Set(L"install.WebHost", address.c_str()));
    REQUIRE(machine.Set(L"install.UpdateSigner", QV_TEST_SIGNER_PIN));
    std::string error;
    REQUIRE_MESSAGE(server.Start(options, &error), error);
}

std::vector<BYTE> SignedStand::ServeUpdater(const wchar_t* variant) {
    std::vector<BYTE> bytes = qvtest::ReadBytes(qvtest::PackageFile(variant, L"qvstub.exe"));
    REQUIRE_FALSE(bytes.empty());
    REQUIRE(qvtest::WriteBytes(server.WebFile("update", "lumbrel"), bytes));
    return bytes;
}

std::vector<std::wstring> SignedStand::TempFolders() const {
    std::vector<std::wstring> folders;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((temp.Path() + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return folders;
    do {
        std::wstring name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..")
            folders.push_back(temp.Path() + L"\\" + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return folders;
}

StubRun ReadStubRun(const std::wstring& program, DWORD waitMs) {
    StubRun run;
    std::wstring report = program + L".ran";
    qvtest::PumpUntil([&] { return GetFileAttributesW(report.c_str()) != INVALID_FILE_ATTRIBUTES; }, waitMs);
    std::string text = qvtest::ReadWholeFile(report);
    size_t end = text.find('\n');
    if (end == std::string::npos) return run;
    run.ran = true;
    run.commandLine = text.substr(0, end);
    size_t next = text.find('\n', end + 1);
    run.folder = text.substr(end + 1, next == std::string::npos ? std::string::npos : next - end - 1);
    return run;
}

}
