/*
 * Gives a test its own devserver and the settings that lead to it. The constructor fills in the
 * options and points both settings at the address before any start, so a test that passes false
 * can call Start later with nothing more to prepare.
 */
#include "tests/support/server/ServerStand.h"
#include "common/QuarvSettings.h"

namespace qvtest {

ServerStand::ServerStand(bool start) {
    options.address = TestAddress();
    options.dataFolder = folder.File(L"data");
    PointAt(options.address, options.address);
    if (start) Start();
}

void ServerStand::Start() {
    std::string error;
    REQUIRE_MESSAGE(server.Start(options, &error), error);
}

void ServerStand::PointAt(const std::string& main, const std::string& update) {
    std::wstring mainText(main.begin(), main.end());
    CQuarvSettings::WriteServer(CString(mainText.c_str()));
    HKEY key = nullptr;
    REQUIRE(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\NorVane\\Lumbrel", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr) == ERROR_SUCCESS);
    std::wstring value(update.begin(), update.end());
    // The size is in bytes and includes the terminator: 9 characters take 20.
    RegSetValueExW(key, L"install.UpdateServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

}
