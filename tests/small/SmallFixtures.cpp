#include "tests/small/SmallFixtures.h"
#include "common/QuarvParse.h"
#include "common/QuarvSettings.h"

namespace smalltest {

namespace {

const wchar_t kSettingsKey[] = L"SOFTWARE\\NorVane\\Lumbrel";
const wchar_t kShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

HKEY User() {
    HKEY user = nullptr;
    RegOpenCurrentUser(KEY_ALL_ACCESS, &user);
    return user;
}


}

UserSettingsAside::UserSettingsAside() {
    HKEY user = User();
    REQUIRE(user);
    m_aside = L"Software\\QvTests\\" + qvtest::UniqueName(L"aside");
    HKEY settings = nullptr;
    if (RegOpenKeyExW(user, kSettingsKey, 0, KEY_READ, &settings) == ERROR_SUCCESS) {
        HKEY aside = nullptr;
        REQUIRE(RegCreateKeyExW(user, m_aside.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &aside, nullptr) == ERROR_SUCCESS);
        m_saved = RegCopyTreeW(settings, nullptr, aside) == ERROR_SUCCESS;
        RegCloseKey(aside);
        RegCloseKey(settings);
        REQUIRE(m_saved);
        RegDeleteTreeW(user, kSettingsKey);
    }
    RegCloseKey(user);
}

UserSettingsAside::~UserSettingsAside() {
    HKEY user = User();
    if (!user) return;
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

SmallStand::SmallStand(bool closeWhenDone, bool exitWhenDone) {
    CreateDirectoryW((appData + L"\\lumbrel").c_str(), nullptr);
    options.address = qvtest::TestAddress();
    options.dataFolder = folder.File(L"data");
    options.webPort = 0;
    std::string error;
    REQUIRE_MESSAGE(server.Start(options, &error), error);
    // The test's own registry is the user's real one here: the child reads what it writes.
    CQuarvSettings::WriteServer(CString(std::wstring(options.address.begin(), options.address.end()).c_str()));
    CQuarvSettings::WriteLanguage(L"English");
    CQuarvSettings settings;
    settings.SetTransferClose(closeWhenDone ? 1 : 0);
    settings.SetTransferUploadEnd(exitWhenDone);
    settings.SetTransferDownloadEnd(exitWhenDone);
    ownRegistry.reset(new qvtest::ScratchRegistry());
    ownAppData.reset(new qvtest::ScratchAppData());
}

std::string SmallStand::LastRequest(const char* command, const char* key) const {
    std::string line = server.LastRequest(command);
    CQuarvParse record;
    record.Parse(line.c_str(), static_cast<int>(line.size()));
    return qvtest::Narrow(record.GetString(key));
}

SmallStand::~SmallStand() {
    qvpipe::CloseSmall();
    ownAppData.reset();
    ownRegistry.reset();
    server.Stop();
}

std::wstring SmallStand::ServerFile(const std::wstring& name) const {
    std::wstring path = server.UserFolder(L"demo", L"kim");
    if (!name.empty()) path += L"\\" + name;
    return path;
}

void SmallStand::WriteUploadList(const std::string& text) const {
    REQUIRE(WriteFileBytes(appData + L"\\lumbrel\\upload.txt", text));
}

std::vector<std::string> SmallStand::Sent(const char* commandDotSub) const {
    std::vector<std::string> lines;
    const std::string mark = std::string("/") + commandDotSub;
    for (const std::string& message : qvtest::DayLogMessages(appData))
        if (message.compare(0, 4, "[S] ") == 0 && message.find(mark) != std::string::npos) lines.push_back(message.substr(4));
    return lines;
}

std::string Bytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(state >> 16);
    }
    return bytes;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                                written == bytes.size());
    CloseHandle(file);
    return ok;
}

std::string ReadFileBytes(const std::wstring& path) { return qvtest::ReadWholeFile(path); }

namespace {
struct BoxSearch {
    DWORD process;
    HWND main;
    HWND found;
};
BOOL CALLBACK FindBoxOf(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<BoxSearch*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    if (process == search->process && window != search->main && IsWindowVisible(window) && wcscmp(name, L"#32770") == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}
}

HWND FindBox(DWORD process, HWND main) {
    BoxSearch search{process, main, nullptr};
    EnumWindows(&FindBoxOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string BoxText(HWND box) {
    wchar_t text[512] = L"";
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    return qvtest::Narrow(text);
}

}
