// The control host over the stand-in control library: the exports in their order, a missing
// library or export, the layouts by the work area, the state question, the commands and the close.
#include "tests/fakecontrol/FakeReport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PackageFiles.h"
#include "programs/shared/ControlHost.h"
#include "common/CommandCodes.h"
#include "common/InstallJournal.h"
#include "common/QuarvSettings.h"
#include <cstdio>
#include <memory>
#include <string>

using qvtest::Narrow;

namespace {

const DWORD kFrameStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// The two style bits the explorer layout puts on a desktop host and the login and sign-up layouts
// take off. The tests compare the pair as a whole.
const DWORD kResizable = WS_THICKFRAME | WS_MAXIMIZEBOX;

// A top-level window framed as lumbrel's main dialog is, as the host's parent.
class CHostWindow : public CWnd {
public:
    // Created without WS_VISIBLE, so the window never shows unless the host shows it. A failed
    // creation ends the test here instead of in a later call.
    explicit CHostWindow(DWORD style) { REQUIRE(CreateEx(0, nullptr, L"host", style, 100, 100, 500, 400, nullptr, nullptr)); }
    // The handle is already null when the host's Close or the stand has destroyed the window.
    ~CHostWindow() override {
        if (m_hWnd) DestroyWindow();
    }
};

// The host with the stand-in library, a work area of its own and, when given, another folder.
class CTestHost : public CControlHost {
public:
    // The name is set before any LoadAll, since that is the call that loads the library.
    CTestHost(CWnd* host, int type, const wchar_t* library) : CControlHost(host, type) { REQUIRE(SetLibraryName(library)); }
    // A fixed area makes the expected rectangles independent of the screen the tests run on. The
    // login view, 330 by 400, is centred in it: (1280 - 330) / 2 = 475 and (1000 - 400) / 2 = 300.
    CRect workArea{0, 0, 1280, 1000};
    // Empty means the base class's own folder. A test that sets it must do so before LoadAll.
    std::wstring folder;

protected:
    CRect GetWorkArea() const override { return workArea; }
    CString GetLibraryFolder() const override {
        return folder.empty() ? CControlHost::GetLibraryFolder() : CString(folder.c_str());
    }
};

// Settings, log and report of the test's own, the host window, and the host over it; the window
// goes before the host frees the library.
struct Stand : qvtest::FakeControlStand {
    // Declared before the host, which is given its address in the constructor.
    CHostWindow window;
    std::unique_ptr<CTestHost> host;

    explicit Stand(int type = 1, const wchar_t* library = L"qvfakecontrol.dll", DWORD style = kFrameStyle)
        : window(style), host(new CTestHost(&window, type, library)) {}
    // Without this body the members would go in reverse order, the host and its library first. The
    // child windows would then be destroyed while the code of their window procedures was already
    // unloaded.
    ~Stand() {
        if (window.m_hWnd) window.DestroyWindow();
        host.reset();
    }
    // An answer of 1 does not mean that every export was found: the library with one export
    // missing gives 1 too. Tests that care ask IsComplete.
    CTestHost& Load() {
        REQUIRE(host->LoadAll() == 1);
        return *host;
    }
    CRect WindowRect() const {
        CRect rect;
        window.GetWindowRect(&rect);
        return rect;
    }
    // The distance from the window's corner to the client area's, as the frame stands now.
    CPoint Frame() const {
        // With the window at 100,100 and its client area starting at 108,131 on the screen, the
        // result is 8,31. It depends on the style, so it has to be taken again after a layout has
        // changed the frame.
        CRect rect = WindowRect();
        CPoint client(0, 0);
        window.ClientToScreen(&client);
        return CPoint(client.x - rect.left, client.y - rect.top);
    }
};

// Rectangles are compared as text so that a failed check prints its numbers, and the same text
// builds the expected report lines. Four LONGs of up to 11 characters, three commas and the final
// null take 48 of the 64 characters.
std::string Text(const RECT& r) {
    char text[64];
    snprintf(text, sizeof(text), "%ld,%ld,%ld,%ld", r.left, r.top, r.right, r.bottom);
    return text;
}

// Asks the style bit, not IsWindowVisible: that would also need the parent to be visible, and the
// host window is created hidden. A null window counts as not visible.
bool Visible(CWnd* wnd) { return wnd && (wnd->GetStyle() & WS_VISIBLE) != 0; }

// The view's place in its parent's client area.
CRect ChildRect(CWnd* child) {
    CRect rect;
    child->GetWindowRect(&rect);
    // Converts both corners of the rectangle, so the size is kept. The child must exist and have a
    // parent.
    child->GetParent()->ScreenToClient(&rect);
    return rect;
}

// Written through a settings object of its own. The layout tests call it between two ShowView
// calls, so the host has to read the value again for each layout.
void SetText(LPCWSTR name, LPCWSTR text) {
    CQuarvSettings settings;
    REQUIRE(settings.SetRegistry(L"", name, text) == 1);
}

}

TEST_CASE("the host loads its library by full path from its own folder and calls the exports in their order") {
    Stand stand(5);
    // The folder setting names a folder with another library of that name: not the one loaded.
    qvtest::ScratchFolder other;
    // The partial library under the full one's name: had the host taken it, IsComplete would fail
    // as well as the path.
    std::wstring planted = other.File(L"qvfakecontrol.dll");
    REQUIRE(CopyFileW((qvtest::BinFolder() + L"\\qvfakecontrol_partial.dll").c_str(), planted.c_str(), FALSE));
    CQuarvSettings::WriteProgramFolder(CString(other.Path().c_str()));

    CRect client;
    // Read before the load, because the views' expected rectangle is computed from the client area
    // as it was when they were created.
    stand.window.GetClientRect(&client);
    CTestHost& host = *stand.host;
    REQUIRE(host.LoadAll(L"demo", L"kim", L"kim1234") == 1);
    CHECK(host.IsComplete());
    std::wstring library = qvtest::BinFolder() + L"\\qvfakecontrol.dll";
    CHECK(Narrow(host.GetLibraryPath()) == Narrow(library.c_str()));
    // Compares the host's handle with the module loaded under that exact path. The next check
    // shows that the copy in the other folder was not loaded beside it.
    CHECK(host.m_hModule == GetModuleHandleW(library.c_str()));
    CHECK(GetModuleHandleW(planted.c_str()) == nullptr);

    // From 2,2 to 11 and 15 past the client area's far corner: a client area of 480 by 360 gives
    // 2,2,491,375.
    CRect viewRect(2, 2, client.right + 11, client.bottom + 15);
    // The three views are created with the same arguments, so one text serves all of them. The
    // style is WS_CHILD alone; the visible bit found further down is not in what the creation was
    // given.
    std::string view = " class=(null) title=(null) style=0x40000000 id=1 rect=" + Text(viewRect) + " parent=host context=class";
    // One string fixes the whole order: the main export with its login data first, each Init
    // before the creation that belongs to it, and the six SetConfig calls after all windows exist.
    CHECK(stand.report.Text() == "GetLumbrel2 type=5 domain=demo user=kim password=kim1234 | InitDisk | create Explorer" + view +
                                     " | InitLogin | create Login" + view + " | InitInsert | create Sign-up" + view +
                                     " | SetConfig 1 main | SetConfig 2 disk | SetConfig 3 insert | SetConfig 4 login"
                                     " | SetConfig 5 null | SetConfig 6 host");
    // The main control a hidden child with id 12, the views shown children with id 1.
    REQUIRE(host.GetMain());
    CHECK(::GetParent(host.GetMain()->m_hWnd) == stand.window.m_hWnd);
    CHECK(host.GetMain()->GetDlgCtrlID() == 12);
    CHECK_FALSE(Visible(host.GetMain()));
    for (CWnd* view : {host.GetDiskView(), host.GetLoginView(), host.GetInsertView()}) {
        REQUIRE(view);
        CHECK(::GetParent(view->m_hWnd) == stand.window.m_hWnd);
        CHECK(view->GetDlgCtrlID() == 1);
        CHECK(Visible(view));
        CHECK(ChildRect(view) == viewRect);
    }
    CHECK(host.m_nState == 0);
}

TEST_CASE("the host without login data passes three nulls") {
    Stand stand(1);
    REQUIRE(stand.host->LoadAll() == 1);
    // The report writes a null pointer as (null), which sets it apart from an empty string. An
    // empty report makes at(0) throw and so fails the test.
    CHECK(stand.report.Lines().at(0) == "GetLumbrel2 type=1 domain=(null) user=(null) password=(null)");
}

TEST_CASE("without its library the host creates nothing, answers state 0 and leaves its window") {
    Stand stand(1, L"qvmissing.dll");
    CTestHost& host = *stand.host;
    CHECK(host.LoadAll(L"demo", L"kim", L"kim1234") == 0);
    CHECK_FALSE(host.IsComplete());
    // The same code as the 126 in the log line below.
    CHECK(host.GetLoadError() == ERROR_MOD_NOT_FOUND);
    CHECK(Narrow(host.GetLibraryPath()) == Narrow((qvtest::BinFolder() + L"\\qvmissing.dll").c_str()));
    CHECK(stand.log.Count("[E] " + Narrow(host.GetLibraryPath()) + " cannot be loaded, Error : 126") == 1);
    CHECK(host.GetMain() == nullptr);
    CHECK(host.GetDiskView() == nullptr);
    // Every step skips what is not there.
    CHECK(host.GetState() == 0);
    // Known layouts answer 1 even with no view to show. The 0 of the explorer test belongs to a
    // layout number that does not exist.
    CHECK(host.ShowView(HOST_LAYOUT_EXPLORER) == 1);
    CHECK(host.ShowView(HOST_LAYOUT_LOGIN) == 1);
    host.ResizeView(0, 0, 10, 10);
    CHECK(host.PostCommand(HOST_TARGET_MAIN, MM_ABOUT, 0) == 0);
    host.OnOpen();
    host.OnLogin();
    host.ShowAbout();
    host.ShowTransfer();
    // 1 means that there was no main control to send the end to. The window then stays, although a
    // type 1 host with a main control is destroyed by Close.
    CHECK(host.Close() == 1);
    CHECK(stand.window.IsWindow());
    CHECK(stand.report.Lines().empty());
}

TEST_CASE("a missing export leaves only its window out, and names itself") {
    Stand stand(1, L"qvfakecontrol_partial.dll");
    CTestHost& host = *stand.host;
    // The missing export does not fail the load: the answer is still 1, and IsComplete, the
    // export's name and the error tell what is absent.
    CHECK(host.LoadAll() == 1);
    CHECK_FALSE(host.IsComplete());
    CHECK(Narrow(host.GetMissingExport()) == "InitLogin");
    CHECK(host.GetLoadError() == ERROR_PROC_NOT_FOUND);
    CHECK(host.GetLoginView() == nullptr);
    CHECK(host.GetMain() != nullptr);
    CHECK(host.GetDiskView() != nullptr);
    CHECK(host.GetInsertView() != nullptr);
    // The fourth SetConfig call is made all the same, with null in place of the login view, so the
    // other entries keep their numbers.
    CHECK(stand.report.Count("SetConfig 4 null") == 1);
    CHECK(stand.log.Count("has no export InitLogin, Error : 127.") == 1);
    // With no login view the layout still changes and still hides the explorer.
    CHECK(host.ShowView(HOST_LAYOUT_LOGIN) == 1);
    CHECK_FALSE(Visible(host.GetDiskView()));
}

TEST_CASE("the explorer layout by the work area and the saved main position") {
    Stand stand(1);
    CTestHost& host = stand.Load();
    CWnd* disk = host.GetDiskView();
    // The size the view was created with, taken before a layout has touched it. Each row checks
    // that ShowView moves the view without resizing it.
    CRect created = ChildRect(disk);
    struct Row {
        const char* name;
        const wchar_t* saved;  // null: no value
        CRect expected;
    };
    // The order matters, since a saved value stays for the rows after it: the row with no value
    // has to come first. The default is 850 by 700, centred across the work area: (1280 - 850) / 2
    // = 215. A saved position with 0 as its right edge is dropped whole, its left and top
    // included.
    const Row rows[] = {
        {"nothing saved", nullptr, CRect(215, 125, 1065, 825)},
        {"saved as zeros", L"0,0,0,0", CRect(215, 125, 1065, 825)},
        {"saved empty", L"", CRect(215, 125, 1065, 825)},
        {"saved without its right edge", L"10,20,0,720", CRect(215, 125, 1065, 825)},
        {"saved", L"10,20,900,720", CRect(10, 20, 900, 720)},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        if (row.saved) SetText(L"position.MainWindow", row.saved);
        // Takes the resizable frame off first, so the style check below shows that the layout
        // itself puts it back. SWP_FRAMECHANGED makes the window recompute its frame.
        stand.window.ModifyStyle(kResizable, 0, SWP_FRAMECHANGED);
        CHECK(host.ShowView(HOST_LAYOUT_EXPLORER) == 1);
        CHECK(Text(stand.WindowRect()) == Text(row.expected));
        CHECK((stand.window.GetStyle() & kResizable) == kResizable);
        CHECK(host.m_nLayout == HOST_LAYOUT_EXPLORER);
        CHECK(Visible(disk));
        CHECK_FALSE(Visible(host.GetLoginView()));
        CHECK_FALSE(Visible(host.GetInsertView()));
        // At the client area's corner, its size kept.
        CRect place = ChildRect(disk);
        CHECK(place.TopLeft() == CPoint(0, 0));
        CHECK(place.Size() == created.Size());
        // GW_CHILD gives the child at the top of the Z order, so the explorer must lie above its
        // hidden siblings.
        CHECK(::GetWindow(stand.window.m_hWnd, GW_CHILD) == disk->m_hWnd);
    }
    // Sizes reach the explorer while it is the layout shown.
    host.ResizeView(5, 6, 305, 206);
    CHECK(ChildRect(disk) == CRect(5, 6, 305, 206));
    // Layout 5 is no layout: nothing changes but the memory of it, and sizes stop.
    CRect before = stand.WindowRect();
    // The unknown number is stored in m_nLayout before it is refused. As ResizeView goes by that
    // field, the explorer keeps 5,6,305,206 in the last check although it is still visible.
    CHECK(host.ShowView(5) == 0);
    CHECK(host.m_nLayout == 5);
    CHECK(stand.WindowRect() == before);
    CHECK(Visible(disk));
    host.ResizeView(0, 0, 100, 100);
    CHECK(ChildRect(disk) == CRect(5, 6, 305, 206));
}

TEST_CASE("the login and sign-up layouts by the work area and the saved login position") {
    Stand stand(1);
    CTestHost& host = stand.Load();
    // From the explorer layout's frame, which the login layout measures before it removes it.
    REQUIRE(host.ShowView(HOST_LAYOUT_EXPLORER) == 1);
    // Taken while the thick frame is on. The login layout adds this offset to the view's 330 by
    // 400, so with a frame of 8,31 the window would be 475,300,813,731.
    CPoint frame = stand.Frame();
    CHECK(host.ShowView(HOST_LAYOUT_LOGIN) == 1);
    CHECK(Text(stand.WindowRect()) == Text(CRect(475, 300, 475 + 330 + frame.x, 300 + 400 + frame.y)));
    CHECK((stand.window.GetStyle() & kResizable) == 0);
    CHECK(Visible(host.GetLoginView()));
    CHECK_FALSE(Visible(host.GetDiskView()));
    CHECK_FALSE(Visible(host.GetInsertView()));
    CHECK(ChildRect(host.GetLoginView()).TopLeft() == CPoint(0, 0));

    // A saved position moves only the corner; one without its right or bottom edge is ignored.
    frame = stand.Frame();
    // The right edge of 0 makes the host ignore the value, so the window stays centred. Its size
    // follows the thinner frame, measured again just above.
    SetText(L"position.LoginWindow", L"50,60,0,80");
    CHECK(host.ShowView(HOST_LAYOUT_LOGIN) == 1);
    CHECK(Text(stand.WindowRect()) == Text(CRect(475, 300, 475 + 330 + frame.x, 300 + 400 + frame.y)));
    // The saved rectangle is 20 by 20, but just its corner 50,60 is used; the size still comes
    // from the view and the frame.
    SetText(L"position.LoginWindow", L"50,60,70,80");
    CHECK(host.ShowView(HOST_LAYOUT_LOGIN) == 1);
    CHECK(Text(stand.WindowRect()) == Text(CRect(50, 60, 50 + 330 + frame.x, 60 + 400 + frame.y)));

    // Back to the resizable frame, so the style check after the sign-up layout has something to
    // prove.
    REQUIRE(host.ShowView(HOST_LAYOUT_EXPLORER) == 1);
    CHECK(host.ShowView(HOST_LAYOUT_INSERT) == 1);
    // A fixed 439 by 372 with no frame added: (1280 - 439) / 2 = 420, rounded down, and (1000 -
    // 372) / 2 = 314. The login position saved above is still stored and does not move this
    // layout.
    CHECK(Text(stand.WindowRect()) == Text(CRect(420, 314, 859, 686)));
    CHECK((stand.window.GetStyle() & kResizable) == 0);
    CHECK(Visible(host.GetInsertView()));
    CHECK_FALSE(Visible(host.GetDiskView()));
    CHECK_FALSE(Visible(host.GetLoginView()));
    CHECK(host.m_nLayout == HOST_LAYOUT_INSERT);
}

TEST_CASE("embedded, the explorer layout keeps the host's size and frame") {
    Stand stand(4, L"qvfakecontrol.dll", WS_POPUP | WS_CAPTION);
    CTestHost& host = stand.Load();
    CRect client;
    // Read before the layout, as the window's expected rectangle: it starts at 0,0 and has the
    // client area's width and height. The work area has no part in it.
    stand.window.GetClientRect(&client);
    CHECK(host.ShowView(HOST_LAYOUT_EXPLORER) == 1);
    CHECK(Text(stand.WindowRect()) == Text(client));
    // The host started without the two bits, and in this type the explorer layout does not add
    // them.
    CHECK((stand.window.GetStyle() & kResizable) == 0);
    CHECK(Visible(host.GetDiskView()));
}

TEST_CASE("the state is asked of the main control and the tray commands follow it") {
    Stand stand(1);
    CTestHost& host = stand.Load();
    CWnd* main = host.GetMain();
    REQUIRE(main);
    auto setState = [&](int state) {
        main->SendMessage(WM_FAKE_SET_STATE, static_cast<WPARAM>(state));
        stand.report.Clear();
    };
    CHECK(host.GetState() == 0);
    // The state comes from a command to the main control, not from a stored value, as long as that
    // control exists.
    CHECK(stand.report.Count("main command 2050 0") == 1);

    struct Row {
        int state;
        int openLayout;  // what Open shows
        bool logsOut;    // what Login does
    };
    // What decides in these rows is whether 0x2, 0x20 or 0x40 is in the state. 0x3 contains 0x2
    // and goes with the first group; 0x1, 0x4 and 0 contain none of them.
    const Row rows[] = {{0x3, 2, true}, {0x2, 2, true}, {0x20, 2, true}, {0x40, 2, true}, {0x1, 4, false}, {0x4, 4, false}, {0, 4, false}};
    for (const Row& row : rows) {
        INFO("state " << row.state);
        setState(row.state);
        CHECK(host.GetState() == row.state);
        host.OnOpen();
        CHECK(host.m_nLayout == row.openLayout);
        // Sets a known layout before Login, so the layout afterwards tells the two outcomes apart:
        // unchanged when Login sends the command, the login layout when it does not.
        host.ShowView(HOST_LAYOUT_EXPLORER);
        host.OnLogin();
        // The command is posted and reaches the control only when messages are handled.
        qvtest::Pump(50);
        CHECK(stand.report.Count("main command 2056 2043") == (row.logsOut ? 1 : 0));
        CHECK(host.m_nLayout == (row.logsOut ? HOST_LAYOUT_EXPLORER : HOST_LAYOUT_LOGIN));
    }

    stand.report.Clear();
    host.ShowAbout();
    host.ShowTransfer();
    CHECK(host.PostCommand(HOST_TARGET_LOGIN, MM_PEER_EXEC, 0) == 0);
    CHECK(host.PostCommand(HOST_TARGET_DISK, MM_REFRESH, 15) == 0);
    // Target 3 is answered with 0 like the others, but its command is absent from the report
    // below.
    CHECK(host.PostCommand(3, MM_REFRESH, 1) == 0);
    // Posted: nothing has arrived before the messages are handled.
    CHECK(stand.report.Lines().empty());
    qvtest::Pump(50);
    // The commands arrive in the order they were posted, over three different windows of the same
    // thread.
    CHECK(stand.report.Text() == "main command 2042 0 | main command 2087 7 | Login command 2125 0 | Explorer command 2099 15");

    // With the main control gone the last answer stays.
    setState(0x2);
    // This question has to come before the window is destroyed, since it is what leaves 0x2 as the
    // last answer.
    CHECK(host.GetState() == 0x2);
    main->DestroyWindow();
    CHECK(host.GetMain() == nullptr);
    CHECK(host.GetState() == 0x2);
    // 1, as without a library: there is no main control left to send the end to.
    CHECK(host.Close() == 1);
}

TEST_CASE("closing logs, shows the login layout in type 1, sends the end and destroys a desktop host") {
    struct Row {
        int type;
        bool destroyed;
        int layout;  // the layout after the close
    };
    // Types 1 and 5 lose their window, types 4 and 16 keep it. Type 1 is the one that moves to the
    // login layout first.
    const Row rows[] = {{1, true, HOST_LAYOUT_LOGIN}, {5, true, HOST_LAYOUT_EXPLORER}, {4, false, HOST_LAYOUT_EXPLORER},
                        {16, false, HOST_LAYOUT_EXPLORER}};
    for (const Row& row : rows) {
        INFO("type " << row.type);
        // Made new for each row, because a close can destroy the window and the controls in it.
        Stand stand(row.type);
        CTestHost& host = stand.Load();
        host.ShowView(HOST_LAYOUT_EXPLORER);
        stand.report.Clear();
        // Kept as a plain handle, since the window object forgets its own when the window is
        // destroyed.
        HWND window = stand.window.m_hWnd;
        CHECK(host.Close() == 0);
        // Sent: the main control had the end before the call returned, and before its window went.
        CHECK(stand.report.Text() == "main command 2040 0");
        CHECK(::IsWindow(window) == (row.destroyed ? FALSE : TRUE));
        // The host object outlives its window, so its layout can still be read.
        CHECK(host.m_nLayout == row.layout);
        CHECK(stand.log.Count("[m] Lumbrel Control close [" + std::to_string(row.type) + "].") == 1);
        // Afterwards nothing reaches a window that is gone.
        CHECK(host.GetState() == 0);
        host.ResizeView(0, 0, 10, 10);
        host.PostCommand(HOST_TARGET_DISK, MM_REFRESH, 1);
    }
}

namespace {

// Told how many files have been swapped: 0 < 1 lets the install go on, 1 < 1 stops it. That leaves
// the first file replaced and the second one not.
bool StopAfterFirst(int swapped, void*) { return swapped < 1; }

}

TEST_CASE("what an interrupted install left is undone before the library loads, unless a setup runs") {
    for (bool setupRuns : {false, true}) {
        INFO("setup runs " << setupRuns);
        // The stand (and the library it loads from the folder) goes first.
        qvtest::ScratchFolder install, temp;
        // The running setup is recognised by a marker in the temporary folder. The override keeps
        // a marker in the machine's real folder from deciding the result.
        qvtest::TempFolderOverride tempOverride(temp.Path());
        Stand stand(1);
        // The host is going to load from the install folder, so a full library has to be there.
        REQUIRE(CopyFileW((qvtest::BinFolder() + L"\\qvfakecontrol.dll").c_str(), install.File(L"qvfakecontrol.dll").c_str(),
                          FALSE));
        REQUIRE(qvtest::WriteBytes(install.File(L"readme.txt"), {'o', 'l', 'd'}));
        const char fresh[] = "new";
        // readme.txt is added first and is therefore the file already swapped when the hook stops
        // the install. The size 3 leaves out the text's final null.
        CInstallJournal journal(install.Path());
        journal.AddData(L"readme.txt", fresh, 3);
        journal.AddData(L"more.txt", fresh, 3);
        journal.SetStepHook(&StopAfterFirst, nullptr);
        REQUIRE(journal.Install() == INSTALL_E_ABANDONED);
        // Confirms the half-done state that LoadAll is to find; otherwise the undo below could
        // pass with nothing to undo.
        REQUIRE((qvtest::ReadFileBytes(install.File(L"readme.txt")) == std::vector<BYTE>{'n', 'e', 'w'}));
        // Written after the interrupted install and before the load, which is when the host looks
        // for it.
        if (setupRuns) REQUIRE(qvtest::WriteBytes(temp.File(L"lumbrel.ca_"), {}));

        stand.host->folder = install.Path();
        REQUIRE(stand.host->LoadAll() == 1);
        CHECK(Narrow(stand.host->GetLibraryPath()) == Narrow(install.File(L"qvfakecontrol.dll").c_str()));
        std::vector<BYTE> readme = qvtest::ReadFileBytes(install.File(L"readme.txt"));
        // The journal's presence tells whether the interrupted install is still open: undoing it
        // removes the file, a running setup keeps it.
        bool journalLeft = GetFileAttributesW(install.File(kInstallJournalName).c_str()) != INVALID_FILE_ATTRIBUTES;
        if (setupRuns) {
            // With a setup running the half-done files are left alone, and the library still
            // loads.
            CHECK((readme == std::vector<BYTE>{'n', 'e', 'w'}));
            CHECK(journalLeft);
            CHECK(stand.log.Count("[M] An install is running") == 1);
        } else {
            CHECK((readme == std::vector<BYTE>{'o', 'l', 'd'}));
            CHECK_FALSE(journalLeft);
            // The log counts the two files the install was to bring, although one had been
            // swapped.
            CHECK(stand.log.Count("[M] Left install in " + Narrow(install.Path().c_str()) +
                                  ": an unfinished install of 2 files was undone (1).") == 1);
        }
    }
}
