#pragma once
// Fixtures of the socket tests: a devserver of the test's own that the settings point at, and an
// owner window that records what the socket announces.
#include "tests/support/server/ServerStand.h"
#include "tests/support/TestSockets.h"
#include "tests/support/LogCapture.h"
#include "common/QuarvParse.h"
#include "common/QuarvSocket.h"
#include <string>
#include <utility>
#include <vector>

namespace qvsock {

// A devserver of the test's own that the settings point at, and its log.
struct Stand : qvtest::ServerStand {
    using ServerStand::ServerStand;
    std::vector<std::string> Log() const { return log.Lines(); }
    // Log lines that hold the text.
    int CountLog(const std::string& text) const { return log.Count(text); }
    std::string LogText() const { return log.Text(); }
    // Waits (pumping messages) until that many log lines hold the text.
    bool WaitForLog(const std::string& text, int count, DWORD timeoutMs) const { return log.WaitFor(text, count, timeoutMs); }

    qvtest::LogCapture log{appData.Path()};
};

// A message-only window that owns sockets: each FD_READ makes one Receive step, and every
// socket and command message is recorded.
class CSocketOwner : public qvtest::CMessageWindow {
public:
    CSocketOwner();

    CQuarvSocket* socket = nullptr;
    bool setConnected = true;    // FD_CONNECT without error: status 1 when it was 0 or connect-failed
    bool startKeepAlive = false; // FD_CONNECT without error: start the keep-alive thread
    bool checkErrors = false;    // a failed receive goes to CheckError

    std::vector<std::pair<WORD, WORD>> events;        // event, error
    std::vector<int> reads;                            // every Receive result
    std::vector<std::string> lines;                    // the text of every completed line
    std::vector<std::pair<WPARAM, LPARAM>> commands;   // WM_QUARV_COMMAND

    int CountEvents(WORD event) const;
    bool HasRead(int result) const;
    bool HasCommand(WPARAM wParam, LPARAM lParam) const;

protected:
    LRESULT OnSocket(WPARAM wParam, LPARAM lParam);
    LRESULT OnQuarvCommand(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CQuarvParse m_record;
};

// Waits (pumping messages) until that many socket helper threads run.
bool WaitForHelpers(LONG count, DWORD timeoutMs);

std::wstring Wide(const std::string& text);
std::string Field(const CQuarvParse& record, const char* key);
std::string Hex(DWORD value);

}
