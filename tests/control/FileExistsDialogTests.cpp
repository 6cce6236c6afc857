// The file-exists question as a person answers it: what it shows for the policy it is opened
// with, and the policy it hands back for each answer.
#include "tests/control/TransferFixtures.h"
#include "tests/frame/ControlFixtures.h"
#include "control/transfer/FileExistsDialog.h"
#include "control/transfer/FileExistsDialogRes.h"
#include <cstdlib>

using namespace qvxw;

TEST_CASE("The file-exists question shows the name and the policy it is opened with") {
    qvtest::ScratchRegistry registry;
    qvxw::Look look;
    struct Row {
        DWORD policy;
        std::vector<int> checked;
    };
    // DUP_ASK and the ticked box are opposites: the row without DUP_ASK expects IDC_FILEEXISTS_ALL
    // checked beside its choice. DUP_ASK alone names no choice, so nothing may be checked.
    const Row rows[] = {
        {DUP_ASK, {}},
        {DUP_ASK | DUP_OVERWRITE, {IDC_FILEEXISTS_OVERWRITE}},
        {DUP_ASK | DUP_RESUME, {IDC_FILEEXISTS_RESUME}},
        {DUP_SKIP, {IDC_FILEEXISTS_SKIP, IDC_FILEEXISTS_ALL}},
    };
    for (const Row& row : rows) {
        INFO("policy " << row.policy);
        // A new answerer for each row, so that seen holds the dialog of this row alone and a size
        // of 1 means the question was asked exactly once.
        DialogAnswerer answerer;
        answerer.Add({{}, IDOK});
        // Starts as true so that the check after the dialog fails also when inspect never ran.
        bool saveAsEnabled = true;
        answerer.inspect = [&](HWND dialog) {
            saveAsEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_FILEEXISTS_SAVEAS)) != FALSE;
            // FromHandlePermanent gives only an object that is really attached to the control,
            // never a temporary wrapper, so the cast shows that the dialog put a CLabelCtrl on its
            // message.
            auto* label = dynamic_cast<CLabelCtrl*>(CWnd::FromHandlePermanent(GetDlgItem(dialog, IDC_FILEEXISTS_MESSAGE)));
            CHECK(label != nullptr);
            // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so comparing with 0 demands that
            // neither is set.
            CHECK((GetWindowLongW(dialog, GWL_STYLE) & WS_CAPTION) == 0);
            wchar_t text[200] = {};
            GetDlgItemTextW(dialog, IDC_FILEEXISTS_MESSAGE, text, 200);
            CHECK(wcslen(text) > 0);
        };
        DWORD policy = row.policy;
        CHECK(AskFileExists(nullptr, L"report 2024.pdf", &policy));
        // REQUIRE, as the lines below index seen[0].
        REQUIRE(answerer.seen.size() == 1);
        CHECK(qvtest::Narrow(answerer.seen[0].name.c_str()) == "report 2024.pdf");
        CHECK_FALSE(answerer.seen[0].nameEnabled);
        CHECK(answerer.seen[0].checked == row.checked);
        CHECK_FALSE(saveAsEnabled);
        // OK at once hands the policy back as it came.
        CHECK(policy == row.policy);
    }
}

TEST_CASE("The file-exists question hands back the choice with ask-again unless the box is ticked") {
    qvtest::ScratchRegistry registry;
    qvxw::Look look;
    struct Row {
        const char* what;
        DWORD start;
        std::vector<int> clicks;
        int close;
        bool answered;
        DWORD result;
    };
    // The result is the last choice clicked, plus DUP_ASK while the box is unticked. Overwrite
    // with the box gives DUP_OVERWRITE; the box alone takes DUP_ASK away and adds no choice, which
    // leaves 0; ticked twice it is off again and DUP_ASK stays.
    const Row rows[] = {
        {"overwrite", DUP_ASK, {IDC_FILEEXISTS_OVERWRITE}, IDOK, true, DUP_ASK | DUP_OVERWRITE},
        {"overwrite for all", DUP_ASK, {IDC_FILEEXISTS_OVERWRITE, IDC_FILEEXISTS_ALL}, IDOK, true, DUP_OVERWRITE},
        {"resume", DUP_ASK, {IDC_FILEEXISTS_RESUME}, IDOK, true, DUP_ASK | DUP_RESUME},
        {"skip for all", DUP_ASK, {IDC_FILEEXISTS_SKIP, IDC_FILEEXISTS_ALL}, IDOK, true, DUP_SKIP},
        {"resume, then skip instead", DUP_ASK, {IDC_FILEEXISTS_RESUME, IDC_FILEEXISTS_SKIP}, IDOK, true, DUP_ASK | DUP_SKIP},
        {"no choice", DUP_ASK, {}, IDOK, true, DUP_ASK},
        {"the box alone", DUP_ASK, {IDC_FILEEXISTS_ALL}, IDOK, true, 0},
        {"the box twice", DUP_ASK, {IDC_FILEEXISTS_OVERWRITE, IDC_FILEEXISTS_ALL, IDC_FILEEXISTS_ALL}, IDOK, true,
         DUP_ASK | DUP_OVERWRITE},
        {"cancel after a choice", DUP_ASK, {IDC_FILEEXISTS_OVERWRITE}, IDCANCEL, false, DUP_ASK},
    };
    for (const Row& row : rows) {
        INFO(row.what);
        DialogAnswerer answerer;
        answerer.Add({row.clicks, row.close});
        // A copy for the call to write to. The cancel row needs it unchanged: overwrite was
        // clicked, yet DUP_ASK must come back.
        DWORD policy = row.start;
        CHECK(AskFileExists(nullptr, L"a.bin", &policy) == row.answered);
        CHECK(answerer.seen.size() == 1);
        CHECK(policy == row.result);
    }
}

TEST_CASE("Cancel on the file-exists question answers skip and ends it with Cancel") {
    qvtest::ScratchRegistry registry;
    qvxw::Look look;
    DialogAnswerer answerer;
    answerer.Add({{IDC_FILEEXISTS_OVERWRITE}, IDCANCEL});
    // The dialog is used directly here because AskFileExists leaves the caller's policy alone on
    // Cancel: the DUP_SKIP shows only in GetResult, which is read after the window is gone.
    CFileExistsDialog dialog;
    dialog.SetName(L"x.txt");
    dialog.SetOptions(DUP_ASK);
    CHECK(dialog.DoModal() == IDCANCEL);
    CHECK(dialog.GetResult() == DUP_SKIP);
}

TEST_CASE("The file-exists question is dragged by its client area and drawn on its background") {
    qvtest::ScratchRegistry registry;
    qvxw::Look look;
    CFileExistsDialog dialog;
    dialog.SetName(L"summer photos 2024.zip");
    dialog.SetPolicy(DUP_ASK | DUP_RESUME);
    // Created modeless, so that the test itself goes on while the window is open; the messages are
    // handled by Pump.
    REQUIRE(dialog.Create(IDD_FILEEXISTS, nullptr));
    dialog.ShowWindow(SW_SHOW);
    dialog.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog.UpdateWindow();
    qvtest::Pump(100);
    CRect before;
    dialog.GetWindowRect(&before);
    // The region cuts the corners: the very corner lies outside, the middle inside.
    CRgn region;
    // GetWindowRgn copies into a region that exists already, hence the empty one made first. It
    // returns ERROR when the window has no region at all.
    region.CreateRectRgn(0, 0, 0, 0);
    REQUIRE(GetWindowRgn(dialog.GetSafeHwnd(), static_cast<HRGN>(region.GetSafeHandle())) != ERROR);
    CHECK_FALSE(PtInRegion(static_cast<HRGN>(region.GetSafeHandle()), 0, 0));
    CHECK(PtInRegion(static_cast<HRGN>(region.GetSafeHandle()), 10, 10));
    // The middle of the top edge, one pixel down: it must be inside, so the region takes off the
    // corners and not the whole top row.
    CHECK(PtInRegion(static_cast<HRGN>(region.GetSafeHandle()), before.Width() / 2, 1));
    // The background's header band is blue, its face grey.
    COLORREF header = frametest::ClientPixel(&dialog, 200, 15);
    // A grey pixel has equal blue and red and would fail; the margin of 30 asks for a clear blue.
    CHECK(GetBValue(header) > GetRValue(header) + 30);

    // From (120,20) to (150,45) is 30 right and 25 down, and the window must have moved by just
    // that much.
    CHECK(Drag(dialog, CPoint(120, 20), CPoint(150, 45)) == CSize(30, 25));
    if (const char* seconds = std::getenv("QV_SHOT_SECONDS")) qvtest::Pump(static_cast<DWORD>(atoi(seconds)) * 1000);
    dialog.DestroyWindow();
}
