// Rows that end by a refusal, a failure or a strange answer: each ends with its reason, the local
// side stays as it was, and the queue goes on to its end with the transfer bits cleared.
#include "tests/control/TransferFixtures.h"
#include "control/transfer/FileExistsDialog.h"
#include "control/transfer/FileExistsDialogRes.h"
#include "common/PathUtil.h"
#include "common/QuarvFileTransfer.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocket.h"
#include "common/QuarvSocketManager.h"

using namespace qvxw;

namespace {

// Case counts and the text may stand anywhere in the line, so "num=" is found whatever value
// follows it.
bool Holds(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

// Counts lines, not occurrences: a line that holds the text twice adds one.
int CountHolding(const std::vector<std::string>& lines, const char* text) {
    int n = 0;
    for (const std::string& line : lines)
        if (Holds(line, text)) ++n;
    return n;
}

// A folder counts as well as a file, so a check that a name does not exist also fails when a
// folder was made under it.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The end of the queue as a person sees it: the box, and the transfer bits gone.
void CheckEnded(TransferStand& t) {
    CHECK((t.relay.m_pSocket->GetStatus() & SOCK_STATUS_TRANSFER) == 0);
    CHECK(t.window.m_btnStart.IsWindowEnabled());
    // The index and the item are checked separately: a queue that has ended must leave neither a
    // row number nor an item pointer behind.
    CHECK(t.window.GetCurrentIndex() == -1);
    CHECK(t.window.GetCurrentItem() == nullptr);
}


// Counts the pauses (Sleep or SleepEx of more than a millisecond) the test's own thread makes
// while it lives, by its entries in the program's import table; other threads are not counted.
class UiSleepCounter {
public:
    // The thread and the count are set before the first slot is patched, because a thread may
    // enter the counting functions as soon as its slot has changed.
    UiSleepCounter() {
        s_thread = GetCurrentThreadId();
        s_pauses = 0;
        m_sleep = Patch("Sleep", reinterpret_cast<void*>(&CountedSleep), reinterpret_cast<void**>(&s_sleep));
        m_sleepEx = Patch("SleepEx", reinterpret_cast<void*>(&CountedSleepEx), reinterpret_cast<void**>(&s_sleepEx));
    }
    // Puts back the function kept for each slot that was found. The kept pointers themselves are
    // not cleared, so a thread still inside a counting function can finish its call through them.
    ~UiSleepCounter() {
        if (m_sleep) Write(m_sleep, reinterpret_cast<void*>(s_sleep));
        if (m_sleepEx) Write(m_sleepEx, reinterpret_cast<void*>(s_sleepEx));
    }
    // Looks at Sleep alone, since a program need not import SleepEx. A test should require this
    // first: without the hook a count of zero proves nothing.
    bool Hooked() const { return m_sleep != nullptr; }
    // Exchanging 0 for 0 changes nothing and returns the present value, which makes this an atomic
    // read of the counter.
    int Pauses() const { return static_cast<int>(InterlockedCompareExchange(&s_pauses, 0, 0)); }

private:
    // Runs in place of Sleep for calls made through the program's import slot. Sleep(0) and
    // Sleep(1) pass uncounted, Sleep(5) on the watched thread adds one, and in each case the real
    // function is then called with the same time.
    static void WINAPI CountedSleep(DWORD ms) {
        if (ms > 1 && GetCurrentThreadId() == s_thread) InterlockedIncrement(&s_pauses);
        s_sleep(ms);
    }
    static DWORD WINAPI CountedSleepEx(DWORD ms, BOOL alertable) {
        if (ms > 1 && GetCurrentThreadId() == s_thread) InterlockedIncrement(&s_pauses);
        return s_sleepEx(ms, alertable);
    }
    // The page of the import table may be read-only, so it is made writable for the exchange and
    // then given its old protection again. The pointer is exchanged atomically because other
    // threads may be calling through the slot meanwhile.
    static void Write(void** slot, void* value) {
        DWORD old = 0;
        if (!VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old)) return;
        InterlockedExchangePointer(slot, value);
        VirtualProtect(slot, sizeof(void*), old, &old);
    }
    // The import slot of kernel32's function, set to the counter; the first function is kept.
    static void** Patch(const char* name, void* counter, void** first) {
        // A null name gives the module of the running program, so its import table is the one
        // walked. Calls that a DLL makes through its own imports do not pass through these slots.
        auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
        auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
        auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (!dir.VirtualAddress) return nullptr;
        // The import descriptors end with a zeroed entry, hence the stop at a zero Name. The
        // addresses in these tables are offsets from the module's base, so base is added before
        // each is used.
        for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name; ++imp) {
            // The name is compared without regard to case, as the linker may have stored
            // "KERNEL32.dll". The walk also goes on past a kernel32 entry that lacks the function,
            // in case there is a second one.
            if (lstrcmpiA(reinterpret_cast<const char*>(base + imp->Name), "kernel32.dll") != 0) continue;
            // The loader overwrites FirstThunk with the functions' addresses, so the names are
            // read from OriginalFirstThunk where there is one.
            auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + (imp->OriginalFirstThunk ? imp->OriginalFirstThunk
                                                                                           : imp->FirstThunk));
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
            // Both tables have the same order, so they must be stepped together: entry 3 of names
            // describes the function whose address is in entry 3 of slots.
            for (; names->u1.AddressOfData; ++names, ++slots) {
                // An import by ordinal has no name, and its value is not an offset to one. Reading
                // it as a name would touch an arbitrary address.
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
                auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), name) != 0) continue;
                void** slot = reinterpret_cast<void**>(&slots->u1.Function);
                *first = *slot;
                // The original must be stored before this write: from here on a call may arrive in
                // the counter, which calls the original through that variable.
                Write(slot, counter);
                return slot;
            }
        }
        // A null slot tells the destructor that there is nothing to put back, and for Sleep it
        // makes Hooked() false.
        return nullptr;
    }

    // Static because the counting functions have the plain signature of the system calls and
    // receive no object. The state is therefore shared, and two counters must not live at the same
    // time.
    static DWORD s_thread;
    static volatile LONG s_pauses;
    static decltype(&::Sleep) s_sleep;
    static decltype(&::SleepEx) s_sleepEx;
    void** m_sleep = nullptr;
    void** m_sleepEx = nullptr;
};
DWORD UiSleepCounter::s_thread = 0;
volatile LONG UiSleepCounter::s_pauses = 0;
decltype(&::Sleep) UiSleepCounter::s_sleep = nullptr;
decltype(&::SleepEx) UiSleepCounter::s_sleepEx = nullptr;


// Reads the directory entry itself, so a link is reported with its own attributes and not those of
// its target. A path that is not found gives 0, in which no attribute bit is set.
DWORD ListedAttributes(const std::wstring& path) {
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(path.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    FindClose(find);
    return found.dwFileAttributes;
}

// A folder link as the folder listing shows it: a reparse point. Wine makes none through the
// system call (a stub), but lists a link of the host's file system as one.
bool MakeFolderLink(const std::wstring& link, const std::wstring& target) {
    auto isLink = [&] { return (ListedAttributes(link) & FILE_ATTRIBUTE_REPARSE_POINT) != 0; };
    // Success of the call is not enough: the link must also be listed as a reparse point,
    // otherwise the second way below is tried.
    if (CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) && isLink()) return true;
    using UnixName = char*(CDECL*)(const wchar_t*);
    // This export exists in Wine's kernel32 alone. On Windows the lookup gives null, and the
    // function reports that no link could be made.
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return false;
    char* from = unixName(target.c_str());
    // The link does not exist yet, so its parent folder is converted to a host path and the link's
    // own name is appended to it afterwards.
    std::wstring parent = link.substr(0, link.rfind(L'\\'));
    char* into = unixName(parent.c_str());
    if (!from || !into) return false;
    // Z: is the drive Wine maps to the host's root by default, so this runs the host's ln. The
    // paths are quoted because they may contain spaces.
    std::string command = std::string("Z:\\bin\\ln -s \"") + from + "\" \"" + into + "/" +
                          qvtest::Narrow(link.substr(link.rfind(L'\\') + 1).c_str()) + "\"";
    // Both host paths were allocated on the process heap and belong to the caller. They can go now
    // that the command holds copies of them.
    HeapFree(GetProcessHeap(), 0, from);
    HeapFree(GetProcessHeap(), 0, into);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // The command line parameter is a pointer to writable characters, hence &command[0] and not
    // c_str().
    if (!CreateProcessA("Z:\\bin\\ln", &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // A host program's end is not seen through its handle here: the link is looked for.
    return qvtest::PumpUntil(isLink, 10000);
}

}

// Five bad names are slipped into a real folder listing. Their rows must fail one by one while the
// folder's true contents still arrive, and the disk is then searched for what the names could have
// created.
TEST_CASE("Server names that would leave their folder end their rows with an error and nothing is made for them") {
    TransferStand t;
    REQUIRE(MakeFolder(t.ServerFile(L"pack")));
    REQUIRE(WriteBytes(t.ServerFile(L"pack\\fine.txt"), "fine"));
    // The unique name keeps a folder left in the temporary folder by something else from being
    // taken for one made by this run.
    const std::wstring probe = qvtest::UniqueName(L"probe folder ");
    REQUIRE(MakeFolder(t.ServerFile(L"pack\\" + probe)));
    const std::wstring outside = t.stand.folder.Path();
    // The folder's listing carries names a server must not send.
    bool injected = false;
    t.relay.hold = [&](CQuarvParse& reply) {
        if (injected || !reply.IsCommand("download") || !reply.Check("option", L"folder")) return false;
        // Set before the entries are sent, so that further listing replies for the folder do not
        // add the five names again.
        injected = true;
        // Each name tries another way out: a step up before a file name, the bare parent, a device
        // name, steps up hidden in the middle, and a full path with a drive.
        for (const wchar_t* name : {L"..\\evil.txt", L"..", L"CON", L"a\\..\\..\\x.txt", L"C:\\evil.txt"}) {
            CQuarvParse entry;
            entry.Reset();
            entry.SetCommand("download");
            entry.SetString("option", L"folder");
            entry.SetString("status", L"list");
            entry.SetString("name", name);
            entry.SetInt64("size", 4);
            // wcscmp gives 0 for equal strings, so ".." alone is sent as a folder (D) and the
            // other four as files (F).
            entry.SetString("type", wcscmp(name, L"..") ? L"F" : L"D");
            entry.SetString("path", L"/pack");
            entry.Build();
            // SendMessage returns after the window has handled the entry, so passing the address
            // of a local object is enough here.
            t.window.SendMessage(WM_QUARV_COMMAND, MM_DOWNLOAD, reinterpret_cast<LPARAM>(&entry));
        }
        return false;
    };
    t.AddDownload(L"pack", L"/", t.local, true, 0);
    t.Run();
    CHECK(ReadBytes(t.LocalFile(L"pack\\fine.txt")) == "fine");
    int failed = 0, complete = 0;
    for (int row = 0; row < t.window.GetRowCount(); ++row) {
        CQuarvFileTransfer* item = t.window.GetRowItem(row);
        INFO(qvtest::Narrow(item->m_szName));
        // The error bit is tested first, so a row that has both marks is counted once, as failed.
        if (item->m_nFlags & ITEM_ERROR) ++failed;
        else if (item->IsComplete()) ++complete;
    }
    // The five failures are the five injected names. The three complete rows are the folder
    // "pack", fine.txt and the probe folder inside it.
    CHECK(failed == 5);
    CHECK(complete == 3);
    CHECK_FALSE(Exists(outside + L"\\evil.txt"));
    CHECK_FALSE(Exists(t.local + L"\\evil.txt"));
    CHECK_FALSE(Exists(outside + L"\\x.txt"));
    CHECK_FALSE(Exists(L"C:\\evil.txt"));
    // Icons come from names: no probe file or folder is made in the temporary folder.
    CHECK_FALSE(Exists(std::wstring(GetTempFolder().GetString()) + probe));
    CheckEnded(t);
}

TEST_CASE("An upload the server refuses ends with the server's reason and the next row goes") {
    TransferStand t;
    REQUIRE(WriteBytes(t.LocalFile(L"a.bin"), "aaaa"));
    REQUIRE(WriteBytes(t.LocalFile(L"b.bin"), "bbbb"));
    // The target folder does not exist on the server, which makes the server itself refuse this
    // row. The second row has a valid target and shows that the queue goes on.
    t.AddUpload(L"a.bin", t.local, L"/no such folder", false, 4);
    t.AddUpload(L"b.bin", t.local, L"/", false, 4);
    t.Run();
    CHECK((t.Flags(0) & ITEM_ERROR) != 0);
    CHECK(t.Cell(0, 3).find("The server cannot open the file.") != std::string::npos);
    CHECK(ReadBytes(t.ServerFile(L"b.bin")) == "bbbb");
    CHECK((t.Flags(1) & ITEM_COMPLETE) != 0);
    // The counter counts rows that have ended, not rows that succeeded: the refused one is
    // included in the 2.
    CHECK(TextOf(t.window.m_lblCount) == "[2/2]");
    CheckEnded(t);
}

TEST_CASE("A channel dropped in the middle of a file ends that row and a resume completes it later") {
    // Each direction gets its own stand, so files, counters and channels of the download run
    // cannot influence the upload run.
    for (const bool download : {true, false}) {
        INFO(std::string(download ? "download" : "upload"));
        TransferStand t;
        CQuarvSettings settings;
        settings.SetTransferPCDup(DUP_RESUME);
        settings.SetTransferServerDup(DUP_RESUME);
        // With the window's own policy at 0 the stored settings decide, here to resume in both
        // directions. No question box then stops the run when the second attempt meets the partial
        // file.
        t.window.SetDupPolicy(ITEM_DIRECTION_MASK, 0);
        const std::string big = Bytes(400000, 21), small = Bytes(3000, 22);
        const std::wstring bigFrom = download ? t.ServerFile(L"big.bin") : t.LocalFile(L"big.bin");
        const std::wstring bigTo = download ? t.LocalFile(L"big.bin") : t.ServerFile(L"big.bin");
        REQUIRE(WriteBytes(bigFrom, big));
        REQUIRE(WriteBytes(download ? t.ServerFile(L"small.bin") : t.LocalFile(L"small.bin"), small));
        auto queue = [&](const wchar_t* name, long long size) {
            if (download) t.AddDownload(name, L"/", t.local, false, size);
            else t.AddUpload(name, t.local, L"/", false, size);
        };
        queue(L"big.bin", 400000);
        queue(L"small.bin", 3000);
        // The limit lies inside the first file (400,000 bytes) and far above the second (3,000),
        // so the first row is cut and the second can finish.
        t.stand.server.SetDropChannelAfter(160000);
        t.Start();
        REQUIRE(t.WaitForEnd(1, 60000));
        CHECK((t.Flags(0) & ITEM_ERROR) != 0);
        // What came stays for a resume: part of the file, not the whole.
        const std::string part = ReadBytes(bigTo);
        CHECK(part.size() > 0);
        CHECK(part.size() < big.size());
        // The partial file must be an exact beginning of the source. A resume appends to it, so a
        // wrong byte here would stay in the finished file.
        CHECK(big.compare(0, part.size(), part) == 0);
        // The next row ran on a channel opened again with the run's number.
        CHECK(ReadBytes(download ? t.LocalFile(L"small.bin") : t.ServerFile(L"small.bin")) == small);
        CHECK((t.Flags(1) & ITEM_COMPLETE) != 0);
        CheckEnded(t);

        // The limit is lifted before the second attempt, which could otherwise be cut as well.
        t.stand.server.SetDropChannelAfter(0);
        t.window.OnRemoveFinished();
        queue(L"big.bin", 400000);
        t.Start();
        // Ends are counted over the life of the stand. The first run was number 1, so waiting for
        // 1 again would return at once.
        REQUIRE(t.WaitForEnd(2, 60000));
        CHECK(ReadBytes(bigTo) == big);
    }
}

TEST_CASE("A file that cannot be opened ends its row and the server hears that the file is not wanted") {
    TransferStand t;
    REQUIRE(WriteBytes(t.ServerFile(L"locked.bin"), Bytes(50000, 3)));
    REQUIRE(WriteBytes(t.ServerFile(L"after.bin"), Bytes(30000, 4)));
    REQUIRE(WriteBytes(t.LocalFile(L"locked.bin"), "in use"));
    CQuarvSettings settings;
    // Overwrite is chosen so that the window really tries to replace the held file instead of
    // asking about it.
    settings.SetTransferPCDup(DUP_OVERWRITE);
    t.window.SetDupPolicy(ITEM_DOWNLOAD, 0);
    // Another program holds the local file open without sharing: it can be neither deleted nor written.
    HANDLE held = CreateFileW(t.LocalFile(L"locked.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    REQUIRE(held != INVALID_HANDLE_VALUE);
    t.AddDownload(L"locked.bin", L"/", t.local, false, 50000);
    t.AddDownload(L"after.bin", L"/", t.local, false, 30000);
    t.Run();
    // The handle must be closed before the file is read below: it shares nothing, so ReadBytes
    // could not open the file either.
    CloseHandle(held);
    CHECK((t.Flags(0) & ITEM_ERROR) != 0);
    CHECK(ReadBytes(t.LocalFile(L"locked.bin")) == "in use");
    CHECK(ReadBytes(t.LocalFile(L"after.bin")) == Bytes(30000, 4));
    CheckEnded(t);

    // A local file that goes away after the server's "ok" of an upload: the server is waiting for
    // bytes that will not come, so the channel goes, and the next row runs on a new one.
    t.window.OnRemoveFinished();
    REQUIRE(WriteBytes(t.LocalFile(L"gone.bin"), Bytes(9000, 5)));
    REQUIRE(WriteBytes(t.LocalFile(L"up.bin"), Bytes(9000, 6)));
    // The hook sees the reply before the window does. The file is therefore there when the request
    // is made and gone when the window acts on the answer.
    t.relay.hold = [&](CQuarvParse& reply) {
        if (reply.IsCommand("upload") && reply.Check("name", L"gone.bin")) DeleteFileW(t.LocalFile(L"gone.bin").c_str());
        return false;
    };
    // Taken before the second run, so that a larger count afterwards proves a new channel was
    // opened and the old one was not used again.
    const int channels = t.stand.server.ConnectionCount(9902);
    t.AddUpload(L"gone.bin", t.local, L"/", false, 9000);
    t.AddUpload(L"up.bin", t.local, L"/", false, 9000);
    t.Start();
    REQUIRE(t.WaitForEnd(2, 30000));
    // The two new rows are the last ones, so they are found from the end. Rows of the first run
    // that are still listed would shift a fixed index.
    CHECK((t.Flags(t.window.GetRowCount() - 2) & ITEM_ERROR) != 0);
    CHECK(ReadBytes(t.ServerFile(L"up.bin")) == Bytes(9000, 6));
    CHECK(t.stand.server.ConnectionCount(9902) > channels);
    CheckEnded(t);
}

TEST_CASE("A download whose local file cannot be opened after the server's answer cancels the server's file") {
    TransferStand t;
    REQUIRE(WriteBytes(t.ServerFile(L"first.bin"), Bytes(60000, 1)));
    REQUIRE(WriteBytes(t.ServerFile(L"second.bin"), Bytes(60000, 2)));
    // Between the request and the answer the local place is taken by a folder of the same name.
    t.relay.hold = [&](CQuarvParse& reply) {
        if (reply.IsCommand("download") && reply.Check("name", L"first.bin")) MakeFolder(t.LocalFile(L"first.bin"));
        return false;
    };
    t.AddDownload(L"first.bin", L"/", t.local, false, 60000);
    t.AddDownload(L"second.bin", L"/", t.local, false, 60000);
    t.Run();
    CHECK((t.Flags(0) & ITEM_ERROR) != 0);
    std::vector<std::string> sent = t.Sent("download.none");
    // The three lines are the request for the first file, its cancel and the request for the
    // second. The order matters: the cancel must go out before the next file is asked for.
    REQUIRE(sent.size() == 3);
    CHECK(Holds(sent[1], "status=cancel"));
    CHECK(Holds(sent[1], "num="));
    // The next file is whole: nothing of the cancelled one was taken as its bytes.
    CHECK(ReadBytes(t.LocalFile(L"second.bin")) == Bytes(60000, 2));
    CheckEnded(t);
}

TEST_CASE("A row that is complete already is passed over and the queue runs on to its end") {
    TransferStand t;
    REQUIRE(WriteBytes(t.ServerFile(L"done.bin"), "done"));
    REQUIRE(WriteBytes(t.ServerFile(L"todo.bin"), "todo"));
    t.AddDownload(L"done.bin", L"/", t.local, false, 4);
    t.AddDownload(L"todo.bin", L"/", t.local, false, 4);
    t.window.GetRowItem(0)->SetStatus(ITEM_COMPLETE);
    t.Run();
    CHECK(t.Requests("download") == 1);
    CHECK(ReadBytes(t.LocalFile(L"todo.bin")) == "todo");
    CheckEnded(t);
}

// The server has really handled the request when its answer is rewritten, so the three rounds
// differ in the status the window reads and in nothing else.
TEST_CASE("An upload folder takes any answer to its own request as next") {
    for (const wchar_t* answer : {L"ok", L"exist", L"next"}) {
        INFO(qvtest::Narrow(answer));
        TransferStand t;
        REQUIRE(MakeFolder(t.LocalFile(L"box")));
        REQUIRE(WriteBytes(t.LocalFile(L"box\\in.txt"), "inside"));
        t.relay.hold = [&](CQuarvParse& reply) {
            if (reply.IsCommand("upload") && reply.Check("name", L"box")) {
                reply.SetString("status", answer);
                // Build is called again after the change so that the message carries the new
                // status.
                reply.Build();
            }
            return false;
        };
        t.AddUpload(L"box", t.local, L"/", true, 0);
        t.Run();
        CHECK(ReadBytes(t.ServerFile(L"box\\in.txt")) == "inside");
        // Row 0 is the folder. Row 1 is in.txt, which was not queued by the test but added when
        // the folder was expanded.
        CHECK((t.Flags(1) & ITEM_COMPLETE) != 0);
        CheckEnded(t);
    }
}

TEST_CASE("An upload the server keeps follows the stored policy and never asks again forever") {
    struct Row {
        const char* what;
        DWORD policy;
        bool again;        // the server answers "exist" even to "over"
        DWORD state;       // the row's end
        int requests;      // upload lines sent for it (a file that went has its closing one)
    };
    // Skip sends one request, hears "exist" and stops. Overwrite sends its request and the closing
    // line, which makes 2. When even the overwrite is answered with "exist", the row must fail
    // after that one request and not repeat it.
    const Row rows[] = {
        {"skip", DUP_SKIP, false, ITEM_CANCEL, 1},
        {"overwrite", DUP_OVERWRITE, false, ITEM_COMPLETE, 2},
        {"overwrite refused", DUP_OVERWRITE, true, ITEM_ERROR, 1},
    };
    for (const Row& row : rows) {
        INFO(row.what);
        TransferStand t;
        CQuarvSettings settings;
        settings.SetTransferServerDup(static_cast<int>(row.policy));
        t.window.SetDupPolicy(ITEM_UPLOAD, 0);
        REQUIRE(WriteBytes(t.ServerFile(L"kept.bin"), "server's"));
        REQUIRE(WriteBytes(t.LocalFile(L"kept.bin"), "mine"));
        int rewritten = 0;
        t.relay.hold = [&](CQuarvParse& reply) {
            // The limit of 20 keeps a window that asks again and again from looping without end:
            // the test then fails on the number of requests instead of hanging.
            if (row.again && reply.IsCommand("upload") && reply.Check("status", L"ok") && rewritten < 20) {
                ++rewritten;
                reply.SetString("status", L"exist");
                reply.Build();
                // The server must not wait for bytes of a file the client will not send.
                t.stand.server.DropTransferChannels();
            }
            return false;
        };
        t.AddUpload(L"kept.bin", t.local, L"/", false, 4);
        t.Run();
        // The row may carry other bits too, such as its direction, so the check is that the bits
        // of the expected state are set, not that the flags are equal.
        CHECK((t.Flags(0) & row.state) == row.state);
        CHECK(t.Sent("upload.none").size() == static_cast<size_t>(row.requests));
        if (row.state == ITEM_COMPLETE) CHECK(ReadBytes(t.ServerFile(L"kept.bin")) == "mine");
        if (row.state == ITEM_CANCEL) CHECK(ReadBytes(t.ServerFile(L"kept.bin")) == "server's");
        CheckEnded(t);
    }
}

TEST_CASE("A backup row overwrites what an earlier backup left while the other rows keep their question") {
    TransferStand t;
    REQUIRE(WriteBytes(t.ServerFile(L"backup.dat"), "old backup"));
    REQUIRE(WriteBytes(t.ServerFile(L"mine.txt"), "server's"));
    REQUIRE(WriteBytes(t.LocalFile(L"backup.dat"), "new backup"));
    REQUIRE(WriteBytes(t.LocalFile(L"mine.txt"), "mine"));
    // Both rows meet a file of the same name on the server. They differ in the last argument,
    // which only this one is given. Old and new content are both 10 bytes long, so the text has to
    // be compared, not the size.
    t.AddUpload(L"backup.dat", t.local, L"/", false, 10, 0x100);
    t.AddUpload(L"mine.txt", t.local, L"/", false, 4);
    // Must exist before Run, since the question box comes up while the queue runs. One answer is
    // prepared: choose skip, then OK.
    DialogAnswerer answerer;
    answerer.Add({{IDC_FILEEXISTS_SKIP}, IDOK});
    t.Run();
    CHECK(ReadBytes(t.ServerFile(L"backup.dat")) == "new backup");
    // The backup's overwrite was its own: the next row was asked about, and skipped.
    REQUIRE(answerer.seen.size() == 1);
    CHECK(qvtest::Narrow(answerer.seen[0].name.c_str()) == "mine.txt");
    CHECK(ReadBytes(t.ServerFile(L"mine.txt")) == "server's");
    // Neither the overwrite of the first row nor the single skip of the second may turn into the
    // policy for later uploads.
    CHECK(t.window.GetDupPolicy(ITEM_UPLOAD) == DUP_ASK);
    CheckEnded(t);
}

TEST_CASE("Byte counts the server gives outside the file end the row and leave the local file alone") {
    SUBCASE("a download resumed from more bytes than the server says it has") {
        TransferStand t;
        CQuarvSettings settings;
        settings.SetTransferPCDup(DUP_RESUME);
        t.window.SetDupPolicy(ITEM_DOWNLOAD, 0);
        const std::string server = Bytes(20000, 9);
        REQUIRE(WriteBytes(t.ServerFile(L"r.bin"), server));
        // The local part is a true beginning of the server's file, so the resume would be valid.
        // The false size alone is what must stop it.
        REQUIRE(WriteBytes(t.LocalFile(L"r.bin"), server.substr(0, 5000)));
        REQUIRE(WriteBytes(t.ServerFile(L"s.bin"), "next one"));
        t.relay.hold = [&](CQuarvParse& reply) {
            if (reply.IsCommand("download") && reply.Check("name", L"r.bin") && reply.Check("status", L"exist")) {
                // The server now claims 100 bytes while 5,000 are already here, so the resume
                // would start beyond the end of the file.
                reply.SetInt64("size", 100);
                reply.Build();
            }
            return false;
        };
        t.AddDownload(L"r.bin", L"/", t.local, false, 20000);
        t.AddDownload(L"s.bin", L"/", t.local, false, 8);
        t.Run();
        CHECK((t.Flags(0) & ITEM_ERROR) != 0);
        CHECK(ReadBytes(t.LocalFile(L"r.bin")) == server.substr(0, 5000));
        CHECK(CountHolding(t.Sent("download.none"), "status=cancel") == 1);
        CHECK(ReadBytes(t.LocalFile(L"s.bin")) == "next one");
        CheckEnded(t);
    }
    SUBCASE("an upload the server says it has more of than there is") {
        TransferStand t;
        // The two files are equally long but made from different seeds, so bytes of one that ended
        // up in the other would be noticed.
        for (unsigned i : {1u, 2u}) REQUIRE(WriteBytes(t.LocalFile(i == 1 ? L"u.bin" : L"v.bin"), Bytes(7000, i)));
        t.relay.hold = [&](CQuarvParse& reply) {
            if (reply.IsCommand("upload") && reply.Check("name", L"u.bin") && reply.Check("status", L"ok")) {
                // One byte more than the file's 7,000, the smallest value that lies outside it.
                reply.SetInt64("size", 7001);
                reply.Build();
            }
            return false;
        };
        t.AddUpload(L"u.bin", t.local, L"/", false, 7000);
        t.AddUpload(L"v.bin", t.local, L"/", false, 7000);
        t.Run();
        CHECK((t.Flags(0) & ITEM_ERROR) != 0);
        CHECK(ReadBytes(t.LocalFile(L"u.bin")) == Bytes(7000, 1));
        CHECK(ReadBytes(t.ServerFile(L"v.bin")) == Bytes(7000, 2));
        CheckEnded(t);
    }
}

TEST_CASE("A transfer reply counts only while the window's own start waits for it") {
    TransferStand t;
    REQUIRE(WriteBytes(t.ServerFile(L"x.bin"), "x"));
    t.AddDownload(L"x.bin", L"/", t.local, false, 1);
    CQuarvParse stray;
    stray.Reset();
    stray.SetCommand("file");
    stray.SetSubCommand("transfer");
    stray.SetString("status", L"ok");
    stray.SetInt("num", 12345);
    stray.Build();
    // The message is posted and handled later, so it carries a clone and not the address of the
    // local object.
    t.window.PostMessage(WM_QUARV_COMMAND, MM_TRANSFER, reinterpret_cast<LPARAM>(stray.Clone()));
    qvtest::Pump(300);
    // No request, no number and no transfer bit: the stray "ok" must neither start the queue nor
    // leave a trace that the real start would meet.
    CHECK(t.Requests("download") == 0);
    CHECK(t.window.GetTransferNumber() == 0);
    CHECK((t.relay.m_pSocket->GetStatus() & SOCK_STATUS_TRANSFER) == 0);
    t.Run();
    CHECK(t.window.GetTransferNumber() != 0);
    // The run must use the number from the reply to its own request, not the one that came
    // uninvited.
    CHECK(t.window.GetTransferNumber() != 12345);
    CHECK(ReadBytes(t.LocalFile(L"x.bin")) == "x");
}

TEST_CASE("A result that comes after its row went is left alone and the item goes after it") {
    TransferStand t;
    REQUIRE(WriteBytes(t.ServerFile(L"late.bin"), Bytes(40000, 1)));
    t.AddDownload(L"late.bin", L"/", t.local, false, 40000);
    // Slows the server's frames, so that the row is still current when the test looks for its
    // item.
    t.stand.server.SetFramePause(100);
    t.Start();
    REQUIRE(qvtest::PumpUntil([&] { return t.window.GetCurrentItem() != nullptr; }, 20000));
    CQuarvFileTransfer* item = t.window.GetCurrentItem();
    // The worker posts its result; before the window takes it, the window is reset.
    for (int i = 0; i < 2000 && item->IsWorking(); ++i) Sleep(5);
    REQUIRE_FALSE(item->IsWorking());
    t.window.OnCancel();
    CHECK(t.window.GetRowCount() == 0);
    // The row is gone, but the item has to outlive it, because the posted result still refers to
    // it. It is kept as retired until that message has been handled.
    CHECK(t.window.GetRetiredCount() == 1);
    // Now the late result is delivered. Handling it must release the retired item and do nothing
    // more.
    qvtest::Pump(300);
    CHECK(t.window.GetRetiredCount() == 0);
    CHECK(t.Ends() == 0);  // the late result started nothing
    CHECK(t.look.boxes.boxes.empty());
    CHECK(t.Sent("download.none").size() == 1u);
}

TEST_CASE("The window does not sleep between rows") {
    TransferStand t;
    // Empty files keep the transfers themselves short. With 40 rows a fixed pause between rows
    // would show up many times in the count.
    const int files = 40;
    for (int i = 0; i < files; ++i) {
        std::wstring name = L"e" + std::to_wstring(i) + L".txt";
        REQUIRE(WriteBytes(t.ServerFile(name), ""));
        t.AddDownload(name, L"/", t.local, false, 0);
    }
    int pauses = 0;
    {
        // The counter lives for the run alone. Its block ends before the checks, so the import
        // slots are restored by then and the count is kept in a variable outside.
        UiSleepCounter sleeps;
        REQUIRE(sleeps.Hooked());
        t.Start();
        REQUIRE(t.WaitForEnd(1, 60000));
        pauses = sleeps.Pauses();
    }
    for (int row = 0; row < files; ++row) CHECK((t.Flags(row) & ITEM_COMPLETE) != 0);
    // Between rows the window waits for its timer thread to end, never for a fixed time.
    CHECK(pauses == 0);
    CHECK_FALSE(t.window.IsTimerRunning());
}

TEST_CASE("An upload folder is expanded without following links inside it") {
    TransferStand t;
    REQUIRE(MakeFolder(t.LocalFile(L"box")));
    REQUIRE(WriteBytes(t.LocalFile(L"box\\own.txt"), "own"));
    // This folder lies beside "box", not in it, so the link is the one way by which the upload
    // could reach outside.txt.
    REQUIRE(MakeFolder(t.LocalFile(L"elsewhere")));
    REQUIRE(WriteBytes(t.LocalFile(L"elsewhere\\outside.txt"), "outside"));
    const std::wstring link = t.LocalFile(L"box\\link");
    // Making a link may need a right that the user lacks. The test then reports the reason and
    // ends without a failure.
    if (!MakeFolderLink(link, t.LocalFile(L"elsewhere"))) {
        MESSAGE("skipped: no folder link can be made here, error " << GetLastError());
        return;
    }
    t.AddUpload(L"box", t.local, L"/", true, 0);
    t.Run();
    CHECK(ReadBytes(t.ServerFile(L"box\\own.txt")) == "own");
    CHECK(ReadBytes(t.ServerFile(L"box\\link\\outside.txt")) == "<missing>");
    // The two rows are the folder and own.txt: the link gets no row of its own.
    CHECK(t.window.GetRowCount() == 2);
    // Removing a folder link takes away the link and leaves the folder it points to.
    RemoveDirectoryW(link.c_str());
}
