#include "tests/support/StubRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace qvtest {

StubRun ReadStubRun(const std::wstring& program, DWORD waitMs) {
    StubRun run;
    std::wstring report = program + L".ran";
    // The stub makes the file before it writes it: a run counts once both lines are there.
    std::string text;
    PumpUntil([&] {
        text = ReadWholeFile(report);
        size_t first = text.find('\n');
        return first != std::string::npos && text.find('\n', first + 1) != std::string::npos;
    }, waitMs);
    size_t end = text.find('\n');
    if (end == std::string::npos) return run;
    run.ran = true;
    run.commandLine = text.substr(0, end);
    size_t next = text.find('\n', end + 1);
    run.folder = text.substr(end + 1, next == std::string::npos ? std::string::npos : next - end - 1);
    return run;
}

}
