/*
 * Changes the installation's registry values and puts them back. Set keeps a value's type and
 * bytes before its first change, then writes through SetInstallValue. The destructor goes through
 * what was kept, writing back the values that existed and deleting those that did not.
 */
#include "tests/support/MachineValues.h"

namespace qvtest {

namespace {
const wchar_t kInstallKey[] = L"SOFTWARE\\NorVane\\Lumbrel";
}

bool SetInstallValue(const wchar_t* name, const wchar_t* value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kInstallKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // The size is in bytes and includes the closing null: "abc" takes 8.
    LONG status = value ? RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                         static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)))
                        : RegDeleteValueW(key, name);
    RegCloseKey(key);
    // Removing a value that is not there counts as done.
    return status == ERROR_SUCCESS || (!value && status == ERROR_FILE_NOT_FOUND);
}

bool MachineValues::Set(const wchar_t* name, const wchar_t* value) {
    bool known = false;
    // Only the first change saves: after setting "a" and then "b", a second save would put back
    // "a".
    for (const Saved& saved : m_saved) known = known || saved.name == name;
    if (!known) {
        Saved saved{name, false, 0, {}};
        DWORD size = 0;
        // The first call asks for the size, the second reads the bytes. RRF_NOEXPAND keeps
        // environment variables in the text unexpanded, as they were stored.
        if (RegGetValueW(HKEY_LOCAL_MACHINE, kInstallKey, name, RRF_RT_ANY | RRF_NOEXPAND, &saved.type, nullptr,
                         &size) == ERROR_SUCCESS) {
            saved.data.resize(size);
            saved.existed = RegGetValueW(HKEY_LOCAL_MACHINE, kInstallKey, name, RRF_RT_ANY | RRF_NOEXPAND, &saved.type,
                                         saved.data.data(), &size) == ERROR_SUCCESS;
        }
        m_saved.push_back(saved);
    }
    return SetInstallValue(name, value);
}

MachineValues::~MachineValues() {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kInstallKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    for (const Saved& saved : m_saved) {
        if (saved.existed)
            RegSetValueExW(key, saved.name.c_str(), 0, saved.type, saved.data.data(), static_cast<DWORD>(saved.data.size()));
        else
            RegDeleteValueW(key, saved.name.c_str());
    }
    RegCloseKey(key);
}

}
