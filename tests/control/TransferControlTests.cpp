// The transfer window's controls as a person uses them: its look, the buttons, the list's clicks,
// cancelling and pausing rows, closing it, the completion boxes, the options and the tray.
#include "tests/control/TransferFixtures.h"
#include "control/main/WindowRegistry.h"
#include "control/transfer/FileExistsDialog.h"
#include "control/transfer/TransferDlgRes.h"
#include "control/transfer/TransferOptionDialogRes.h"
#include "common/QuarvFileTransfer.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocket.h"
#include "common/QuarvSocketManager.h"
#include "common/QuarvText.h"
#include "tests/frame/ControlFixtures.h"
#include "ui/GradientHeaderCtrl.h"
#include "ui/Skin.h"

using namespace qvxw;

namespace {

bool Holds(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

// Both corners go from screen to client coordinates of the parent, so the result can be compared
// with positions in the template or with a sibling's rectangle.
CRect ChildRect(CWnd& parent, CWnd& child) {
    CRect rect;
    child.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
}

// The list view keeps the one-based state image index in bits 12 to 15 of the item state. A state
// of 0x3000 gives 3, and 0 means the row has no state image.
int StateImage(const TransferStand& t, int row) {
    return static_cast<int>(t.window.m_list.GetItemState(row, LVIS_STATEIMAGEMASK) >> 12);
}

// Going through the keyboard makes the button itself raise the click, so the test covers the
// wiring to the handler as well as the handler.
void Press(CWnd& button) { frametest::PressSpace(button.GetSafeHwnd()); }

// The shell's notification area, answering yes to every call.
BOOL WINAPI ShellYes(DWORD, PNOTIFYICONDATAW) { return TRUE; }
// The replacement is installed by the member's initialiser and the earlier function goes back in
// the destructor. Declare it before the window, so that the window is destroyed while the
// replacement still answers.
struct TrayShell {
    CTrayDialog::ShellNotifyFunc previous = CTrayDialog::SetShellNotify(&ShellYes);
    ~TrayShell() { CTrayDialog::SetShellNotify(previous); }
};

// Waits until the row runs with some of its bytes done.
bool WaitRunning(TransferStand& t, int row, LONGLONG atLeast) {
    // The item is fetched again on each turn, because the row may be absent or replaced while
    // messages are pumped. A row that finishes before it is seen running makes this time out, so
    // callers slow the server down or use a large file.
    return qvtest::PumpUntil(
        [&] {
            CQuarvFileTransfer* item = t.window.GetRowItem(row);
            return item && item->IsRunning() && item->GetDone() >= atLeast;
        },
        30000);
}

}

TEST_CASE("The transfer window is laid out as its template says with its pictures and texts and shape") {
    TransferStand t;
    CTransferDlg& w = t.window;
    w.ShowWindow(SW_SHOW);
    w.UpdateWindow();
    qvtest::Pump(200);
    CRect client;
    w.GetClientRect(&client);
    CHECK(client.Width() == 716);
    // 269 times 1.75 is 470.75, so both the rounded-down and the rounded-up height are accepted.
    CHECK((client.Height() == 470 || client.Height() == 471));  // 269 dialog units of 1.75 pixels
    CHECK((w.GetStyle() & WS_CAPTION) == 0);
    CHECK(TextOf(w) == "Transfer");

    // The title-bar buttons in the background's header.
    const int xs[] = {624, 652, 679};
    CQuarvButton* title[] = {&w.m_btnMinimize, &w.m_btnTray, &w.m_btnClose};
    for (int i = 0; i < 3; ++i) {
        CHECK(ChildRect(w, *title[i]) == CRect(xs[i], 11, xs[i] + 27, 38));
        CHECK(title[i]->getBitmapHandle() != nullptr);
        CHECK(title[i]->getTextStyle() == CQuarvButton::TEXT_NONE);
    }
    // The action buttons with their pictures and texts; Options in the place of the hidden folder button.
    struct Row {
        CQuarvButton* button;
        const char* text;
        bool enabled;
    } rows[] = {{&w.m_btnStart, "Start", true},           {&w.m_btnTransferCancel, "Cancel transfer", false},
                {&w.m_btnDelete, "Delete", false},         {&w.m_btnRemoveFinished, "Remove finished", true},
                {&w.m_btnOptions, "Options", true}};
    // The queue is empty here, so there is nothing to cancel or delete and those two buttons must
    // start disabled.
    for (const Row& row : rows) {
        INFO(row.text);
        CHECK(TextOf(*row.button) == row.text);
        CHECK(row.button->getType() == CQuarvButton::TYPE_HOT);
        CHECK(row.button->isGradient());
        CHECK(row.button->getBitmapHandle() != nullptr);
        CHECK((row.button->IsWindowEnabled() != FALSE) == row.enabled);
    }
    CHECK_FALSE(w.m_btnChange.IsWindowVisible());
    CHECK_FALSE(w.m_btnChange.IsWindowEnabled());
    // Options takes over the rectangle of the hidden button, so moving either one in the layout
    // means moving both.
    CHECK(ChildRect(w, w.m_btnOptions) == ChildRect(w, w.m_btnChange));
    CHECK(TextOf(w.m_chkCloseDone) == "Close this window when done");
    CHECK(TextOf(w.m_chkExitDone) == "Exit the program when done");
    CHECK(TextOf(w.m_lblElapsed) == "Elapsed 00:00:00");
    CHECK(TextOf(w.m_lblRemaining) == "Remaining 00:00:00");
    CHECK(TextOf(w.m_lblBytes) == "0 Kb/0 Kb");

    // The queue: eight columns under the gradient header, both image lists, full rows and grid.
    const char* headers[] = {"Name", "Size", "From", "State", "To", "Rate", "Elapsed", "Remaining"};
    const int widths[] = {140, 70, 60, 110, 60, 70, 60, 75};
    for (int i = 0; i < 8; ++i) {
        wchar_t text[64] = {};
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = text;
        column.cchTextMax = 64;
        REQUIRE(w.m_list.GetColumn(i, &column));
        CHECK(qvtest::Narrow(text) == headers[i]);
        CHECK(column.cx == widths[i]);
    }
    HWND header = ListView_GetHeader(w.m_list.GetSafeHwnd());
    CHECK(dynamic_cast<CGradientHeaderCtrl*>(CWnd::FromHandlePermanent(header)) != nullptr);
    // Comparing the masked value with the mask demands both styles; a plain non-zero test would
    // pass with one of them.
    CHECK((w.m_list.GetExtendedStyle() & (LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES)) ==
          (LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
    CHECK(ListView_GetImageList(w.m_list.GetSafeHwnd(), LVSIL_STATE) ==
          g_skin.GetTransferImageList()->GetSafeHandle());
    CHECK(ListView_GetImageList(w.m_list.GetSafeHwnd(), LVSIL_SMALL) != nullptr);

    // The shape: rounded corners; the header band of the background behind the title.
    CRgn region;
    // GetWindowRgn copies into a region that must already exist, so an empty one is made first. It
    // returns ERROR when the window has no region at all.
    region.CreateRectRgn(0, 0, 0, 0);
    REQUIRE(GetWindowRgn(w.GetSafeHwnd(), static_cast<HRGN>(region.GetSafeHandle())) != ERROR);
    CHECK_FALSE(PtInRegion(static_cast<HRGN>(region.GetSafeHandle()), 0, 0));
    // In a client area 716 wide and at least 470 high, this point lies at the bottom right corner,
    // which the rounding cuts off.
    CHECK_FALSE(PtInRegion(static_cast<HRGN>(region.GetSafeHandle()), 715, 469));
    CHECK(PtInRegion(static_cast<HRGN>(region.GetSafeHandle()), 10, 10));
    // Blue has to exceed red by more than 40, which tells the header band from a grey or white
    // background without fixing an exact colour.
    COLORREF band = frametest::ClientPixel(&w, 300, 30);
    CHECK(GetBValue(band) > GetRValue(band) + 40);

    // Its icons and its tray menu.
    CHECK(w.SendMessage(WM_GETICON, ICON_SMALL, 0) != 0);
    CHECK(w.SendMessage(WM_GETICON, ICON_BIG, 0) != 0);
    CHECK(w.GetTrayRecord().hIcon != nullptr);
    CMenu* tray = w.GetTrayMenu().GetSubMenu(0);
    REQUIRE(tray);
    // GetMenuItemID gives 0 for a separator, so the zeros fix the places of the two separators
    // among the five commands.
    const UINT ids[] = {32777, 32778, 0, 32780, 32781, 0, 32779};
    REQUIRE(tray->GetMenuItemCount() == 7);
    for (int i = 0; i < 7; ++i) CHECK(tray->GetMenuItemID(i) == ids[i]);
    CHECK((tray->GetMenuState(32780, MF_BYCOMMAND) & MF_GRAYED) != 0);
    CString name;
    w.GetTrayMenu().GetMenuString(0, name, MF_BYPOSITION);
    CHECK(qvtest::Narrow(name) == "_TRANSFER_MENU_");
}

TEST_CASE("Rows show their kind and a language change relabels every control") {
    TransferStand t(false);
    CTransferDlg& w = t.window;
    t.AddUpload(L"up.txt", t.local, L"/", false, 10);
    t.AddDownload(L"down.txt", L"/", t.local, false, 1234567);
    CQuarvParse record;
    for (const char* sub : {"copy", "move"}) {
        // Copies and moves on the server have both ends there, so they are described by a record
        // with two server folders instead of a local path.
        FileRecord(record, sub, L"server.txt", 0, L"server", false, L"/", L"/backup");
        t.AddRecord(record);
    }
    // The rows were added as upload, download, copy and move, and the pictures follow that order
    // from 1, so row 0 shows picture 1 and row 3 shows picture 4.
    for (int row = 0; row < 4; ++row) CHECK(StateImage(t, row) == row + 1);
    CHECK(t.Cell(1, 1) == "1,234,567");
    CHECK(t.Cell(1, 2) == "/");
    CHECK(t.Cell(1, 3) == "Waiting");
    CHECK(qvtest::Narrow(t.window.m_list.GetItemText(1, 4)) == qvtest::Narrow(t.local.c_str()));
    // A click on a waiting row lets it be deleted.
    w.ShowWindow(SW_SHOW);
    t.ClickRow(1);
    CHECK(w.GetSelectedIndex() == 1);
    CHECK(w.m_btnDelete.IsWindowEnabled());
    // Delete and cancel are enabled separately: selecting a waiting row opens the first and leaves
    // the second closed.
    CHECK_FALSE(w.m_btnTransferCancel.IsWindowEnabled());

    REQUIRE(CQuarvText::Load(L"Korean") == 1);
    // Loading the texts does not touch windows that already exist; this message makes the window
    // fetch its captions, button texts and column headers again.
    w.SendMessage(WM_QUARV_COMMAND, MM_LANGUAGE, MM_REFRESH);
    CHECK(TextOf(w) == "전송");
    CHECK(TextOf(w.m_btnStart) == "시작");
    CHECK(TextOf(w.m_btnDelete) == "삭제");
    CHECK(TextOf(w.m_chkExitDone) == "완료 후 프로그램 종료");
    CHECK(TextOf(w.m_lblElapsed) == "경과 시간 00:00:00");
    wchar_t text[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = 64;
    REQUIRE(w.m_list.GetColumn(3, &column));
    CHECK(qvtest::Narrow(text) == "상태");
    // The texts are loaded through a static call and outlive this window, so English goes back for
    // the cases that follow.
    CQuarvText::Load(L"English");
}

TEST_CASE("Delete keeps the running row and the current row stays on its item") {
    TransferStand t;
    REQUIRE(WriteBytes(t.ServerFile(L"a.bin"), "a"));
    REQUIRE(WriteBytes(t.ServerFile(L"slow.bin"), Bytes(400000, 3)));
    REQUIRE(WriteBytes(t.ServerFile(L"d.bin"), "d"));
    REQUIRE(WriteBytes(t.ServerFile(L"e.bin"), "e"));
    t.AddDownload(L"a.bin", L"/", t.local, false, 1);
    t.AddDownload(L"gone.bin", L"/", t.local, false, 1000);  // refused: the server has none
    t.AddDownload(L"slow.bin", L"/", t.local, false, 400000);
    t.AddDownload(L"d.bin", L"/", t.local, false, 1);
    t.AddDownload(L"e.bin", L"/", t.local, false, 1);
    t.window.ShowWindow(SW_SHOW);
    // The pause between frames keeps the third row running while the test selects and deletes
    // around it. It is taken away again once those checks are done.
    t.stand.server.SetFramePause(20);
    t.Start();
    REQUIRE(WaitRunning(t, 2, 8000));
    // The selection covers a refused row, the running row and a waiting row. Just the running one
    // may survive the delete.
    for (int row : {1, 2, 3}) t.window.m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    t.window.OnDeleteItems();
    REQUIRE(t.window.GetRowCount() == 3);
    CHECK(t.Cell(0, 0) == "a.bin");
    CHECK(t.Cell(1, 0) == "slow.bin");
    CHECK(t.Cell(2, 0) == "e.bin");
    // The running item was row 2. Removing gone.bin above it moves it to row 1, and the current
    // index has to follow, or later progress would land on e.bin's row.
    CHECK(t.window.GetCurrentIndex() == 1);
    CHECK(t.window.GetTotals().m_nCount == 3);
    // The totals drop the deleted rows: 1 for a.bin, 400000 for slow.bin and 1 for e.bin make
    // 400002.
    CHECK(t.window.GetTotals().m_nSize == 400002);
    t.stand.server.SetFramePause(0);
    // The argument is the number of queue ends to wait for since the stand was made, so a second
    // run on the same stand waits for 2.
    REQUIRE(t.WaitForEnd(1, 60000));
    CHECK(ReadBytes(t.LocalFile(L"slow.bin")) == Bytes(400000, 3));
    CHECK(ReadBytes(t.LocalFile(L"e.bin")) == "e");
    // ReadBytes answers with this text when there is no file, which shows that the deleted waiting
    // row was not fetched.
    CHECK(ReadBytes(t.LocalFile(L"d.bin")) == "<missing>");
    // Remove finished takes the complete rows and leaves the counters of the rest.
    t.window.OnRemoveFinished();
    CHECK(t.window.GetRowCount() == 0);
    CHECK(TextOf(t.window.m_lblBytes) == "0 Kb/0 Kb");
    CHECK(TextOf(t.window.m_lblCount) == "");
}

TEST_CASE("Transfer Cancel removes a row that does not run and cancels a running one keeping its bytes") {
    SUBCASE("a waiting row goes") {
        TransferStand t(false);
        t.AddDownload(L"one.bin", L"/", t.local, false, 10);
        t.AddDownload(L"two.bin", L"/", t.local, false, 10);
        t.window.m_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        t.window.ShowWindow(SW_SHOW);
        // The selection state and a click are both given, so that the window's own idea of the
        // selected row agrees with the list's.
        t.ClickRow(1);
        t.window.OnTransferCancel();
        REQUIRE(t.window.GetRowCount() == 1);
        CHECK(t.Cell(0, 0) == "one.bin");
        CHECK(t.window.GetTotals().m_nCount == 1);
    }
    SUBCASE("a running download ends cancelled with what came") {
        TransferStand t;
        REQUIRE(WriteBytes(t.ServerFile(L"next.bin"), "next"));
        // The file holds Bytes(500000, 4), which the partial result is compared with below. A
        // pause of 30 between frames leaves time to press the button.
        t.RunSlowDownload(L"slow.bin", 500000, 4, 30);
        t.AddDownload(L"next.bin", L"/", t.local, false, 4);
        t.ClickRow(0);
        REQUIRE(t.window.m_btnTransferCancel.IsWindowEnabled());
        Press(t.window.m_btnTransferCancel);
        REQUIRE(t.WaitForEnd(1, 30000));
        CQuarvFileTransfer* item = t.window.GetRowItem(0);
        REQUIRE(item);
        // The flags are compared as a whole. A cancelled download does not carry ITEM_COMPLETE,
        // whereas the cancelled upload in the next subcase does.
        CHECK(item->m_nFlags == (ITEM_FILE | ITEM_DOWNLOAD | ITEM_CANCEL));
        CHECK(item->GetDone() > 0);
        CHECK(item->GetDone() < 500000);
        CHECK(t.Cell(0, 3).find("Cancelled") != std::string::npos);
        const std::string part = ReadBytes(t.LocalFile(L"slow.bin"));
        // The count shown by the item must equal the bytes on disk; a difference would mean data
        // was counted but not written, or the other way round.
        CHECK(static_cast<LONGLONG>(part.size()) == item->GetDone());
        // What was kept must be an unbroken beginning of the source, since a resume can continue
        // only from a correct prefix.
        CHECK(Bytes(500000, 4).compare(0, part.size(), part) == 0);
        std::vector<std::string> sent = t.Sent("download.none");
        // The three are the request for slow.bin, its cancel and the request for next.bin. The
        // cancel coming second shows that the server is told before the queue moves on.
        REQUIRE(sent.size() == 3);
        CHECK(Holds(sent[1], "status=cancel"));
        CHECK(ReadBytes(t.LocalFile(L"next.bin")) == "next");
    }
    SUBCASE("a running upload ends cancelled and the server hears it and keeps its part for a resume") {
        TransferStand t;
        const std::string bytes = Bytes(4000000, 5);
        REQUIRE(WriteBytes(t.LocalFile(L"up.bin"), bytes));
        // An upload is not slowed by the server's frame pause here, so a size of four million
        // bytes gives the time to cancel it midway.
        t.AddUpload(L"up.bin", t.local, L"/", false, 4000000);
        t.window.ShowWindow(SW_SHOW);
        t.Start();
        REQUIRE(WaitRunning(t, 0, 8000));
        t.ClickRow(0);
        Press(t.window.m_btnTransferCancel);
        REQUIRE(t.WaitForEnd(1, 30000));
        CQuarvFileTransfer* item = t.window.GetRowItem(0);
        CHECK(item->m_nFlags == (ITEM_FILE | ITEM_UPLOAD | ITEM_CANCEL | ITEM_COMPLETE));
        // The window's queue can end before the server has handled the cancel, so the request
        // count is waited for instead of read at once.
        CHECK(qvtest::PumpUntil([&] { return t.stand.server.RequestCount("upload.cancel") == 1; }, 5000));
        CHECK(t.stand.server.LastRequest("upload.cancel") == "/up.bin");
        std::vector<std::string> sent = t.Sent("upload.none");
        REQUIRE(sent.size() == 2);
        CHECK(Holds(sent[1], "status=cancel"));
        const std::string part = ReadBytes(t.ServerFile(L"up.bin"));
        CHECK(part.size() < bytes.size());
        CHECK(bytes.compare(0, part.size(), part) == 0);

        CQuarvSettings settings;
        settings.SetTransferServerDup(DUP_RESUME);
        t.window.SetDupPolicy(ITEM_UPLOAD, 0);
        // The cancelled upload is flagged complete, so this clears its row, and the same file can
        // be queued again as a new item.
        t.window.OnRemoveFinished();
        t.AddUpload(L"up.bin", t.local, L"/", false, 4000000);
        t.Start();
        // The stand has already counted the end of the cancelled run, so the resumed run is the
        // second end.
        REQUIRE(t.WaitForEnd(2, 60000));
        // Equality over the whole file proves that the resumed part joins the kept part with no
        // gap and no overlap.
        CHECK(ReadBytes(t.ServerFile(L"up.bin")) == bytes);
    }
    SUBCASE("a running row with nothing done yet is cancelled too and keeps its row") {
        TransferStand t;
        // No data will come in this subcase, so the receive timeout is set before the transfer
        // starts to keep the wait for its end bounded.
        GetSocketManager()->GetSocket()->SetReceiveTimeout(1500);
        // The server has no such file; its refusal becomes an answer under which no byte comes.
        t.relay.hold = [&](CQuarvParse& reply) {
            // Just the refused download reply is altered. Build must follow the changes so that
            // the record's line matches them, and the false result lets the altered reply go on to
            // the window.
            if (reply.IsCommand("download") && reply.Check("status", L"error")) {
                reply.SetString("status", L"ok");
                reply.SetInt("num", 999);
                reply.Build();
            }
            return false;
        };
        t.AddDownload(L"nothing.bin", L"/", t.local, false, 1000);
        t.window.ShowWindow(SW_SHOW);
        t.Start();
        // With a minimum of 0 the wait asks merely that the row is running, because its byte count
        // cannot rise here.
        REQUIRE(WaitRunning(t, 0, 0));
        CHECK(t.window.GetRowItem(0)->GetDone() == 0);
        t.ClickRow(0);
        Press(t.window.m_btnTransferCancel);
        // This is read straight after the press: a running row is told to cancel and stays, unlike
        // a waiting row, which is removed even though both have no bytes done.
        CHECK(t.window.GetRowCount() == 1);
        std::vector<std::string> sent = t.Sent("download.none");
        REQUIRE(sent.size() == 2);
        CHECK(Holds(sent[1], "status=cancel"));
        // 999 was put into the reply above, so finding it here shows that the cancel names the
        // transfer by the number the server answered with.
        CHECK(Holds(sent[1], "num=999"));
        REQUIRE(t.WaitForEnd(1, 30000));
        CHECK(t.window.GetRowCount() == 1);
        CHECK_FALSE(t.window.GetRowItem(0)->IsComplete());
    }
}

TEST_CASE("A running download pauses and resumes through its item") {
    TransferStand t;
    const std::string bytes = Bytes(1200000, 6);
    t.RunSlowDownload(L"long.bin", 1200000, 6, 20);
    CQuarvFileTransfer* item = t.window.GetRowItem(0);
    // The pause goes to the item's own window, not to the transfer window, and so does the resume
    // below.
    item->SendMessage(WM_QUARV_COMMAND, MM_PAUSE, 0);
    REQUIRE(qvtest::PumpUntil([&] { return t.stand.server.RequestCount("transfer.download.paused") == 1; }, 10000));
    CHECK(Holds(t.Sent("download.none").back(), "status=pause"));
    // Nothing comes while it is paused: the rate falls to nothing and Start says it is paused.
    const LONGLONG stopped = item->GetDone();
    // The rate is worked out over time, so the pump runs for more than two seconds to let it fall
    // to zero before the cells are read.
    qvtest::Pump(2600);
    // Frames already on their way when the pause was sent may still arrive, so a small advance is
    // allowed. At the earlier speed a real pause is still told apart from a running transfer.
    CHECK(item->GetDone() - stopped < 100000);
    CHECK(t.Cell(0, 5) == "0.0Kb/s");
    CHECK(TextOf(t.window.m_btnStart) == "Paused");
    // With a rate of zero no remaining time can be worked out, and the cell has to show zeros
    // instead of dividing by it.
    CHECK(t.Cell(0, 7) == "00:00:00");
    item->SendMessage(WM_QUARV_COMMAND, MM_RESUME, 0);
    qvtest::Pump(100);
    CHECK(Holds(t.Sent("download.none").back(), "status=resume"));
    t.stand.server.SetFramePause(0);
    REQUIRE(t.WaitForEnd(1, 60000));
    // A full match shows that no bytes were lost or written twice around the pause.
    CHECK(ReadBytes(t.LocalFile(L"long.bin")) == bytes);
    CHECK(t.Cell(0, 3) == "100%");
}

TEST_CASE("Closing the window during a transfer asks first and Cancel keeps it running") {
    TransferStand t;
    t.RunSlowDownload(L"slow.bin", 300000, 7, 20);
    // The answer is set before the press because the box is raised and answered while the button's
    // click is still being handled.
    t.look.boxes.Answer(IDCANCEL);
    Press(t.window.m_btnClose);
    REQUIRE(t.look.boxes.boxes.size() == 1);
    CHECK(qvtest::Narrow(t.look.boxes.boxes[0].text.c_str()) == "A transfer is running. Stop it and close the window?");
    CHECK(qvtest::Narrow(t.look.boxes.boxes[0].caption.c_str()) == "Transfer");
    CHECK((t.look.boxes.boxes[0].type & MB_ICONWARNING) != 0);
    CHECK(t.window.IsWindowVisible());
    t.stand.server.SetFramePause(0);
    // The queue must reach its natural end after the refused close, so that the second box
    // recorded is the completion box and not another question.
    REQUIRE(t.WaitForEnd(1, 30000));
    CHECK(ReadBytes(t.LocalFile(L"slow.bin")) == Bytes(300000, 7));
    REQUIRE(t.look.boxes.boxes.size() == 2);
    CHECK(qvtest::Narrow(t.look.boxes.boxes[1].text.c_str()) == "The transfer is complete.");
}

TEST_CASE("Esc during a transfer asks as the close button does and OK stops and resets the window") {
    TransferStand t;
    REQUIRE(WriteBytes(t.ServerFile(L"after.bin"), "after"));
    t.RunSlowDownload(L"slow.bin", 300000, 8, 20);
    t.AddDownload(L"after.bin", L"/", t.local, false, 5);
    // The number of ends so far is kept, so the check after the close can demand exactly one more.
    const int ends = t.Ends();
    // Esc on the list, as the keyboard gives it: the dialog turns it into Cancel.
    t.window.m_list.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    // The key was posted, so it takes effect only once messages are pumped; the question may come
    // some turns later.
    REQUIRE(qvtest::PumpUntil([&] { return !t.look.boxes.boxes.empty(); }, 5000));
    CHECK(qvtest::Narrow(t.look.boxes.boxes[0].text.c_str()) == "A transfer is running. Stop it and close the window?");
    qvtest::Pump(300);
    CHECK_FALSE(t.window.IsWindowVisible());
    CHECK(t.window.GetRowCount() == 0);
    CHECK(t.Ends() == ends + 1);
    CHECK(t.look.boxes.boxes.size() == 1);  // no "complete" box after a close
    // The transfer bit has to go on this path too, or the connection would still look busy after
    // the window was closed.
    CHECK((t.relay.m_pSocket->GetStatus() & SOCK_STATUS_TRANSFER) == 0);
    CHECK(Holds(t.Sent("file.transfer").back(), "status=end"));
    // Closing drops the rest of the queue, so the waiting file must not be started once the
    // running one has stopped.
    CHECK(ReadBytes(t.LocalFile(L"after.bin")) == "<missing>");
    CQuarvSettings settings;
    // The window stores its position as it closes; the width is the same 716 as in the layout
    // test.
    CHECK(settings.GetTransferWindowPos().Width() == 716);
}

TEST_CASE("The end of the queue follows the completion boxes") {
    struct Row {
        const char* what;
        bool closeDone;
        bool exitDone;
    };
    const Row rows[] = {{"neither box", false, false}, {"close the window", true, false}, {"end the program", false, true}};
    for (const Row& row : rows) {
        INFO(row.what);
        // Each round gets a stand of its own, so boxes, rows and recorded commands from the round
        // before cannot count here.
        TransferStand t;
        CQuarvSettings settings;
        REQUIRE(WriteBytes(t.ServerFile(L"f.bin"), "f"));
        t.AddDownload(L"f.bin", L"/", t.local, false, 1);
        t.window.ShowWindow(SW_SHOW);
        // The boxes are ticked as a person ticks them: each click stores its own settings.
        if (row.closeDone) {
            Press(t.window.m_chkCloseDone);
            CHECK(settings.GetTransferClose());
        }
        if (row.exitDone) {
            Press(t.window.m_chkExitDone);
            CHECK(settings.GetTransferUploadEnd());
            CHECK(settings.GetTransferDownloadEnd());
            // Ticking the exit box stores the upload and download settings together and leaves the
            // close setting alone.
            CHECK_FALSE(settings.GetTransferClose());
        }
        // The queue ends the same whether the window shows or not.
        t.window.ShowWindow(SW_HIDE);
        t.Run();
        qvtest::Pump(100);
        // Ticking either box replaces the completion message: the window then empties and hides
        // itself, and only with neither box ticked do the message and the finished row stay.
        const bool box = !row.closeDone && !row.exitDone;
        REQUIRE(t.look.boxes.boxes.size() == (box ? 1u : 0u));
        if (box) {
            CHECK(qvtest::Narrow(t.look.boxes.boxes[0].caption.c_str()) == "Lumbrel");
            CHECK((t.look.boxes.boxes[0].type & MB_ICONINFORMATION) != 0);
            CHECK(t.window.GetRowCount() == 1);
        } else {
            CHECK(t.window.GetRowCount() == 0);
            CHECK_FALSE(t.window.IsWindowVisible());
        }
        const qvctl::CStandIn::Command* end = t.main.Last(MM_END);
        if (row.exitDone) {
            REQUIRE(end);
            // The argument is MM_END and not 0. When the transfer window itself receives that pair
            // it leaves a running row alone, as the last test shows.
            CHECK(end->argument == MM_END);
        } else {
            CHECK(end == nullptr);
        }
        // The status text goes to the main control in all three rounds, whether or not a box was
        // shown.
        const qvctl::CStandIn::Command* status = t.main.Last(MM_STATUSTEXT);
        REQUIRE(status);
        CHECK(qvtest::Narrow(status->text.c_str()) == "The transfer is finished.");
    }
    // A new window ticks its boxes from the settings.
    TransferStand t(false);
    CQuarvSettings settings;
    CHECK(t.window.m_chkCloseDone.GetCheck() == BST_UNCHECKED);
    // The first window already exists, so these values can be seen only by a window created after
    // them.
    settings.SetTransferClose(1);
    settings.SetTransferDownloadEnd(true);
    CTransferDlg other;
    REQUIRE(other.Create(IDD_TRANSFER, nullptr));
    CHECK(other.m_chkCloseDone.GetCheck() == BST_CHECKED);
    CHECK(other.m_chkExitDone.GetCheck() == BST_CHECKED);
    other.DestroyWindow();
    // Creating the second window took over the transfer socket slot and destroying it emptied the
    // slot, so it is pointed back at the first window's socket.
    SetTransferSocket(&t.window.m_pSocket);
}

TEST_CASE("Only the transfer bits leave the status word at the end and when the list is emptied") {
    TransferStand t;
    REQUIRE(WriteBytes(t.ServerFile(L"f.bin"), "f"));
    const DWORD before = SOCK_STATUS_LOGIN | SOCK_STATUS_RECONNECTED;
    t.relay.m_pSocket->SetStatus(before);
    t.AddDownload(L"f.bin", L"/", t.local, false, 1);
    t.Run();
    // Comparing the whole word catches both a transfer bit left behind and a login or reconnect
    // bit cleared by mistake.
    CHECK(t.relay.m_pSocket->GetStatus() == before);

    t.window.OnRemoveFinished();
    t.AddDownload(L"g.bin", L"/", t.local, false, 1);
    // No transfer is started here, so the bit is set by hand to see that emptying the list clears
    // it.
    t.relay.m_pSocket->AddStatus(SOCK_STATUS_TRANSFER);
    t.window.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    t.window.OnDeleteItems();
    CHECK(t.window.GetRowCount() == 0);
    CHECK(t.relay.m_pSocket->GetStatus() == before);
}

TEST_CASE("Progress keeps rows above 65535 apart and its bar takes a range beyond 16 bits") {
    TransferStand t(false);
    t.AddDownload(L"big.iso", L"/", t.local, false, 100LL * 1048576);
    int lower = -1, upper = -1;
    t.window.m_progress.GetRange(lower, upper);
    CHECK(lower == 0);
    // The bar counts in units of 256 bytes: 104857600 shifted right by 8 is 409600, which is past
    // the 65535 a 16-bit range could hold.
    CHECK(upper == (100 * 1048576) >> 8);
    // The marker sits in the State column, which progress rewrites, so it shows whether a progress
    // message reached this row.
    t.window.m_list.SetItemText(0, 3, L"marker");
    // 65536 cut to 16 bits would be 0, so a row number read from the low word would overwrite the
    // marker in row 0. Read in full it names a row that does not exist, and nothing may change.
    t.window.SendMessage(WM_QUARV_COMMAND, MM_PROGRESS, TRANSFER_PROGRESS_WHOLE | 65536);
    qvtest::Pump(250);
    CHECK(t.Cell(0, 3) == "marker");
    // The same message for the real row must replace the marker, which proves that the check
    // before it did not pass just because progress was ignored.
    t.window.SendMessage(WM_QUARV_COMMAND, MM_PROGRESS, TRANSFER_PROGRESS_WHOLE | 0);
    qvtest::Pump(250);
    CHECK(t.Cell(0, 3) == "0%");
}

TEST_CASE("Options changes the policies and the exit box and Cancel reloads them") {
    TransferStand t(false);
    CQuarvSettings settings;
    settings.SetTransferPCDup(DUP_SKIP);
    t.window.ShowWindow(SW_SHOW);
    {
        // The options dialog is modal and holds the press until it closes, so its answers have to
        // be in place first. The scope ends this answerer before the second one is made.
        DialogAnswerer answerer;
        answerer.Add({{IDC_TRANSFEROPTION_DOWNLOADEND}, IDOK});
        answerer.inspect = [](HWND dialog) {
            // CB_SETCURSEL sends no selection-change notice to the dialog, so the dialog has to
            // read the list itself when OK is pressed.
            SendDlgItemMessageW(dialog, IDC_TRANSFEROPTION_SERVERDUP, CB_SETCURSEL, 2, 0);  // overwrite
        };
        Press(t.window.m_btnOptions);
        CHECK(answerer.seen.size() == 1);
    }
    CHECK(t.window.GetDupPolicy(ITEM_UPLOAD) == DUP_OVERWRITE);
    CHECK(t.window.GetDupPolicy(ITEM_DOWNLOAD) == DUP_SKIP);
    CHECK(t.window.m_chkExitDone.GetCheck() == BST_CHECKED);
    // The window's policy is made to differ from the stored one, so the check after Cancel can
    // tell a reload from a value merely left alone.
    t.window.SetDupPolicy(ITEM_UPLOAD, DUP_RESUME);
    {
        DialogAnswerer answerer;
        answerer.Add({{IDC_TRANSFEROPTION_DOWNLOADEND}, IDCANCEL});
        Press(t.window.m_btnOptions);
    }
    CHECK(t.window.GetDupPolicy(ITEM_UPLOAD) == DUP_OVERWRITE);
    // The dialog's box was clicked again before Cancel, and that click must be lost: the window's
    // own box stays ticked.
    CHECK(t.window.m_chkExitDone.GetCheck() == BST_CHECKED);
}

TEST_CASE("The tray and title-bar buttons hide show and minimise the window") {
    TrayShell shell;
    TransferStand t(false);
    CTransferDlg& w = t.window;
    w.ShowWindow(SW_SHOW);
    Press(w.m_btnTray);
    CHECK_FALSE(w.IsWindowVisible());
    CHECK(w.TrayIsVisible());
    // The tray message carries the icon's id in the first argument and the mouse message in the
    // second, so this is a double click on icon 1.
    w.SendMessage(WM_TRAY_TRANSFER, 1, WM_LBUTTONDBLCLK);
    CHECK(w.IsWindowVisible());
    CHECK_FALSE(w.TrayIsVisible());
    Press(w.m_btnMinimize);
    CHECK(w.IsIconic());
    // The drag needs the client area back at its normal size. The cursor goes from 300 to 340
    // across and from 20 to 50 down, so the window must move by 40 and 30.
    w.ShowWindow(SW_RESTORE);
    // Dragging anywhere in the client area moves it.
    CHECK(Drag(w, CPoint(300, 20), CPoint(340, 50)) == CSize(40, 30));
}

namespace {

// A main window of a program with a connection of its own, made from the transfer window.
class COwnWindow : public CTransferDlg {
public:
    CQuarvSocket own;
    int closes = 0, commands = 0, events = 0;
    // The pointer is set in the constructor so that it is already in place when Create registers
    // the window's socket in the slot.
    COwnWindow() { m_pSocket = &own; }
    void CloseRequest() override { ++closes; }
    // The command is counted and then handed to the base class, so the derived window still gets
    // the usual behaviour, such as the relabelling.
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument) override {
        ++commands;
        return CTransferDlg::OnQuarvCommand(code, argument);
    }
    LRESULT OnSocketEvent(WPARAM, LPARAM) override {
        ++events;
        // The base handler is not called, and the unusual result lets the test see that this
        // override answered.
        return 7;
    }
    // Esc reaches a dialog as Cancel, so it is led to the same request as the close button. The
    // base version, which would ask or close, is left out.
    void OnCancel() override { CloseRequest(); }
};

}

TEST_CASE("A window derived from the transfer window gets its socket events and commands and closes its own way") {
    qvtest::ScratchRegistry registry;
    qvxw::Look look;
    CQuarvSocket* mainSocket = nullptr;
    // The slot takes the address of a local pointer, so it has to be cleared at the end of the
    // test before that variable goes. The pointer itself is null: there is no main connection.
    SetMainSocket(&mainSocket);
    {
        COwnWindow window;
        REQUIRE(window.Create(IDD_TRANSFER, nullptr));
        // Its own connection stays its member, and the slot points at that member.
        CHECK(window.m_pSocket == &window.own);
        CHECK(GetTransferSocket() == &window.own);
        // The macro packs the event into the low word and the error, here 0, into the high word,
        // as the socket notification does.
        CHECK(window.SendMessage(WM_QUARV_SOCKET, 0, WSAMAKESELECTREPLY(FD_READ, 0)) == 7);
        CHECK(window.events == 1);
        window.SendMessage(WM_QUARV_COMMAND, MM_LANGUAGE, MM_REFRESH);
        CHECK(window.commands == 1);
        window.ShowWindow(SW_SHOW);
        frametest::PressSpace(window.m_btnClose.GetSafeHwnd());
        CHECK(window.closes == 1);
        // The key is posted and not sent, because the dialog turns Esc into Cancel in the message
        // loop, which a sent message bypasses. The last argument holds a repeat count of 1 and
        // scan code 1.
        window.m_list.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        qvtest::Pump(100);
        // The count goes up by one for each way of closing while the window lives on, because the
        // override just counts; hence the explicit DestroyWindow below.
        CHECK(window.closes == 2);
        window.DestroyWindow();
    }
    // The slot is emptied with the window that registered it.
    CHECK(GetTransferSocket() == nullptr);
    SetMainSocket(nullptr);
}

TEST_CASE("A closing record starts an idle queue as Start does and adds nothing while the queue runs") {
    TransferStand t;
    REQUIRE(WriteBytes(t.ServerFile(L"slow.bin"), Bytes(300000, 9)));
    REQUIRE(WriteBytes(t.ServerFile(L"next.bin"), "next"));
    t.AddDownload(L"slow.bin", L"/", t.local, false, 300000);
    // The closing record has the file command and the status end but names no file, so it is a
    // signal to the queue and not a row.
    CQuarvParse end;
    end.Reset();
    end.SetCommand("file");
    end.SetString("status", L"end");
    // The pause must be set before the closing record is added, since that record starts the
    // transfer at once.
    t.stand.server.SetFramePause(20);
    // The backup queue's way: its rows, then the closing record, and no one presses Start.
    t.AddRecord(end);
    REQUIRE(WaitRunning(t, 0, 8000));
    CHECK(t.Sent("file.transfer").size() == 1u);
    t.AddDownload(L"next.bin", L"/", t.local, false, 4);
    t.AddRecord(end);
    // Two rows are the two downloads; neither of the closing records took a row.
    CHECK(t.window.GetRowCount() == 2);
    CHECK(t.Sent("file.transfer").size() == 1u);
    t.stand.server.SetFramePause(0);
    // The row added during the run belongs to the same run, so one end covers both files.
    REQUIRE(t.WaitForEnd(1, 30000));
    CHECK(ReadBytes(t.LocalFile(L"next.bin")) == "next");
    // A queue that runs out by itself sends no further file.transfer record, in contrast to
    // closing the window during a transfer, which sends one with the status end.
    CHECK(t.Sent("file.transfer").size() == 1u);
}

TEST_CASE("The main control's end cancels the running row only when it asks with no argument") {
    TransferStand t;
    t.RunSlowDownload(L"slow.bin", 500000, 10, 30, false);
    t.window.SendMessage(WM_QUARV_COMMAND, MM_END, MM_END);
    // A cancel could take effect a little later, so messages are pumped before the row is checked
    // to be still running.
    qvtest::Pump(300);
    CHECK(t.window.GetRowItem(0)->IsRunning());
    t.window.SendMessage(WM_QUARV_COMMAND, MM_END, 0);
    REQUIRE(t.WaitForEnd(1, 30000));
    CQuarvFileTransfer* item = t.window.GetRowItem(0);
    // The result is the same as after the cancel button: the row stays, marked cancelled and not
    // complete, with part of its bytes done.
    CHECK(item->m_nFlags == (ITEM_FILE | ITEM_DOWNLOAD | ITEM_CANCEL));
    CHECK(item->GetDone() < 500000);
}
