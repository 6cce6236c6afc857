// The library's globals and the traffic-limit list of the user pages.
#include "tests/control/ControlFixtures.h"
#include "control/main/ControlGlobals.h"

namespace {

// A drop-down list as the user pages have them, on a hidden parent.
struct TrafficCombo {
    // Declared before the combo so that it exists when the combo is created on it and is destroyed
    // after it.
    qvctl::CStandIn parent{qvctl::Role::HostWindow};
    CComboBox combo;
    TrafficCombo() {
        REQUIRE(combo.Create(CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE, CRect(10, 10, 150, 200), &parent, 100));
    }
    std::wstring Text(int index) const {
        CString text;
        combo.GetLBText(index, text);
        return text.GetString();
    }
    // GetCurSel returns -1 when nothing is selected, and asking for the text of that index would
    // fail.
    std::wstring Selected() const { return combo.GetCurSel() < 0 ? L"(none)" : Text(combo.GetCurSel()); }
};

}

TEST_CASE("FillTrafficCombo lists the limits with their Kbytes and selects the current one") {
    TrafficCombo box;
    // A stale entry: if the fill did not empty the list first, the count below would be 9 instead
    // of 8.
    box.combo.AddString(L"left over");
    FillTrafficCombo(&box.combo, 200);

    const std::pair<const wchar_t*, int> expected[] = {{L"50Kb", 50},   {L"100Kb", 100}, {L"200Kb", 200},
                                                       {L"500Kb", 500}, {L"1Mb", 1000},  {L"2Mb", 2000},
                                                       {L"5Mb", 5000},  {L"\x223D", 9999}};
    REQUIRE(box.combo.GetCount() == 8);
    for (int i = 0; i < 8; ++i) {
        INFO("entry " << i);
        CHECK(box.Text(i) == expected[i].first);
        CHECK(box.combo.GetItemData(i) == static_cast<DWORD_PTR>(expected[i].second));
    }

    // A listed value selects its own entry. 9000 and -1 are not listed, yet they select the last
    // entry just as 9999 does, while 300, 0 and 10000 leave nothing selected.
    const std::pair<int, const wchar_t*> selections[] = {
        {200, L"200Kb"},  {50, L"50Kb"},       {5000, L"5Mb"},   {1000, L"1Mb"}, {9000, L"\x223D"},
        {9999, L"\x223D"}, {-1, L"\x223D"},    {300, L"(none)"}, {0, L"(none)"}, {10000, L"(none)"},
    };
    for (const auto& row : selections) {
        INFO("value " << row.first);
        // Starts each row from the 50Kb entry, so the selection of the row before cannot pass for
        // this row's result.
        box.combo.SetCurSel(0);
        FillTrafficCombo(&box.combo, row.first);
        CHECK(box.combo.GetCount() == 8);
        CHECK(qvtest::Narrow(box.Selected().c_str()) == qvtest::Narrow(row.second));
    }

    FillTrafficCombo(nullptr, 200);  // nothing to fill: nothing happens
}

TEST_CASE("The domain and selected-item records are empty before any reply or click") {
    // Asking for a missing key is harmless: text comes back empty and a number as 0, so IsKey is
    // what tells a missing key from an empty one.
    CHECK(g_domainInfo.GetString("domain") == L"");
    CHECK(g_domainInfo.GetString("id") == L"");
    CHECK(g_domainInfo.GetInt("ucount") == 0);
    CHECK(static_cast<unsigned>(g_domainInfo.GetInt("dquota")) == 0u);
    CHECK_FALSE(g_domainInfo.IsKey("quota"));
    CHECK_FALSE(g_selectedItem.IsKey("info"));
    CHECK(g_selectedItem.GetString("alias") == L"");
}

TEST_CASE("The clipboard format is the system's private one, the system flag says NT, the font is never made") {
    CHECK(g_clipboardFormat >= 0xC000);  // a registered format, not a standard one
    // Windows returns the same number each time a format name is registered, so equality here
    // means the library registered exactly this name.
    CHECK(g_clipboardFormat == RegisterClipboardFormatW(L"ZuzazUvura_3BCFE9D1_6D61_4cb6_9D0B_3BB3F643CA82"));
    CHECK(g_isWindowsNT == 1);
    CHECK(g_font.GetSafeHandle() == nullptr);
}
