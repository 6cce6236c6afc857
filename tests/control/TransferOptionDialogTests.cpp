// The transfer options as a person sets them: what the dialog shows from the settings, what OK
// stores and what Cancel leaves alone, and what the transfer window takes from them.
#include "tests/control/TransferFixtures.h"
#include "control/transfer/FileExistsDialog.h"
#include "control/transfer/TransferOptionDialog.h"
#include "control/transfer/TransferOptionDialogRes.h"
#include "common/QuarvSettings.h"
#include "tests/frame/ControlFixtures.h"
#include <cstdlib>

using namespace qvxw;

namespace {

// The dialog with its folder browser answering from the test.
class COptionsUnderTest : public CTransferOptionDialog {
public:
    CString choice;
    bool cancelBrowser = false;
    CString browsedFrom;

protected:
    // The start folder is noted even when the browser is cancelled; a cancel returns false with
    // chosen untouched.
    bool BrowseFolder(const CString& start, CString* chosen) override {
        browsedFrom = start;
        if (cancelBrowser) return false;
        *chosen = choice;
        return true;
    }
};

// CB_GETCURSEL gives CB_ERR, which is -1, for a list without a selection; the first table below
// uses that -1.
int Selected(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0)); }

void Select(HWND dialog, int id, int row) {
    SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    // CB_SETCURSEL does not notify the parent, so the message that a person's choice would cause
    // is sent by hand.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::string Text(HWND dialog, int id) {
    wchar_t text[300] = {};
    GetDlgItemTextW(dialog, id, text, 300);
    return qvtest::Narrow(text);
}

}

TEST_CASE("The options dialog shows the stored settings in its lists and boxes and folder") {
    qvtest::ScratchRegistry registry;
    qvxw::Look look;
    struct Row {
        int serverDup;  // as stored; 0 for none
        int pcDup;
        int serverRow;  // the entry shown; -1 none
        int pcRow;
    };
    // The stored value is not the row: 1 shows row 1, 4 shows row 2 and 2 shows row 3, while 0 and
    // 4096 both show row 0. No entry stands for 8, so its list shows no selection.
    const Row rows[] = {{0, 0, 0, 0}, {1, 2, 1, 3}, {4, 4096, 2, 0}, {2, 8, 3, -1}};
    for (const Row& row : rows) {
        INFO("ServerDup " << row.serverDup << " PCDup " << row.pcDup);
        CQuarvSettings settings;
        settings.SetTransferServerDup(row.serverDup);
        settings.SetTransferPCDup(row.pcDup);
        settings.SetTransferUploadEnd(true);
        settings.SetTransferDownloadStart(true);
        CQuarvSettings::WriteDownloadFolder(L"C:\\Downloads");
        DialogAnswerer answerer;
        answerer.Add({{}, IDCANCEL});
        // Runs from the answerer's timer while DoModal blocks, as the controls exist only while
        // the dialog is open.
        answerer.inspect = [&](HWND dialog) {
            CHECK(Selected(dialog, IDC_TRANSFEROPTION_SERVERDUP) == row.serverRow);
            CHECK(Selected(dialog, IDC_TRANSFEROPTION_LOCALDUP) == row.pcRow);
            CHECK(SendDlgItemMessageW(dialog, IDC_TRANSFEROPTION_LOCALDUP, CB_GETCOUNT, 0, 0) == 4);
            // One box of each pair is set, crosswise, so exchanging upload with download or start
            // with end would fail here.
            CHECK(IsDlgButtonChecked(dialog, IDC_TRANSFEROPTION_UPLOADEND) == BST_CHECKED);
            CHECK(IsDlgButtonChecked(dialog, IDC_TRANSFEROPTION_DOWNLOADEND) == BST_UNCHECKED);
            CHECK(IsDlgButtonChecked(dialog, IDC_TRANSFEROPTION_UPLOADSTART) == BST_UNCHECKED);
            CHECK(IsDlgButtonChecked(dialog, IDC_TRANSFEROPTION_DOWNLOADSTART) == BST_CHECKED);
            CHECK(Text(dialog, IDC_TRANSFEROPTION_FOLDER) == "C:\\Downloads");
            CHECK(Text(dialog, IDC_TRANSFEROPTION_UPLOADEND) == "Upload");
            CHECK(Text(dialog, IDC_TRANSFEROPTION_DOWNLOADSTART) == "Download");
            CHECK(Text(dialog, IDC_TRANSFEROPTION_FOLDERLABEL) == "Download folder");
            CHECK(Text(dialog, IDOK) == "OK");
            CHECK(Text(dialog, IDC_TRANSFEROPTION_SELECT) == "Select");
            CHECK((GetWindowLongW(dialog, GWL_STYLE) & WS_CAPTION) == 0);
        };
        COptionsUnderTest dialog;
        CHECK(dialog.DoModal() == IDCANCEL);
        // Shows that the checks in inspect ran, and ran once; they would be passed over silently
        // if the answerer never met the dialog.
        CHECK(answerer.seen.size() == 1);
    }
}

TEST_CASE("OK stores every option and a list without a selection keeps the value it had") {
    qvtest::ScratchRegistry registry;
    qvxw::Look look;
    struct Row {
        const char* what;
        int storedPc;      // stored before
        int pickServer;    // the entry chosen; -1 leaves the list as it is
        int pickPc;
        int server;        // stored after
        int pc;
    };
    // In the first row a stored 0 selects the top entry, and OK writes that entry's DUP_ASK. In
    // the last row 8 selects nothing, so the list has no value to give and 8 stays.
    const Row rows[] = {
        {"nothing changed, nothing stored before", 0, -1, -1, DUP_ASK, DUP_ASK},
        {"overwrite on the server, skip here", 0, 2, 3, DUP_OVERWRITE, DUP_SKIP},
        {"resume both", 0, 1, 1, DUP_RESUME, DUP_RESUME},
        {"a stored value no entry holds", 8, -1, -1, DUP_ASK, 8},
    };
    for (const Row& row : rows) {
        INFO(row.what);
        CQuarvSettings settings;
        settings.SetTransferServerDup(0);
        settings.SetTransferPCDup(row.storedPc);
        // Stored values last from one pass to the next. UploadEnd must start cleared because the
        // answer's click toggles its box: left true by the pass before, it would end up cleared
        // instead of set.
        for (auto set : {&CQuarvSettings::SetTransferUploadEnd, &CQuarvSettings::SetTransferDownloadEnd,
                         &CQuarvSettings::SetTransferUploadStart, &CQuarvSettings::SetTransferDownloadStart})
            (settings.*set)(false);
        DialogAnswerer answerer;
        answerer.Add({{IDC_TRANSFEROPTION_UPLOADEND}, IDOK});
        answerer.inspect = [&](HWND dialog) {
            if (row.pickServer >= 0) Select(dialog, IDC_TRANSFEROPTION_SERVERDUP, row.pickServer);
            if (row.pickPc >= 0) Select(dialog, IDC_TRANSFEROPTION_LOCALDUP, row.pickPc);
        };
        COptionsUnderTest dialog;
        CHECK(dialog.DoModal() == IDOK);
        CHECK(settings.GetTransferServerDup() == row.server);
        CHECK(settings.GetTransferPCDup() == row.pc);
        CHECK(settings.GetTransferUploadEnd());
        CHECK_FALSE(settings.GetTransferDownloadEnd());
        CHECK_FALSE(settings.GetTransferUploadStart());
        CHECK_FALSE(settings.GetTransferDownloadStart());
    }
}

TEST_CASE("Select changes the download folder for OK and Cancel leaves it as stored") {
    qvtest::ScratchRegistry registry;
    qvxw::Look look;
    CQuarvSettings::WriteDownloadFolder(L"C:\\Old");
    {
        // Each block has its own answerer, destroyed with the block, so no answer or timer carries
        // over to the next.
        DialogAnswerer answerer;
        answerer.Add({{IDC_TRANSFEROPTION_SELECT}, IDCANCEL});
        COptionsUnderTest dialog;
        dialog.choice = L"C:\\New";
        CHECK(dialog.DoModal() == IDCANCEL);
        CHECK(qvtest::Narrow(dialog.browsedFrom) == "C:\\Old");
        // The choice reaches the dialog's member at once, but the stored folder only through OK.
        CHECK(qvtest::Narrow(dialog.m_strDownloadFolder) == "C:\\New");
        CHECK(qvtest::Narrow(CQuarvSettings::ReadDownloadFolder()) == "C:\\Old");
    }
    {
        DialogAnswerer answerer;
        answerer.Add({{IDC_TRANSFEROPTION_SELECT}, IDOK});
        COptionsUnderTest dialog;
        dialog.choice = L"C:\\New";
        CHECK(dialog.DoModal() == IDOK);
        CHECK(qvtest::Narrow(CQuarvSettings::ReadDownloadFolder()) == "C:\\New");
    }
    {
        // A browser left with Cancel changes nothing.
        DialogAnswerer answerer;
        answerer.Add({{IDC_TRANSFEROPTION_SELECT}, IDOK});
        COptionsUnderTest dialog;
        // The choice stays empty here, so a folder taken over despite the cancel would show. The
        // expected C:\New is what the block before stored, so the order of the blocks matters.
        dialog.cancelBrowser = true;
        CHECK(dialog.DoModal() == IDOK);
        CHECK(qvtest::Narrow(CQuarvSettings::ReadDownloadFolder()) == "C:\\New");
    }
}

TEST_CASE("The options dialog is drawn on its background with rounded corners") {
    qvtest::ScratchRegistry registry;
    qvxw::Look look;
    CQuarvSettings::WriteDownloadFolder(L"C:\\users\\kim\\Downloads");
    CQuarvSettings settings;
    settings.SetTransferDownloadEnd(true);
    settings.SetTransferPCDup(DUP_RESUME);
    COptionsUnderTest dialog;
    // A modeless window needs no answerer, but the test must pump the messages that paint it.
    REQUIRE(dialog.Create(IDD_TRANSFEROPTION, nullptr));
    // SWP_NOSIZE makes the zero width and height ignored, so the size checked below is the
    // dialog's own.
    dialog.SetWindowPos(nullptr, 100, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    dialog.UpdateWindow();
    qvtest::Pump(100);
    CRect window;
    dialog.GetWindowRect(&window);
    CHECK(window.Width() == 537);
    CHECK(window.Height() == 413);
    CRgn region;
    // GetWindowRgn copies into a region that must already exist, and returns ERROR for a window
    // without one.
    region.CreateRectRgn(0, 0, 0, 0);
    REQUIRE(GetWindowRgn(dialog.GetSafeHwnd(), static_cast<HRGN>(region.GetSafeHandle())) != ERROR);
    // Region points count from the window's top left corner. At a height of 413, (1, 411) lies in
    // the cut-off bottom left corner and (12, 401) inside the curve.
    CHECK_FALSE(PtInRegion(static_cast<HRGN>(region.GetSafeHandle()), 1, window.Height() - 2));
    CHECK(PtInRegion(static_cast<HRGN>(region.GetSafeHandle()), 12, window.Height() - 12));
    COLORREF face = frametest::ClientPixel(&dialog, 10, 250);
    CHECK(face == RGB(241, 241, 241));
    // Setting the variable to 3 keeps the window on the screen for 3000 ms; without it the test
    // goes straight on.
    if (const char* seconds = std::getenv("QV_SHOT_SECONDS")) qvtest::Pump(static_cast<DWORD>(atoi(seconds)) * 1000);
    dialog.DestroyWindow();
}
