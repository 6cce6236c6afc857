#include "tests/support/StubRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace qvtest {

StubRun ReadStubRun(const std::wstring& program, DWORD waitMs) {
    StubRun run;
    std::wstring report = program + L".ran";
    PumpUntil([&] { return GetFileAttributesW(report.c_str()) != INVALID_FILE_ATTRIBUTES; }, waitMs);
    std::string text = ReadWholeFile(report);
    size_t end = text.find('\n');
    if (end == std::string::npos) return run;
    run.ran = true;
    run.commandLine = text.substr(0, end);
    size_t next = text.find('\n', end + 1);
    run.folder = text.substr(end + 1, next == std::string::npos ? std::string::npos : next - end - 1);
    return run;
}

}
