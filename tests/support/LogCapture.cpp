/*
 * Counts the log lines that hold a text, and waits for them by reading the day's log again between
 * rounds of message handling.
 */
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace qvtest {

int LogCapture::Count(const std::string& text) const {
    int n = 0;
    for (const std::string& line : Lines())
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

bool LogCapture::WaitFor(const std::string& text, int count, DWORD timeoutMs) const {
    DWORD start = GetTickCount();
    for (;;) {
        if (Count(text) >= count) return true;
        // The unsigned difference stays right when the tick count wraps.
        if (GetTickCount() - start >= timeoutMs) return false;
        Pump(100);
    }
}

}
