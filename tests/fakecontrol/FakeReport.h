#pragma once
// The report of the stand-in control library, for the tests that load it or run a program that
// does: a file of the test's own, named to the library (and to child programs) through the
// environment for the fixture's life.
#include "tests/fakecontrol/FakeControl.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include <string>
#include <vector>

namespace qvtest {

class FakeControlReport {
public:
    explicit FakeControlReport(const std::wstring& folder) : m_path(folder + L"\\" + UniqueName(L"fake") + L".txt") {
        ::SetEnvironmentVariableW(FAKE_CONTROL_REPORT, m_path.c_str());
    }
    ~FakeControlReport() { ::SetEnvironmentVariableW(FAKE_CONTROL_REPORT, nullptr); }
    FakeControlReport(const FakeControlReport&) = delete;
    FakeControlReport& operator=(const FakeControlReport&) = delete;

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::string data = ReadWholeFile(m_path);
        for (size_t at = 0, end; at < data.size() && (end = data.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(data.substr(at, end - at));
        return lines;
    }
    // Every line joined by " | ", for comparing sequences and for failure messages.
    std::string Text() const {
        std::string text;
        for (const std::string& line : Lines()) text += (text.empty() ? "" : " | ") + line;
        return text;
    }
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& line : Lines())
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
    // Waits, handling this thread's messages, until a line holds the text.
    bool WaitFor(const std::string& text, DWORD timeoutMs = 10000) const {
        return PumpUntil([&] { return Count(text) > 0; }, timeoutMs);
    }
    void Clear() const { ::DeleteFileW(m_path.c_str()); }

private:
    std::wstring m_path;
};

// Settings, log folder and report of the test's own, for a host over the stand-in library.
struct FakeControlStand {
    ScratchRegistry registry;
    ScratchAppData appData;
    ScratchFolder folder;
    FakeControlReport report{folder.Path()};
    LogCapture log{appData.Path()};
};

}
