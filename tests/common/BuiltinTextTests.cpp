// The built-in text table of the programs that read no language file.
#include "tests/support/TestSupport.h"
#include "common/BuiltinText.h"

using qvtest::Narrow;

TEST_CASE("built-in texts are found by their four-digit number and missing ones give the digits") {
    CBuiltinText table;
    CHECK(Narrow(table.GetText(9112)) == "9112");  // nothing before the table is filled
    table.FillBuiltinTexts();
    const struct {
        int number;
        const char* text;
    } rows[] = {
        {9000, "Lumbrel"},
        {9104, "Cancel"},
        {9112, "Close"},
        {9909, "Download Successfully."},
        {BUILTIN_REFUSED, "The update package was refused."},
        {BUILTIN_CHECKING, "Asking the update server."},
        {9001, "9001"},
        {12, "0012"},
        {0, "0000"},
        {-5, "-005"},
    };
    // The number is padded to four places and a minus sign takes one of them, so 12 gives "0012"
    // and -5 gives "-005". 9001 has no text although its neighbour 9000 does, so its own digits
    // come back.
    for (const auto& row : rows) CHECK_MESSAGE(Narrow(table.GetText(row.number)) == row.text, "text " << row.number);
    // Filling a table that is already filled must leave its texts findable.
    table.FillBuiltinTexts();
    CHECK(Narrow(table.GetText(9000)) == "Lumbrel");
}
