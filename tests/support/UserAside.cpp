/*
 * Moves the user's real settings out of the way and points the application-data folder elsewhere,
 * then restores both when the objects end. The keys are opened through User, whose handle bypasses
 * any HKEY_CURRENT_USER redirect in this process, because child programs see the real hive. Each
 * constructor records whether there was anything to save, and its destructor uses that to choose
 * between restoring and merely removing.
 */
#include "tests/support/UserAside.h"
#include "tests/support/TestSupport.h"
#include <doctest/doctest.h>

namespace qvtest {

namespace {

const wchar_t kSettingsKey[] = L"SOFTWARE\\NorVane\\Lumbrel";
const wchar_t kShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// Null on failure; otherwise the caller must close the key.
HKEY User() {
    HKEY user = nullptr;
    RegOpenCurrentUser(KEY_ALL_ACCESS, &user);
    return user;
}

}  // namespace

UserSettingsAside::UserSettingsAside() {
    HKEY user = User();
    REQUIRE(user);
    m_aside = L"Software\\QvTests\\" + UniqueName(L"aside");
    HKEY settings = nullptr;
    if (RegOpenKeyExW(user, kSettingsKey, 0, KEY_READ, &settings) == ERROR_SUCCESS) {
        HKEY aside = nullptr;
        REQUIRE(RegCreateKeyExW(user, m_aside.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &aside, nullptr) == ERROR_SUCCESS);
        m_saved = RegCopyTreeW(settings, nullptr, aside) == ERROR_SUCCESS;
        RegCloseKey(aside);
        RegCloseKey(settings);
        // The original is deleted only once the copy is known to be complete.
        REQUIRE(m_saved);
        RegDeleteTreeW(user, kSettingsKey);
    }
    RegCloseKey(user);
}

UserSettingsAside::~UserSettingsAside() {
    HKEY user = User();
    if (!user) return;
    // Whatever the case left goes first, so that the restored tree is not merged with it. If there
    // were no settings before, this is the whole restoration.
    RegDeleteTreeW(user, kSettingsKey);
    if (m_saved) {
        HKEY aside = nullptr, settings = nullptr;
        if (RegOpenKeyExW(user, m_aside.c_str(), 0, KEY_READ, &aside) == ERROR_SUCCESS &&
            RegCreateKeyExW(user, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &settings, nullptr) == ERROR_SUCCESS)
            RegCopyTreeW(aside, nullptr, settings);
        if (settings) RegCloseKey(settings);
        if (aside) RegCloseKey(aside);
        RegDeleteTreeW(user, m_aside.c_str());
    }
    RegCloseKey(user);
}

AppDataAside::AppDataAside(const std::wstring& folder) {
    CreateDirectoryW(folder.c_str(), nullptr);
    HKEY user = User();
    REQUIRE(user);
    HKEY key = nullptr;
    REQUIRE(RegCreateKeyExW(user, kShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS);
    DWORD size = 0;
    if (RegQueryValueExW(key, L"AppData", nullptr, &m_type, nullptr, &size) == ERROR_SUCCESS) {
        // Kept as raw bytes with their type, so a REG_EXPAND_SZ path returns with its variables
        // unexpanded.
        m_old.resize(size);
        m_had = RegQueryValueExW(key, L"AppData", nullptr, &m_type, m_old.data(), &size) == ERROR_SUCCESS;
    }
    RegSetValueExW(key, L"AppData", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    RegCloseKey(user);
}

AppDataAside::~AppDataAside() {
    HKEY user = User();
    if (!user) return;
    HKEY key = nullptr;
    if (RegOpenKeyExW(user, kShellFolders, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        if (m_had) RegSetValueExW(key, L"AppData", 0, m_type, m_old.data(), static_cast<DWORD>(m_old.size()));
        else RegDeleteValueW(key, L"AppData");
        RegCloseKey(key);
    }
    RegCloseKey(user);
}

}  // namespace qvtest
