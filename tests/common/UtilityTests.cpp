// Path, size, number, date, rights, base64 text, version, page and drawing helpers.
#include "tests/support/TestSupport.h"
#include "common/DrawUtil.h"
#include "common/PathUtil.h"
#include "common/SystemUtil.h"
#include "common/TextUtil.h"
#include "frame/UniqueHandle.h"
#include <ios>
#include <string>

using qvtest::Narrow;

// MakePath skips empty parts and puts one separator between the others: a backslash for type 1, a
// slash for types 2 and 3 here. Separators already inside a part are turned to the same kind, so
// C:\x becomes C:/x under type 2. An asterisk, question mark, quote, angle bracket or bar becomes
// one blank each, which is why q is followed by five blanks. A part that is only a slash is kept,
// hence the two slashes at the start of that row.
TEST_CASE("MakePath joins cleaned parts with the separator of the path type") {
    struct Row { int type; const wchar_t* p1; const wchar_t* p2; const wchar_t* p3; const wchar_t* p4; const char* path; };
    const Row rows[] = {
        {2, L"docs", L"a*b.txt", L"", L"", "docs/a b.txt"},
        {2, L"docs", L"", L"", L"", "docs"},
        {2, L"C:\\x", L"y", L"", L"", "C:/x/y"},
        {1, L"C:/x", L"y/z", L"", L"", "C:\\x\\y\\z"},
        {1, L"C:\\x", L"", L"b", L"c", "C:\\x\\b\\c"},
        {2, L"/", L"q?\"<>|", L"r", L"", "//q     /r"},
        {3, L"a", L"b", L"", L"", "a/b"},
    };
    for (const Row& r : rows) {
        CString path = MakePath(r.type, r.p1, r.p2, r.p3, r.p4);
        CHECK_MESSAGE(Narrow(path) == r.path, "type " << r.type << " parts " << Narrow(r.p1) << " + " << Narrow(r.p2));
    }
    CHECK(Narrow(MakePath(2, L"a", L"b")) == "a/b");
    CHECK(CleanFileName(L"").IsEmpty());
}

// The separator of type 2 is state that outlives the call, and MakePath follows it: once it is a
// backslash, even the slash inside a/b is converted.
TEST_CASE("the server separator changes only through its own type") {
    CHECK(GetPathSeparator(1) == L'\\');
    CHECK(GetPathSeparator(2) == L'/');
    CHECK(GetPathSeparator(7) == L'/');
    SetPathSeparator(L'\\', 2);
    CHECK(GetPathSeparator(2) == L'\\');
    CHECK(Narrow(MakePath(2, L"a/b", L"c")) == "a\\b\\c");
    // Type 5 has no effect on the two known types, so a wrong type number cannot change how paths
    // are built for them.
    SetPathSeparator(L'#', 5);
    CHECK(GetPathSeparator(1) == L'\\');
    CHECK(GetPathSeparator(2) == L'\\');
    // Puts the slash back, because other cases expect type 2 to give a slash whatever order they
    // run in.
    SetPathSeparator(L'/', 2);
}

// With FALSE the text splits at the last backslash and neither half keeps it. Without a backslash
// the whole text is the file name and the folder is empty. With TRUE the same inputs come back
// whole, even b.txt from GetFolderPath.
TEST_CASE("file names and folders split at the last local separator") {
    CHECK(Narrow(GetFileName(L"C:\\a\\b.txt", FALSE)) == "b.txt");
    CHECK(Narrow(GetFileName(L"b.txt", FALSE)) == "b.txt");
    CHECK(Narrow(GetFileName(L"C:\\a\\b.txt", TRUE)) == "C:\\a\\b.txt");
    CHECK(Narrow(GetFolderPath(L"C:\\a\\b.txt", FALSE)) == "C:\\a");
    CHECK(GetFolderPath(L"b.txt", FALSE).IsEmpty());
    CHECK(Narrow(GetFolderPath(L"b.txt", TRUE)) == "b.txt");
}

TEST_CASE("size texts by type with strict unit thresholds") {
    struct Row { LONGLONG value; int type; const char* text; };
    const LONGLONG kTera = 1099511627776LL;
    // Type 31 picks the unit by size, and a value must exceed a threshold to move up: 1024 stays
    // in bytes, 1025 becomes 1.0Kb. Adding 0x10000000 delays each step by one unit, so 1536 stays
    // in bytes and 1048577 is still shown in Kb. Types 1, 2 and 4 fix the unit to B, Kb or Mb. The
    // larger types give a grouped number, plain digits, a duration or a percentage: 3725 is 1
    // hour, 2 minutes and 5 seconds, and hours do not wrap at 24. Type 3 matches no format and
    // gives an empty text.
    const Row rows[] = {
        {1024, 31, "1,024B"},
        {1025, 31, "1.0Kb"},
        {1536, 31, "1.5Kb"},
        {1048576, 31, "1,024.0Kb"},
        {1048577, 31, "1.0Mb"},
        {1073741825, 31, "1.0Gb"},
        {kTera * 3 / 2, 31, "1.5Tb"},
        {-5, 31, "-5B"},
        {-1234, 1, "-1,234B"},
        {1536, 0x1000001F, "1,536B"},
        {1048577, 0x1000001F, "1,024.0Kb"},
        {1073741825, 0x1000001F, "1,024.0Mb"},
        {1234567, 1, "1,234,567B"},
        {1024 * 1024 * 1024, 2, "1,048,576.0Kb"},
        {5242880, 4, "5.0Mb"},
        {1234567, 0x10000, "1,234,567"},
        {99, 0x80000, "99%"},
        {1234567, 0x20000, "1234567"},
        {3725, 0x40000, "01:02:05"},
        {360000, 0x40000, "100:00:00"},
        {5, 3, ""},
    };
    for (const Row& r : rows) CHECK_MESSAGE(Narrow(GetSizeText(r.value, r.type)) == r.text, r.value << " type " << r.type);
}

// Only the digits before the decimal point are grouped, and a minus sign does not count as a
// digit: -123 must not turn into a minus followed by a comma.
TEST_CASE("digit grouping counts from the decimal point or the end") {
    struct Row { const wchar_t* in; const char* out; };
    const Row rows[] = {
        {L"0", "0"}, {L"123", "123"}, {L"1234", "1,234"}, {L"1234567", "1,234,567"}, {L"1024.0", "1,024.0"},
        {L"123456.789", "123,456.789"}, {L"-123", "-123"}, {L"-1234", "-1,234"}, {L"", ""},
    };
    for (const Row& r : rows) CHECK_MESSAGE(Narrow(GroupDigits(r.in)) == r.out, Narrow(r.in));
    // The lowest 64-bit value has no positive counterpart, so formatting by negating first would
    // overflow. It is written as a subtraction because its digits alone do not fit a signed
    // literal.
    CHECK(Narrow(GetNumberText(-9223372036854775807LL - 1)) == "-9,223,372,036,854,775,808");
}

TEST_CASE("date and time texts have the shape of their mode") {
    SYSTEMTIME t;
    GetLocalTime(&t);
    char date[16];
    snprintf(date, sizeof(date), "%d-%02d-%02d", t.wYear, t.wMonth, t.wDay);
    char compact[16];
    snprintf(compact, sizeof(compact), "%d%02d%02d", t.wYear, t.wMonth, t.wDay);
    CHECK(Narrow(GetDateTimeText(1)) == date);
    CHECK(Narrow(GetDateTimeText(3)) == compact);
    // The clock moves on between calls, so the time is checked by its shape, hh:mm:ss, and not by
    // its value.
    std::string time = Narrow(GetDateTimeText(2));
    REQUIRE(time.size() == 8);
    CHECK(time[2] == ':');
    CHECK(time[5] == ':');
    std::string both = Narrow(GetDateTimeText(0));
    // Mode 0 is the date, one separating character and the eight characters of the time, hence 9
    // more than the date.
    CHECK(both.size() == strlen(date) + 9);
    CHECK(both.compare(0, strlen(date), date) == 0);

    // Five places hold four characters and the terminating zero, so the date is cut after its
    // year. The x filling makes places that were not written stand out.
    wchar_t small[5] = {L'x', L'x', L'x', L'x', L'x'};
    GetDateTimeText(1, small, 5);
    CHECK(Narrow(small) == std::string(date, 4));
    // A null buffer must be accepted without a write; getting past this call is the whole check.
    GetDateTimeText(1, nullptr, 5);
}

TEST_CASE("rights texts follow their fixed order with a separator after each") {
    // No language file is loaded: each text comes back as its number.
    CHECK(Narrow(GetRightsText(0x1F)) == "9118, 9119, 9120, 9121, 9122, ");
    // 0x09 sets bits 0 and 3 and gives the first and the last text, so the order of the texts is
    // not the order of the bits. The separator follows the last text too, and bits outside 0x1F
    // add nothing.
    CHECK(Narrow(GetRightsText(0x09)) == "9118, 9122, ");
    CHECK(GetRightsText(0).IsEmpty());
    CHECK(GetRightsText(0x60).IsEmpty());
}

TEST_CASE("base64 texts carry the terminating zero and skip what is not base64") {
    // Three letters and the zero are four bytes, which take two groups of four characters. An
    // empty text still encodes its zero byte.
    CHECK(Narrow(EncodeBase64Text(L"abc")) == "YWJjAA==");
    CHECK(Narrow(EncodeBase64Text(L"")) == "AA==");
    struct Row { const wchar_t* in; const char* out; };
    const Row rows[] = {
        {L"YWJjAA==", "abc"}, {L"YWJj", "abc"}, {L"c2VjcmV0\r\n", "secret"}, {L"YQ==", "a"}, {L"YWI=", "ab"},
        {L"YW Jj", "abc"}, {L"YWJjZA", "abc"}, {L"", ""},
    };
    for (const Row& r : rows) CHECK_MESSAGE(Narrow(DecodeBase64Text(r.in)) == r.out, Narrow(r.in));
    // 4000 characters stand for 3000 bytes, well past the 1024 that a decoded text may reach.
    CString big(L'Q', 4000);
    CHECK(DecodeBase64Text(big).GetLength() <= 1024);
}

TEST_CASE("files exist only when they are there and the test leaves nothing behind") {
    qvtest::ScratchFolder folder;
    std::wstring missing = folder.File(L"missing.txt");
    CHECK(IsExist(missing.c_str()) == 0);
    CHECK(FileExists(missing.c_str()) == 0);
    CHECK(FileExists(L"") == 0);
    // Asking whether a file exists must not create it, so the file system is asked directly after
    // the two queries.
    CHECK(GetFileAttributesW(missing.c_str()) == INVALID_FILE_ATTRIBUTES);
    CHECK(GetFileSize64(missing.c_str()) == 0);

    std::wstring present = folder.File(L"present.bin");
    // The handle is closed before the checks below, so the first ones see a file that nobody holds
    // open.
    HANDLE file = CreateFileW(present.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    REQUIRE(file != INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "12345", 5, &written, nullptr);
    CloseHandle(file);
    CHECK(IsExist(present.c_str()) == 1);
    CHECK(FileExists(present.c_str()) == 1);
    CHECK(GetFileSize64(present.c_str()) == 5);

    // Another program reading the file, or holding it without any sharing, does not hide it.
    for (DWORD share : {static_cast<DWORD>(FILE_SHARE_READ), 0ul}) {
        // Windows refuses share 0 while another handle reads the file, so the second pass also
        // needs the first pass's handle to be closed by then. With share 0 held, a check that
        // tried to open the file for reading would fail and report it missing.
        CKernelHandle reader(CreateFileW(present.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr));
        REQUIRE(reader);
        CHECK_MESSAGE(FileExists(present.c_str()) == 1, "share " << share);
        CHECK_MESSAGE(IsExist(present.c_str()) == 1, "share " << share);
    }
    // A folder is not a file.
    CHECK(FileExists(folder.Path().c_str()) == 0);
}

TEST_CASE("application-data paths create every folder they name") {
    qvtest::ScratchRegistry registry;
    qvtest::ScratchAppData appData;
    std::wstring base = appData.Path() + L"\\lumbrel";
    CHECK(Narrow(GetAppDataPath(L"db.user")) == Narrow((base + L"\\db.user").c_str()));
    CString nested = GetAppDataPath(L"cache", L"kim", L"inbox");
    CHECK(Narrow(nested) == Narrow((base + L"\\cache\\kim\\inbox").c_str()));
    CHECK((GetFileAttributesW(nested) & FILE_ATTRIBUTE_DIRECTORY) != 0);
    // A null third name ends the path after the second, without a trailing backslash.
    CString two = GetAppDataPath(L"cache", L"lee", nullptr);
    CHECK(Narrow(two) == Narrow((base + L"\\cache\\lee").c_str()));
    CHECK((GetFileAttributesW(two) & FILE_ATTRIBUTE_DIRECTORY) != 0);
}

TEST_CASE("program and temporary folders") {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    // Cuts the path before its last backslash: the program folder comes without one at its end,
    // while the temporary folder below comes with one. Code that appends a file name has to allow
    // for this difference.
    folder.resize(folder.rfind(L'\\'));
    CHECK(Narrow(GetProgramFolder()) == Narrow(folder.c_str()));
    CString temp = GetTempFolder();
    // Stops here on an empty text, since the next line would otherwise index position -1.
    REQUIRE(!temp.IsEmpty());
    CHECK(temp[temp.GetLength() - 1] == L'\\');
}

TEST_CASE("system error texts and module version texts") {
    CHECK(!GetErrorText(ERROR_FILE_NOT_FOUND).IsEmpty());
    // A code the system has no message for gives an empty text, so callers can tell it from a
    // known error.
    CHECK(GetErrorText(0x2BADF00D).IsEmpty());
    CHECK(GetOSMajorVersion() >= 5);
    // The test program carries no version resource; the system's libraries do.
    CHECK(GetVersionText(L"FileVersion").IsEmpty());
    CString version = GetVersionText(L"FileVersion", GetModuleHandleW(L"kernel32.dll"));
    CHECK(!version.IsEmpty());
    // The version text comes back without commas or blanks, so it can be used as a single word.
    CHECK(version.Find(L',') < 0);
    CHECK(version.Find(L' ') < 0);
    CHECK(GetVersionText(L"NoSuchValue", GetModuleHandleW(L"kernel32.dll")).IsEmpty());
}

TEST_CASE("a program run through the shell is waited for") {
    qvtest::ScratchFolder folder;
    std::wstring marker = folder.File(L"ran.txt");
    // The quotes keep a folder name with blanks together as one redirection target.
    std::wstring args = L"/c echo done> \"" + marker + L"\"";
    CHECK(RunAndWait(nullptr, L"open", L"cmd.exe", args.c_str(), folder.Path().c_str()) == 1);
    // The marker is looked for right after the return, so this holds reliably only if RunAndWait
    // stays until the command has ended.
    CHECK(GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES);
    // A program that cannot be started gives 1 as well, so the result does not tell whether
    // anything ran; the marker file above does.
    CHECK(RunAndWait(nullptr, L"open", L"no-such-program-here.exe", nullptr, nullptr) == 1);
}

TEST_CASE("a page opened in a parent is an HTML view of id 1 filling it") {
    CWnd parent;
    REQUIRE(parent.CreateEx(0, nullptr, L"page parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    CHtmlView* view = OpenURL(&parent, L"http://127.0.0.1/ad?user=demo", L"_top");
    REQUIRE(view != nullptr);
    // GetDlgItem returns the object MFC has on record for the window, so comparing pointers proves
    // that the view itself carries id 1.
    CHECK(parent.GetDlgItem(1) == view);
    CHECK((view->GetStyle() & (WS_CHILD | WS_VISIBLE)) == (WS_CHILD | WS_VISIBLE));
    CRect client, rect;
    parent.GetClientRect(&client);
    view->GetWindowRect(&rect);
    // GetWindowRect gives screen coordinates, which must be mapped to the parent before they can
    // be compared with its client area.
    parent.ScreenToClient(&rect);
    CHECK(rect == client);
    CHECK(Narrow(view->GetLocationURL()) == "http://127.0.0.1/ad?user=demo");

    // The parent's window owns the view: destroying it frees the object.
    HWND h = view->m_hWnd;
    parent.DestroyWindow();
    CHECK(CWnd::FromHandlePermanent(h) == nullptr);
}

// The parent stands at 100,50 on the screen, so unmapped coordinates would show up as 110 and 70.
// The right and bottom edges are position plus size: 10 + 30 = 40 and 20 + 40 = 60.
TEST_CASE("a child's rectangle in its parent's client coordinates") {
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 100, 50, 300, 200, nullptr, nullptr,
                                  nullptr, nullptr);
    REQUIRE(parent != nullptr);
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, parent, nullptr, nullptr,
                                 nullptr);
    REQUIRE(child != nullptr);
    RECT r{};
    GetChildRect(parent, child, &r);
    CHECK(r.left == 10);
    CHECK(r.top == 20);
    CHECK(r.right == 40);
    CHECK(r.bottom == 60);
    // Destroying the parent destroys the child with it.
    DestroyWindow(parent);
}

TEST_CASE("the gradient has 255 bands blended over 198 steps with its contrast strip") {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = -255;  // top-down: row i is band i
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    REQUIRE(bitmap != nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    CDC dc;
    dc.Attach(memory);
    // GDI may batch its drawing, so it is flushed before the bits are read directly. Rows are four
    // 32-bit pixels wide without padding, and the second pixel of the row is taken. The bitmap
    // keeps red in bits 16 to 23 while a COLORREF keeps it in the lowest byte, hence the
    // reordering.
    auto pixel = [&](int row) -> COLORREF {
        GdiFlush();
        DWORD v = static_cast<DWORD*>(bits)[row * 4 + 1];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    };
    // Blue is the highest byte of a COLORREF, so 10 against 210 in blue decides which colour is
    // the smaller number.
    const COLORREF low = RGB(0, 0, 10), high = RGB(198, 99, 210);  // low < high as numbers

    DrawGradient(&dc, CRect(0, 0, 4, 255), low, high, TRUE);
    struct Row { int row; COLORREF color; };
    // Band i adds i/198 of the difference, cut to a whole number: at 99 green is 99 * 99 / 198 =
    // 49 and blue is 10 + 200 * 99 / 198 = 110. From 198 on the end colour stays, except for the
    // last band, which returns to the start colour.
    const Row rising[] = {{0, low}, {1, RGB(1, 0, 11)}, {99, RGB(99, 49, 110)}, {198, high}, {199, high},
                          {253, high}, {254, low}};
    for (const Row& r : rising) CHECK_MESSAGE(pixel(r.row) == r.color, "row " << r.row << " " << std::hex << pixel(r.row));

    GRADIENTINFO falling{CRect(0, 0, 4, 255), high, low, TRUE};
    DrawGradient(&dc, falling);
    // With the larger colour first, the flat part lies at the start and band 65 is step 1. Band
    // 254 is step 190: red 198 - 190 = 8, green 99 - 95 = 4, and blue 210 - 191 = 19, the
    // difference being cut before it is subtracted.
    const Row swapped[] = {{0, high}, {63, high}, {64, high}, {65, RGB(197, 99, 209)}, {254, RGB(8, 4, 19)}};
    for (const Row& r : swapped) CHECK_MESSAGE(pixel(r.row) == r.color, "row " << r.row << " " << std::hex << pixel(r.row));

    // Detaching keeps the CDC destructor from deleting the same device context again. The old
    // bitmap goes back in first because a bitmap cannot be deleted while it is selected.
    dc.Detach();
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

TEST_CASE("a command line splits by the shell rules with the program first and the dialog class takes a program name") {
    // Quotes hold blanks together and are removed, and the two blanks after -t=4 count as one
    // separator.
    std::vector<CString> arguments = SplitCommandLine(L"\"C:\\Program Files\\q\\qvupdate.exe\" -t=4  \"-m=te st\" x");
    REQUIRE(arguments.size() == 4);
    CHECK(Narrow(arguments[0]) == "C:\\Program Files\\q\\qvupdate.exe");
    CHECK(Narrow(arguments[1]) == "-t=4");
    CHECK(Narrow(arguments[2]) == "-m=te st");
    CHECK(Narrow(arguments[3]) == "x");
    CHECK(SplitCommandLine(nullptr).empty());

    // The dialog class again under a name of the program's: its windows are dialogs.
    HINSTANCE instance = GetModuleHandleW(nullptr);
    CHECK(RegisterDialogClass(instance, L"QvTestDialogClass"));
    // Windows refuses to register a class name twice in one module, so RegisterDialogClass has to
    // count an existing class as success.
    CHECK(RegisterDialogClass(instance, L"QvTestDialogClass"));
    WNDCLASSW registered{};
    CHECK(GetClassInfoW(instance, L"QvTestDialogClass", &registered));
    // The dialog manager keeps its own data in these extra window bytes, so a dialog class needs
    // at least DLGWINDOWEXTRA of them.
    CHECK(registered.cbWndExtra >= DLGWINDOWEXTRA);
    UnregisterClassW(L"QvTestDialogClass", instance);
}
