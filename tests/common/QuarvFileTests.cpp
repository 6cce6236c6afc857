// Transfer items: flag words from replies, state changes, local paths and overlapped file I/O
// from resume offsets.
#include "tests/support/TestSupport.h"
#include "common/QuarvFile.h"
#include "common/QuarvParse.h"
#include "common/SafePath.h"
#include <algorithm>
#include <ios>
#include <string>
#include <vector>

using qvtest::Narrow;

namespace {

// Declared first in each case that touches the disk, so it outlives the items. The items get
// folder, or a path below it, as their local side.
struct FileFixture {
    qvtest::ScratchRegistry registry;
    qvtest::ScratchAppData appData;  // keeps the item's log lines out of the real profile
    qvtest::ScratchFolder folder;
};

// The bytes depend only on size and seed, so a failing case repeats exactly. They are bits 16 to
// 23 of a linear congruential generator, whose lowest bits repeat too soon to show a misplaced
// block.
std::string Pattern(size_t size, unsigned seed) {
    std::string data(size, '\0');
    unsigned v = seed;
    for (size_t i = 0; i < size; ++i) {
        v = v * 1103515245u + 12345u;
        data[i] = static_cast<char>(v >> 16);
    }
    return data;
}

void PutFile(const std::wstring& path, const std::string& data) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    REQUIRE_MESSAGE(file != INVALID_HANDLE_VALUE, "cannot make " << Narrow(path.c_str()) << " error " << GetLastError());
    DWORD n = 0;
    BOOL ok = data.empty() || WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &n, nullptr);
    // The handle is closed before the check, because a failed REQUIRE leaves the function at once
    // and would keep the file locked.
    CloseHandle(file);
    REQUIRE(ok);
}

std::string GetFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string data;
    std::vector<char> buffer(1 << 16);
    DWORD n = 0;
    while (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr) && n > 0)
        data.append(buffer.data(), n);
    CloseHandle(file);
    return data;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A file download: the server folder in path, the local folder in target.
void MakeDownload(CQuarvFile& item, const std::wstring& folder, const wchar_t* name) {
    // The words server and none with type F give the flags of a file download, and for those
    // GetLocalPath joins target and name.
    item.Init(3, L"/docs", name, L"F", L"server", L"none", 0, folder.c_str(), L"", L"", 0, 0, 0);
}

// A file upload: the local folder in path, the server folder in target.
void MakeUpload(CQuarvFile& item, const std::wstring& folder, const wchar_t* name) {
    // With client the two folders change sides: GetLocalPath is then made of path and name.
    item.Init(3, folder.c_str(), name, L"F", L"client", L"none", 0, L"/docs", L"", L"", 0, 0, 0);
}

// Lets a test put another handle of the same file under an open item, as if the file had been
// opened with other rights.
class SwappedFile : public CQuarvFile {
public:
    // Handles put in here are opened with FILE_FLAG_OVERLAPPED, because the item does overlapped
    // I/O. The item holds the handle from then on; the cases do not close it themselves.
    void PutHandle(HANDLE file) { m_hFile.Reset(file); }
};

}  // namespace

TEST_CASE("the flag word follows the reply's status sub-command and type") {
    struct Row { const wchar_t* status; const char* sub; const wchar_t* type; DWORD flags; const char* text; };
    // The status no decides alone and gives ITEM_EXPIRE whatever the other two say, and an unknown
    // status counts like server. Copy and move carry no direction bit. The last row shows two
    // fallbacks: a lower-case f makes a folder, not a file, and the sub-command view is treated
    // like copy.
    const Row rows[] = {
        {L"no", "none", L"F", ITEM_EXPIRE, "Expire "},
        {L"no", "copy", L"D", ITEM_EXPIRE, "Expire "},
        {L"client", "none", L"F", ITEM_FILE | ITEM_UPLOAD | ITEM_WAITING, "File upload Waiting "},
        {L"server", "none", L"F", ITEM_FILE | ITEM_DOWNLOAD | ITEM_WAITING, "File download Waiting "},
        {L"anything", "none", L"F", ITEM_FILE | ITEM_DOWNLOAD | ITEM_WAITING, "File download Waiting "},
        {L"server", "copy", L"D", ITEM_FOLDER | ITEM_MAKE | ITEM_COPY | ITEM_WAITING, "Folder make copy Waiting "},
        {L"server", "move", L"F", ITEM_FILE | ITEM_MOVE | ITEM_WAITING, "File move Waiting "},
        {L"server", "view", L"f", ITEM_FOLDER | ITEM_MAKE | ITEM_COPY | ITEM_WAITING, "Folder make copy Waiting "},
    };
    for (const Row& r : rows) {
        CQuarvParse reply;
        reply.SetCommand("file");
        reply.SetSubCommand(r.sub);
        reply.SetString("status", r.status);
        reply.SetString("type", r.type);
        CQuarvFile item(0, &reply);
        CHECK_MESSAGE(item.m_nFlags == r.flags, Narrow(r.status) << "/" << r.sub << "/" << Narrow(r.type) << " gave 0x"
                                                          << std::hex << item.m_nFlags);
        CHECK_MESSAGE(Narrow(item.GetStatusText()) == r.text, Narrow(r.status) << "/" << r.sub);
    }
}

TEST_CASE("a reply fills the fields and over-long texts are cut to their fields") {
    CQuarvParse reply;
    reply.SetCommand("file");
    reply.SetSubCommand("none");
    reply.SetString("status", L"server");
    reply.SetString("type", L"F");
    reply.SetString("name", L"report.txt");
    reply.SetString("path", L"/home/docs");
    reply.SetString("target", L"C:\\down");
    // This text and the next are longer than their fields, 300 and 100 characters, and must be cut
    // with room left for the terminating zero, hence the size minus one below.
    reply.SetString("spath", std::wstring(300, L's').c_str());
    reply.SetString("sid", std::wstring(100, L'i').c_str());
    // Above 4294967295, so a size squeezed through 32 bits on the way would come back wrong.
    reply.SetInt64("size", 5000000000LL);
    reply.SetInt("num", 77);
    reply.SetFlag(0x1234);
    CQuarvFile item(9, &reply);
    CHECK(item.m_nIndex == 9);
    CHECK(item.m_nCount == 0);
    CHECK(item.m_nSize == 5000000000LL);
    CHECK(item.GetDone() == 0);
    CHECK(item.m_nNum == 77);
    CHECK(item.m_nFlag == 0x1234u);
    CHECK(item.m_nSeconds == 0);
    CHECK(Narrow(item.m_szName) == "report.txt");
    CHECK(Narrow(item.m_szPath) == "/home/docs");
    CHECK(Narrow(item.m_szTarget) == "C:\\down");
    CHECK(wcslen(item.m_szSPath) == QV_FILE_TEXT_SIZE - 1);
    CHECK(wcslen(item.m_szSID) == QV_FILE_SID_SIZE - 1);
    CHECK(Narrow(item.GetLocalPath()) == "C:\\down\\report.txt");
    CHECK(Narrow(item.GetRemotePath()) == "/home/docs/report.txt");

    // A pair that would be split at the field's end is dropped whole.
    std::wstring name(QV_FILE_TEXT_SIZE - 2, L'n');
    // The name already fills all but the last usable place, and the pair needs two. One half would
    // still fit, but keeping it would leave broken UTF-16, so the length stays at
    // QV_FILE_TEXT_SIZE - 2.
    name += L"\xD83D\xDE00";
    item.Init(0, L"", name.c_str(), L"F", L"client", L"none", 0, L"", L"", L"", 0, 0, 0);
    CHECK(wcslen(item.m_szName) == QV_FILE_TEXT_SIZE - 2);

    // A null reply is allowed and leaves an item with no flags and no name.
    CQuarvFile empty(4, nullptr);
    CHECK(empty.m_nFlags == 0u);
    CHECK(empty.m_szName[0] == 0);
}

TEST_CASE("state changes keep the kind and the direction") {
    struct Row { DWORD start; DWORD status; DWORD expected; };
    const DWORD down = ITEM_FILE | ITEM_DOWNLOAD | ITEM_WAITING;
    const DWORD up = ITEM_FILE | ITEM_UPLOAD | ITEM_WAITING;
    const DWORD copy = ITEM_FOLDER | ITEM_MAKE | ITEM_COPY | ITEM_WAITING;
    // SetStatus replaces the state bits and keeps the rest. Complete on a waiting download removes
    // ITEM_WAITING, a status of 0 leaves only kind and direction, and ITEM_MAKE of a folder copy
    // survives. Bits of the argument that are not states, such as the low 0xFFFF, are dropped.
    const Row rows[] = {
        {down, ITEM_COMPLETE, ITEM_FILE | ITEM_DOWNLOAD | ITEM_COMPLETE},
        {down, 0x81200000, ITEM_FILE | ITEM_DOWNLOAD | ITEM_ERROR | ITEM_WAITING},
        {down, ITEM_RUNNING | ITEM_PAUSED, ITEM_FILE | ITEM_DOWNLOAD | ITEM_RUNNING | ITEM_PAUSED},
        {down, 0, ITEM_FILE | ITEM_DOWNLOAD},
        {up, 0x10200000, ITEM_FILE | ITEM_UPLOAD | ITEM_CANCEL},  // a stray direction bit is not taken
        {up, ITEM_COMPLETE | 0xFFFF, ITEM_FILE | ITEM_UPLOAD | ITEM_COMPLETE},
        {copy, 0x24000000, ITEM_FOLDER | ITEM_COPY | ITEM_COMPLETE | ITEM_MAKE},
        {ITEM_EXPIRE, ITEM_ERROR, ITEM_ERROR},
    };
    for (const Row& r : rows) {
        CQuarvFile item;
        item.m_nFlags = r.start;
        item.SetStatus(r.status);
        CHECK_MESSAGE(item.m_nFlags == r.expected, std::hex << "0x" << r.start << " with 0x" << r.status
                                                            << " gave 0x" << item.m_nFlags);
    }
    CQuarvFile item;
    item.m_nFlags = down;
    item.SetStatus(ITEM_COMPLETE);
    CHECK(item.IsComplete());
    CHECK_FALSE(item.IsRunning());
}

TEST_CASE("the local path stays on the local side after any state change") {
    FileFixture f;
    CQuarvFile down;
    MakeDownload(down, f.folder.Path(), L"a.txt");
    std::string local = Narrow(f.folder.File(L"a.txt").c_str());
    CHECK(Narrow(down.GetLocalPath()) == local);
    for (DWORD status : {ITEM_RUNNING, ITEM_COMPLETE, ITEM_ERROR | ITEM_WAITING, DWORD(0)}) {
        down.SetStatus(status);
        CHECK_MESSAGE(Narrow(down.GetLocalPath()) == local, "after 0x" << std::hex << status);
    }
    // A download that was paused and resumed still opens for writing and never reads the server path.
    down.SetStatus(ITEM_RUNNING);
    // ITEM_WAITING is gone by now, so the choice to open for writing has to come from the
    // direction bit that SetStatus keeps.
    REQUIRE(down.Open() == 1);
    CHECK(down.Write("xyz", 3) == 3u);
    down.Close();
    CHECK(GetFile(f.folder.File(L"a.txt")) == "xyz");

    CQuarvFile up;
    MakeUpload(up, f.folder.Path(), L"a.txt");
    up.SetStatus(ITEM_RUNNING);
    CHECK(Narrow(up.GetLocalPath()) == local);
    REQUIRE(up.Open() == 1);
    CHECK(up.Read(0) == 3u);
    up.Close();
}

TEST_CASE("reads start at the done count and end with 0 and no error") {
    FileFixture f;
    // A piece is 8000 bytes, so these sizes need no piece, a short one, exactly one, one plus a
    // single byte, and many: 3145805 bytes from offset 0 take 393 full pieces and one of 1805.
    const size_t sizes[] = {0, 1, 8000, 8001, 3 * 1024 * 1024 + 77};
    for (size_t size : sizes) {
        std::string data = Pattern(size, static_cast<unsigned>(size));
        PutFile(f.folder.File(L"src.bin"), data);
        std::vector<size_t> offsets = {0, 1, 8000, 8001, size};
        for (size_t offset : offsets) {
            // Offsets past the end are left out. The one equal to size stays in, so resuming a
            // finished file has to open and give the end at once.
            if (offset > size) continue;
            CQuarvFile item;
            MakeUpload(item, f.folder.Path(), L"src.bin");
            item.SetDone(static_cast<LONGLONG>(offset));
            REQUIRE_MESSAGE(item.Open() == 1, "size " << size << " offset " << offset);
            std::string got;
            UINT n;
            // An argument of 0 asks for a full piece. The count cannot tell an error from the end,
            // so IsIoError is asked after the loop.
            while ((n = item.Read(0)) > 0) {
                REQUIRE(n <= QV_FILE_PIECE);
                got.append(reinterpret_cast<const char*>(item.m_buffer), n);
            }
            CHECK_MESSAGE(!item.IsIoError(), "size " << size << " offset " << offset << " error " << item.GetIoError());
            CHECK_MESSAGE(got.size() == size - offset, "size " << size << " offset " << offset);
            CHECK_MESSAGE(got == data.substr(offset), "size " << size << " offset " << offset);
            CHECK(item.Read(0) == 0u);  // still the end
            CHECK(item.GetDone() == static_cast<LONGLONG>(offset));  // reads do not count
            item.Close();
        }
    }
    // A read asks for at most one frame, and for the count given below that.
    PutFile(f.folder.File(L"src.bin"), Pattern(20000, 1));
    CQuarvFile item;
    MakeUpload(item, f.folder.Path(), L"src.bin");
    REQUIRE(item.Open() == 1);
    CHECK(item.Read(100000) == 8000u);
    CHECK(item.Read(512) == 512u);
    item.Close();
}

TEST_CASE("writes start at the done count and a download from 0 replaces a longer file") {
    FileFixture f;
    const std::wstring path = f.folder.File(L"dst.bin");
    struct Row { size_t old; size_t offset; size_t written; };
    // An offset of 0 starts a new file even when nothing is written: old 20000, written 0 must end
    // empty. With an offset the old bytes stay: old 20000, offset 5000 and one byte written give
    // 5000 + 1 + 14999 = 20000 bytes, while old 5000 with 8001 more grows to 13001.
    const Row rows[] = {
        {0, 0, 0},          {0, 0, 1},         {0, 0, 8000},      {0, 0, 8001}, {0, 0, 3 * 1024 * 1024 + 5},
        {20000, 0, 10},     {20000, 0, 0},     {5000, 5000, 8001}, {20000, 5000, 1}, {8000, 8000, 8000},
        {8001, 8001, 3000}, {1, 1, 1},
    };
    for (const Row& r : rows) {
        std::string old = Pattern(r.old, 7);
        // Removes what the previous row left, because a row with old 0 expects to begin without a
        // file.
        DeleteFileW(path.c_str());
        if (r.old) PutFile(path, old);
        std::string fresh = Pattern(r.written, 99);
        CQuarvFile item;
        MakeDownload(item, f.folder.Path(), L"dst.bin");
        item.SetDone(static_cast<LONGLONG>(r.offset));
        REQUIRE(item.Open() == 1);
        // 8001 bytes go as pieces of 8000 and 1. For 0 bytes the loop is not entered, so opening
        // alone has to clear the old file.
        for (size_t at = 0; at < fresh.size(); at += QV_FILE_PIECE) {
            UINT piece = static_cast<UINT>(std::min<size_t>(QV_FILE_PIECE, fresh.size() - at));
            REQUIRE(item.Write(fresh.data() + at, piece) == piece);
            CHECK_FALSE(item.IsIoError());
        }
        item.Close();
        // From 0 the old file is gone; from a resume offset its part before and after stays.
        std::string expected = old.substr(0, r.offset) + fresh;
        // The old tail counts only when the new bytes end before it; without the test, substr
        // could start beyond the text and throw.
        if (r.offset > 0 && r.offset + fresh.size() < old.size()) expected += old.substr(r.offset + fresh.size());
        std::string got = GetFile(path);
        CHECK_MESSAGE(got.size() == expected.size(), "old " << r.old << " offset " << r.offset << " written " << r.written);
        CHECK_MESSAGE(got == expected, "old " << r.old << " offset " << r.offset << " written " << r.written);
        CHECK(item.GetFileSize() == static_cast<LONGLONG>(expected.size()));
    }
}

TEST_CASE("a write that fails is reported") {
    FileFixture f;
    const std::wstring path = f.folder.File(L"ro.bin");
    SwappedFile item;
    MakeDownload(item, f.folder.Path(), L"ro.bin");
    REQUIRE(item.Open() == 1);
    REQUIRE(item.Write("abc", 3) == 3u);
    // The same file opened for reading only under the item: the system refuses the next write.
    HANDLE readOnly = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    REQUIRE(readOnly != INVALID_HANDLE_VALUE);
    // The sharing flags above let the second handle in while the item still has the file open for
    // writing. From here on the item writes through a handle without write access.
    item.PutHandle(readOnly);
    CHECK(item.Write("defg", 4) == 0u);
    CHECK(item.IsIoError());
    CHECK(item.GetIoError() == static_cast<DWORD>(ERROR_ACCESS_DENIED));
    item.Close();
    CHECK(GetFile(path) == "abc");

    // No open file at all.
    CQuarvFile closed;
    MakeDownload(closed, f.folder.Path(), L"never.bin");
    // A write without Open must not create the file by itself; it returns 0 and marks an error.
    CHECK(closed.Write("x", 1) == 0u);
    CHECK(closed.IsIoError());
    CHECK_FALSE(Exists(f.folder.File(L"never.bin")));
}

TEST_CASE("a read that fails is told apart from the end of the file") {
    FileFixture f;
    const std::wstring path = f.folder.File(L"wo.bin");
    PutFile(path, Pattern(30000, 3));
    SwappedFile item;
    MakeUpload(item, f.folder.Path(), L"wo.bin");
    REQUIRE(item.Open() == 1);
    REQUIRE(item.Read(0) == 8000u);
    CHECK_FALSE(item.IsIoError());
    // The item shares its file for reading only, so the write-only handle is of a twin file.
    PutFile(f.folder.File(L"twin.bin"), Pattern(30000, 3));
    HANDLE writeOnly = CreateFileW(f.folder.File(L"twin.bin").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OVERLAPPED, nullptr);
    REQUIRE(writeOnly != INVALID_HANDLE_VALUE);
    item.PutHandle(writeOnly);
    // One piece of 8000 out of 30000 bytes has been read, so this 0 cannot be the end of the data.
    CHECK(item.Read(0) == 0u);  // the same value as at the end...
    CHECK(item.IsIoError());    // ...but marked as a failure
    CHECK(item.GetIoError() == static_cast<DWORD>(ERROR_ACCESS_DENIED));
    item.Close();

    CQuarvFile closed;
    MakeUpload(closed, f.folder.Path(), L"wo.bin");
    CHECK(closed.Read(0) == 0u);
    CHECK(closed.IsIoError());
}

TEST_CASE("opening fails for a missing upload and a missing folder and Close is safe twice") {
    FileFixture f;
    CQuarvFile up;
    MakeUpload(up, f.folder.Path(), L"missing.bin");
    CHECK(up.Open() == 0);
    // The system's own error stays readable after the failed Open, and opening an upload does not
    // make the file it was to read.
    CHECK(up.GetIoError() == static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    CHECK_FALSE(up.IsOpen());
    CHECK_FALSE(Exists(f.folder.File(L"missing.bin")));

    CQuarvFile down;
    MakeDownload(down, f.folder.File(L"no-such-folder"), L"a.bin");
    CHECK(down.Open() == 0);
    CHECK(down.IsIoError());

    CQuarvFile copy;
    copy.Init(0, f.folder.Path().c_str(), L"a.bin", L"F", L"server", L"copy", 0, f.folder.Path().c_str(), L"", L"",
              0, 0, 0);
    CHECK(copy.Open() == 0);  // nothing local moves for a server copy
    CHECK_FALSE(Exists(f.folder.File(L"a.bin")));

    CQuarvFile item;
    MakeDownload(item, f.folder.Path(), L"b.bin");
    REQUIRE(item.Open() == 1);
    CHECK(item.IsOpen());
    item.Close();
    CHECK_FALSE(item.IsOpen());
    CHECK(item.GetFileHandle() == INVALID_HANDLE_VALUE);
    // The second Close finds no open file and must leave the finished one alone; the empty b.bin
    // stays on disk.
    item.Close();
    CHECK(Exists(f.folder.File(L"b.bin")));
}

TEST_CASE("existence and size of the local file") {
    FileFixture f;
    CQuarvFile item;
    MakeDownload(item, f.folder.Path(), L"here.bin");
    CHECK(item.IsExist() == 0);
    CHECK_FALSE(Exists(f.folder.File(L"here.bin")));  // the test leaves nothing behind
    // A missing file has size 0 here, so the size alone does not tell missing from empty; IsExist
    // does.
    CHECK(item.GetFileSize() == 0);
    PutFile(f.folder.File(L"here.bin"), Pattern(12345, 5));
    CHECK(item.IsExist() == 1);
    CHECK(CQuarvFile::IsExist(f.folder.File(L"here.bin").c_str()) == 1);
    CHECK(CQuarvFile::IsExist(f.folder.File(L"gone.bin").c_str()) == 0);
    CHECK_FALSE(Exists(f.folder.File(L"gone.bin")));
    CHECK(item.GetFileSize() == 12345);
}

TEST_CASE("hook defaults and the done counter") {
    CQuarvFile item;
    CHECK(item.SendMessage(WM_USER, 1, 2) == 0);
    // Start keeps its first argument as the sequence number and returns 0 by default, while Update
    // returns 1.
    CHECK(item.Start(42, nullptr, 0) == 0);
    CHECK(item.GetSequence() == 42);
    CHECK(item.Update() == 1);
    // 2 to the 40th is 1099511627776, so a count kept or returned in 32 bits would fail. AddDone
    // returns the new total, 1099511635776.
    item.SetDone(1LL << 40);
    CHECK(item.AddDone(8000) == (1LL << 40) + 8000);
    CHECK(item.GetDone() == (1LL << 40) + 8000);
    item.m_nFlags = 0xFFFFFFFFu;
    CHECK(Narrow(item.GetStatusText()) ==
          "File Folder make copy move download upload Waiting Ing Complete ERROR CANCEL Expire ");
}

TEST_CASE("a server name never leads out of the local folder") {
    FileFixture f;
    const std::wstring sub = f.folder.File(L"down");
    // The folder exists, so the failures below come from the name and not from a missing folder.
    CreateDirectoryW(sub.c_str(), nullptr);
    // Names that climb or point to another place, names of dots and spaces alone, control
    // characters, and device names. A device name is refused in upper or lower case, with an
    // extension, with a trailing dot or space, and with a superscript digit after COM.
    const wchar_t* hostile[] = {
        L"..\\escape.txt", L"../escape.txt", L"..", L".", L"...", L" . ", L"", L"a\\b.txt", L"a/b.txt",
        L"C:\\Windows\\win.ini", L"C:escape.txt", L"name.txt:stream", L"\\\\server\\share\\x",
        L"bad\x01name", L"tab\tname", L"new\nline", L"CON", L"con.txt", L"NUL", L"Aux.log", L"PRN .txt",
        L"COM1", L"lpt9.bin", L"COM\x00B9", L"CONIN$", L"conout$.x", L"NUL.", L"?", L"*", L"\"<>|",
    };
    for (const wchar_t* name : hostile) {
        CHECK_MESSAGE(!IsSafeFileName(name), "name [" << Narrow(name) << "]");
        CHECK_MESSAGE(MakeSafeLocalPath(sub.c_str(), name).IsEmpty(), "name [" << Narrow(name) << "]");

        // The item made of it is unusable: no path, no file made, nothing found.
        CQuarvFile item;
        MakeDownload(item, sub, name);
        CHECK_MESSAGE(item.GetLocalPath().IsEmpty(), "name [" << Narrow(name) << "]");
        // With an empty local path IsExist answers 0 and Open sets ERROR_INVALID_NAME. Neither may
        // fall back on the bare name, which Windows would look up from the current directory.
        CHECK_MESSAGE(item.IsExist() == 0, "name [" << Narrow(name) << "]");
        CHECK_MESSAGE(item.Open() == 0, "name [" << Narrow(name) << "]");
        CHECK(item.GetIoError() == static_cast<DWORD>(ERROR_INVALID_NAME));
        CHECK(item.Write("x", 1) == 0u);
        item.Close();
    }
    CHECK_FALSE(Exists(f.folder.File(L"escape.txt")));

    struct Good { const wchar_t* name; const wchar_t* leaf; };
    // Near misses that must stay allowed: two dots next to other text, and words that merely begin
    // like a device, such as CONSOLE or COM10. A question mark turns into a space when the path is
    // made, so what?.txt becomes what .txt, while a name of nothing but such marks is refused
    // above.
    const Good good[] = {
        {L"report.txt", L"report.txt"}, {L"..hidden", L"..hidden"}, {L"a..b", L"a..b"},
        {L"CONSOLE.txt", L"CONSOLE.txt"}, {L"COM10", L"COM10"}, {L"nul2", L"nul2"},
        {L"\xD55C\xAE00.doc", L"\xD55C\xAE00.doc"}, {L"what?.txt", L"what .txt"}, {L" lead", L" lead"},
    };
    for (const Good& g : good) {
        CHECK_MESSAGE(IsSafeFileName(g.name), "name [" << Narrow(g.name) << "]");
        std::wstring expected = sub + L"\\" + g.leaf;
        CHECK_MESSAGE(Narrow(MakeSafeLocalPath(sub.c_str(), g.name)) == Narrow(expected.c_str()),
                      "name [" << Narrow(g.name) << "]");
    }

    // Folders must be absolute and made of plain names.
    struct Folder { const wchar_t* folder; bool ok; };
    // After a drive letter comes a separator or nothing: C: passes, but C:down is relative to the
    // drive's current directory and does not. A server path needs a share as well. Forward slashes
    // are taken too. Each part is held to rules like those for names, so a part of dots, a second
    // colon or a device name refuses the whole folder.
    const Folder folders[] = {
        {L"C:\\down", true}, {L"C:/down/sub", true}, {L"C:", true}, {L"C:\\", true}, {L"\\\\srv\\share\\x", true},
        {L"", false}, {L"down", false}, {L"C:down", false}, {L"\\down", false}, {L"C:\\down\\..\\up", false},
        {L"C:\\down\\.", false}, {L"\\\\?\\C:\\down", false}, {L"\\\\.\\pipe", false}, {L"\\\\srv", false},
        {L"C:\\a:b", false}, {L"C:\\down\\con", false},
    };
    for (const Folder& d : folders)
        CHECK_MESSAGE(IsSafeLocalFolder(d.folder) == d.ok, "folder [" << Narrow(d.folder) << "]");
    // A bare drive gets its backslash here; C:x.txt would mean the current directory of that
    // drive.
    CHECK(Narrow(MakeSafeLocalPath(L"C:", L"x.txt")) == "C:\\x.txt");
    CHECK(MakeSafeLocalPath(L"C:\\down\\..", L"x.txt").IsEmpty());

    // Uploads are checked the same way on their local folder.
    CQuarvFile up;
    MakeUpload(up, sub, L"..\\..\\secret.txt");
    CHECK(up.GetLocalPath().IsEmpty());
    CHECK(up.Open() == 0);
}
