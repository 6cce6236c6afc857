#pragma once
// Reading back today's log file in a scratch application-data folder.
#include <doctest/doctest.h>
#include <windows.h>
#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace qvtest {

inline std::wstring DayLogPath(const std::wstring& appData) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t name[32];
    swprintf(name, 32, L"%d-%02d-%02d.log", now.wYear, now.wMonth, now.wDay);
    return appData + L"\\lumbrel\\" + name;
}

inline std::string ReadWholeFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string data;
    char buffer[65536];
    DWORD n = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &n, nullptr) && n > 0) data.append(buffer, n);
    CloseHandle(file);
    return data;
}

// The messages of the log's lines, each checked for its "[hh:mm:ss] " stamp and CR LF end.
inline std::vector<std::string> LogMessages(const std::string& data) {
    std::vector<std::string> out;
    size_t at = 0;
    auto digit = [](char c) { return isdigit(static_cast<unsigned char>(c)) != 0; };
    while (at < data.size()) {
        size_t end = data.find("\r\n", at);
        REQUIRE_MESSAGE(end != std::string::npos, "line without CR LF at offset " << at);
        std::string line = data.substr(at, end - at);
        bool stamp = line.size() >= 11 && line[0] == '[' && digit(line[1]) && digit(line[2]) && line[3] == ':' &&
                     digit(line[4]) && digit(line[5]) && line[6] == ':' && digit(line[7]) && digit(line[8]) &&
                     line[9] == ']' && line[10] == ' ';
        REQUIRE_MESSAGE(stamp, "bad time stamp: " << line);
        out.push_back(line.substr(11));
        at = end + 2;
    }
    return out;
}

inline std::vector<std::string> DayLogMessages(const std::wstring& appData) {
    return LogMessages(ReadWholeFile(DayLogPath(appData)));
}

// The log that the code under test (and child programs sharing the registry) writes in the
// application-data folder, read back for counting and waiting. The file is read only now and
// then: a reader that held it all the time would keep the writers out.
class LogCapture {
public:
    explicit LogCapture(std::wstring appData) : m_appData(std::move(appData)) {}
    std::vector<std::string> Lines() const { return DayLogMessages(m_appData); }
    std::string Text() const { return ReadWholeFile(DayLogPath(m_appData)); }
    // Lines that hold the text.
    int Count(const std::string& text) const;
    // Waits (handling this thread's messages) until that many lines hold the text.
    bool WaitFor(const std::string& text, int count, DWORD timeoutMs) const;

private:
    std::wstring m_appData;
};

}
