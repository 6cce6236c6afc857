// The folder-name dialog: its labels, the names it refuses and the names it gives back.
#include "tests/control/DialogFixtures.h"
#include "control/dialogs/FolderNameDialog.h"
#include "control/dialogs/FolderNameDialogRes.h"

TEST_CASE("The folder-name dialog labels itself from the language texts and takes the focus into its edit") {
    qvctl::EnglishTexts texts;
    qvctl::CStandIn list(qvctl::Role::ExplorerView, true);
    CFolderNameDialog dialog(&list);
    qvctl::ModalScript script;
    // The step runs inside Run, while the dialog is open; the name is read from the dialog object
    // after it has closed.
    script.Then([](CWnd* d) {
        CHECK(qvctl::TextOf(d->GetSafeHwnd()) == L"New Folder");
        CHECK(qvctl::TextOf(d, IDOK) == L"OK");
        CHECK(qvctl::TextOf(d, IDCANCEL) == L"Cancel");
        CHECK(qvctl::FocusIn(d) == ::GetDlgItem(d->GetSafeHwnd(), IDC_FOLDERNAME_EDIT));
        qvctl::HoldForScreenshot();
        qvctl::Type(d, IDC_FOLDERNAME_EDIT, L"Reports 2024");
        // Closed with Return in the edit, where the other tests click a button; Run must give IDOK
        // for it just the same.
        qvctl::PostKey(d, IDC_FOLDERNAME_EDIT, VK_RETURN);
    });
    CHECK(script.Run(dialog) == IDOK);
    CHECK(dialog.GetName() == L"Reports 2024");
}

TEST_CASE("The folder-name dialog refuses unsafe names with a message and stays open, and gives back the others") {
    qvctl::EnglishTexts texts;
    qvctl::CStandIn list(qvctl::Role::ExplorerView, true);
    // Used for both sides of the length limit: these 259 characters are accepted, and one more,
    // 260, is refused.
    const std::wstring longest(259, L'n');
    // Beside the forbidden characters these are names of dots and spaces alone, names ending in a
    // dot or a space, and device names, which are refused in either case and with any extension
    // behind them (con.txt, NUL.tar.gz).
    const std::wstring refused[] = {
        L"plan;b", L"it's", L"R&D", L"a\\b", L"a/b", L"c:", L"a*", L"a?", L"a<b", L"a>b", L"a|b", L"say \"hi\"",
        L"tick`", L"wow!", L"up^", L"..", L".", L"...", L" . ", L"CON", L"con.txt", L"Lpt1", L"NUL.tar.gz",
        L"trailing.", L"trailing ", longest + L"n",
    };
    // Near misses of the refused names: .hidden and v1.2 hold a dot but do not end in one, and
    // CONTRACTS only begins like CON. The empty name passes the check too.
    const std::wstring accepted[] = {L"plan b", L"", L"Résumé", L"보고서", longest, L".hidden", L"v1.2", L"CONTRACTS"};

    qvtest::MessageBoxRecorder boxes;
    {
        CFolderNameDialog dialog(&list);
        qvctl::ModalScript script;
        for (const std::wstring& name : refused) {
            // The name is captured by value because the step runs later, in Run, when the loop
            // variable is gone; the recorder outlives the script and can be held by reference.
            script.Then([&boxes, name](CWnd* d) {
                INFO("name [" << qvtest::Narrow(name.c_str()) << "]");
                size_t before = boxes.boxes.size();
                qvctl::Type(d, IDC_FOLDERNAME_EDIT, name.c_str());
                qvctl::Click(d, IDOK);
                // Exactly one new box for each name; this must hold before back() is read, or an
                // earlier name's box would be checked.
                REQUIRE(boxes.boxes.size() == before + 1);
                // A find result of 0 means that the text begins with this sentence; more may
                // follow it.
                CHECK(boxes.boxes.back().text.find(L"This name cannot be used for a folder.") == 0);
                CHECK(boxes.boxes.back().caption == L"Notice");
                CHECK((boxes.boxes.back().type & MB_TYPEMASK) == MB_OK);
                CHECK(::IsWindowVisible(d->GetSafeHwnd()));
            });
        }
        script.Then([](CWnd* d) { qvctl::Click(d, IDCANCEL); });
        CHECK(script.Run(dialog) == IDCANCEL);
        // 26 refused names and the Cancel make 27 steps. Fewer would mean that the dialog closed
        // on a name it should have refused.
        CHECK(script.StepsRun() == std::size(refused) + 1);
    }
    // Emptied so that the last check counts only boxes shown for accepted names.
    boxes.boxes.clear();
    for (const std::wstring& name : accepted) {
        INFO("name [" << qvtest::Narrow(name.c_str()) << "]");
        CFolderNameDialog dialog(&list);
        qvctl::ModalScript script;
        script.Then([name](CWnd* d) {
            qvctl::Type(d, IDC_FOLDERNAME_EDIT, name.c_str());
            qvctl::Click(d, IDOK);
        });
        CHECK(script.Run(dialog) == IDOK);
        CHECK(dialog.GetName() == name.c_str());
    }
    CHECK(boxes.boxes.empty());
}

TEST_CASE("Cancel leaves the folder-name dialog without any check") {
    qvctl::EnglishTexts texts;
    qvctl::CStandIn list(qvctl::Role::ExplorerView, true);
    qvtest::MessageBoxRecorder boxes;
    CFolderNameDialog dialog(&list);
    qvctl::ModalScript script;
    script.Then([](CWnd* d) {
        // This text has two refused characters and a dot at its end, so OK would show a box; none
        // may appear on Cancel.
        qvctl::Type(d, IDC_FOLDERNAME_EDIT, L"a;b|..");
        qvctl::Click(d, IDCANCEL);
    });
    CHECK(script.Run(dialog) == IDCANCEL);
    CHECK(boxes.boxes.empty());
}
