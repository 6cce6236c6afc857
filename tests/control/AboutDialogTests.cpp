// The About box: its version line from the stored version, its icon and its caption.
#include "tests/control/DialogFixtures.h"
#include "control/dialogs/AboutDialog.h"
#include "control/dialogs/AboutDialogRes.h"
#include "common/QuarvSettings.h"

TEST_CASE("The About box shows the stored version, or none, in its line and closes with OK") {
    qvctl::EnglishTexts texts;
    qvctl::CStandIn main(qvctl::Role::MainControl, true);
    const struct {
        const wchar_t* stored;  // null: nothing stored
        const wchar_t* shown;
    } rows[] = {
        {L"2.5.0.1", L"Lumbrel Version 2.5.0.1 [Release]"},
        {nullptr, L"Lumbrel Version  [Release]"},
        {L"9.9 %s %d", L"Lumbrel Version 9.9 %s %d [Release]"},  // a value, never a format
    };
    for (const auto& row : rows) {
        CAPTURE(qvtest::Narrow(row.shown));
        qvtest::ScratchRegistry registry;
        if (row.stored) CQuarvSettings::WriteVersion(row.stored);
        CAboutDialog dialog(&main);
        qvctl::ModalScript script;
        script.Then([&row](CWnd* d) {
            CHECK(qvctl::TextOf(d, IDC_ABOUT_VERSION) == row.shown);
            CHECK(qvctl::TextOf(d->GetSafeHwnd()) == L"Lumbrel");
            CHECK(qvctl::TextOf(d, IDOK) == L"확인");
            CHECK(d->GetIcon(TRUE) != nullptr);
            CHECK(d->GetIcon(FALSE) != nullptr);
            CHECK(d->GetIcon(TRUE) != d->GetIcon(FALSE));  // each at its own size
            qvctl::HoldForScreenshot();
            qvctl::Click(d, IDOK);
        });
        CHECK(script.Run(dialog) == IDOK);
    }
}
