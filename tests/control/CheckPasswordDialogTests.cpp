// The share password dialog, typed into and answered as a person would.
#include "tests/control/DialogFixtures.h"
#include "control/dialogs/CheckPasswordDialog.h"
#include "control/dialogs/CheckPasswordDialogRes.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/TextScrambler.h"
#include <fstream>
#include <iterator>

namespace {

// Everything the day's logs hold, as bytes.
std::string LogBytes(const std::wstring& folder) {
    // Files are read in binary and joined in whatever order the search returns them, which is
    // enough for looking up a substring. When no log matches, the result is empty, so a caller
    // that checks for absence must first find something it knows is there.
    std::string all;
    WIN32_FIND_DATAW found{};
    std::wstring pattern = folder + L"\\lumbrel\\*.log";
    HANDLE find = ::FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return all;
    do {
        // cFileName is the bare name, so the folder has to go in front of it again.
        std::ifstream in((folder + L"\\lumbrel\\" + found.cFileName).c_str(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return all;
}

}

TEST_CASE("The password dialog refuses a wrong password and one differing in case and closes on the right one") {
    qvctl::EnglishTexts texts;
    qvctl::CStandIn tree(qvctl::Role::ExplorerView, true);
    qvtest::MessageBoxRecorder boxes;
    CCheckPasswordDialog dialog(&tree);
    // The dialog takes the encoded form while the typed one is plain. This case encodes with
    // L"share" and the others with L"", and the plain password is expected to match either way.
    dialog.SetPassword(EncodeText(L"Secret7", L"share"));

    qvctl::ModalScript script;
    script
        .Then([](CWnd* d) {
            CHECK(qvctl::TextOf(d->GetSafeHwnd()) == L"Check Password");
            CHECK((d->GetDlgItem(IDC_CHECKPASSWORD_EDIT)->GetStyle() & ES_PASSWORD) != 0);
            qvctl::Type(d, IDC_CHECKPASSWORD_EDIT, L"wrong");
            qvctl::HoldForScreenshot();
            qvctl::Click(d, IDOK);
        })
        .Then([&](CWnd* d) {
            // Stops the test here if no box came, because the next lines index the first one.
            REQUIRE(boxes.boxes.size() == 1);
            CHECK(boxes.boxes[0].text == L"The password does not match.");
            CHECK(boxes.boxes[0].caption == L"Check Password");
            CHECK((boxes.boxes[0].type & MB_TYPEMASK) == MB_OK);
            CHECK(qvctl::TextOf(d, IDC_CHECKPASSWORD_EDIT) == L"wrong");  // kept for correcting
            // Differs from Secret7 only in the case of its first letter.
            qvctl::Type(d, IDC_CHECKPASSWORD_EDIT, L"secret7");
            qvctl::Click(d, IDOK);
        })
        .Then([&](CWnd* d) {
            // The second box shows that secret7 was refused too. The count stays at 2 to the end
            // because the right password raises none.
            CHECK(boxes.boxes.size() == 2);
            qvctl::Type(d, IDC_CHECKPASSWORD_EDIT, L"Secret7");
            qvctl::PostKey(d, IDC_CHECKPASSWORD_EDIT, VK_RETURN);  // Enter is OK
        });
    CHECK(script.Run(dialog) == IDOK);
    CHECK(script.StepsRun() == 3);
    CHECK(boxes.boxes.size() == 2);
}

TEST_CASE("Cancel and Escape close the password dialog without a check: the share stays locked and asks again") {
    qvctl::EnglishTexts texts;
    qvctl::CStandIn tree(qvctl::Role::ExplorerView, true);
    qvtest::MessageBoxRecorder boxes;
    for (int attempt = 0; attempt < 2; ++attempt) {
        CAPTURE(attempt);
        // Each pass gets a new dialog: the first is closed by a click, the second by Escape.
        CCheckPasswordDialog dialog(&tree);
        dialog.SetPassword(EncodeText(L"Secret7", L""));
        qvctl::ModalScript script;
        script.Then([attempt](CWnd* d) {
            // The right password is typed on purpose: a dialog that checked it on the way out
            // could end with IDOK.
            qvctl::Type(d, IDC_CHECKPASSWORD_EDIT, L"Secret7");
            if (attempt == 0) qvctl::Click(d, IDCANCEL);
            else qvctl::PostKey(d, IDC_CHECKPASSWORD_EDIT, VK_ESCAPE);
        });
        CHECK(script.Run(dialog) == IDCANCEL);
    }
    CHECK(boxes.boxes.empty());
}

TEST_CASE("Neither the share's password nor a typed one reaches the log") {
    qvctl::EnglishTexts texts;
    qvtest::ScratchAppData appData;
    qvctl::CStandIn tree(qvctl::Role::ExplorerView, true);
    qvtest::MessageBoxRecorder boxes;
    WriteLog(0x4200, L"[M] a line before the dialog");
    const CString scrambled = EncodeText(L"Zq9Secret", L"");
    CCheckPasswordDialog dialog(&tree);
    dialog.SetPassword(scrambled);
    qvctl::ModalScript script;
    script.Then([](CWnd* d) {
              // Guess and password share the letters Zq9, so one search below covers both, and the
              // guess takes the refusal path before the match.
              qvctl::Type(d, IDC_CHECKPASSWORD_EDIT, L"Zq9Guess");
              qvctl::Click(d, IDOK);
          })
        .Then([](CWnd* d) {
            qvctl::Type(d, IDC_CHECKPASSWORD_EDIT, L"Zq9Secret");
            qvctl::Click(d, IDOK);
        });
    CHECK(script.Run(dialog) == IDOK);
    const std::string log = LogBytes(appData.Path());
    // Without this an empty or misplaced log would pass both absence checks.
    REQUIRE(log.find("a line before the dialog") != std::string::npos);
    CHECK(log.find("Zq9") == std::string::npos);
    CHECK(log.find(qvtest::Narrow(scrambled)) == std::string::npos);
}
