// qvsmall's main window is the transfer window under its own class: its template must stay the
// transfer window's, line for line, but for the class.
#include <winsock2.h>
#include <doctest/doctest.h>
#include "tests/small/SmallFixtures.h"
#include <sstream>
#include <string>
#include <vector>

namespace {

std::wstring SourceFile(const char* relative) {
    std::string path = std::string("Z:") + QV_SOURCE_DIR + "/" + relative;
    for (char& c : path)
        if (c == '/') c = '\\';
    return std::wstring(path.begin(), path.end());
}

// The lines of a resource script from the named statement to its END, without CLASS.
std::vector<std::string> Statement(const std::string& script, const std::string& head) {
    std::vector<std::string> lines;
    std::istringstream in(script);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!inside && line.rfind(head, 0) == 0) inside = true;
        if (!inside) continue;
        if (line.rfind("CLASS ", 0) != 0) lines.push_back(line);
        // The end of a block, or a statement of one line (an icon).
        const bool oneLine = lines.size() == 1 && line.find(" ICON ") != std::string::npos;
        if (line == "END" || oneLine) break;
    }
    return lines;
}

}

TEST_CASE("qvsmall's window, menu and icon are the transfer window's") {
    const std::string transfer = smalltest::ReadWholeFile(SourceFile("control/transfer/TransferDlg.rc"));
    const std::string small = smalltest::ReadWholeFile(SourceFile("programs/qvsmall/qvsmall.rc"));
    REQUIRE_FALSE(transfer.empty());
    REQUIRE_FALSE(small.empty());
    for (const char* head : {"IDD_TRANSFER DIALOGEX", "IDR_TRANSFER_MENU MENU", "IDI_TRANSFER ICON"}) {
        CAPTURE(std::string(head));
        std::vector<std::string> expected = Statement(transfer, head);
        REQUIRE_FALSE(expected.empty());
        CHECK(Statement(small, head) == expected);
    }
    CHECK(small.find("CLASS \"ClassNameLumbrelSmall\"") != std::string::npos);
}
