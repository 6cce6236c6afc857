// The transfer workers and the transfer channel against a devserver on a loopback address of the
// test's own: files go both ways byte for byte, resume, pause, cancel, and fail cleanly.
#include "tests/common/TransferFixtures.h"
#include <ws2tcpip.h>

using qvxfer::Bytes;
using qvxfer::Difference;
using qvxfer::ReadBytes;
using qvxfer::Run;
using qvxfer::WriteBytes;

namespace {

// Empty, one byte, one frame, a frame and a byte, one whole gathered write of frames, one and a
// byte, and several gathered writes.
const size_t kSizes[] = {0, 1, 8000, 8001, 131 * 8000, 131 * 8000 + 1, 3 * 1024 * 1024 + 17};

// Derives the name from the size alone, so each size in kSizes gets a file of its own: 8001 gives
// "file-8001.bin". The result checks below search for the common "file-" prefix, so a change here
// has to be made there too.
std::wstring NameOf(size_t size) { return L"file-" + std::to_wstring(size) + L".bin"; }

// A local disk that fills up: writes take the budget, then write less and then nothing.
class CFullDiskTransfer : public CQuarvFileTransfer {
public:
    using CQuarvFileTransfer::CQuarvFileTransfer;
    // While the budget covers the whole request, the base class does the real write. The first
    // request it does not cover gets what is left, and later non-empty ones get 0 bytes. With a
    // budget of 20123 and requests of 8000, the results are 8000, 8000, 4123 and then 0.
    UINT Write(const void* bytes, UINT count) override {
        if (budget >= count) {
            budget -= count;
            return CQuarvFileTransfer::Write(bytes, count);
        }
        // The cast loses nothing: this point is reached only when budget is below count, which is
        // itself a UINT.
        UINT part = static_cast<UINT>(budget);
        budget = 0;
        UINT written = part ? CQuarvFileTransfer::Write(bytes, part) : 0;
        // Set after the base call, so that the disk-full code is what remains whatever the base
        // write left there. It is set for a partial write as well, because some of the request was
        // lost.
        m_dwIoError = ERROR_DISK_FULL;
        return written;
    }
    size_t budget = 0;
};

// A local file that cannot be read on past some bytes.
class CBadSectorTransfer : public CQuarvFileTransfer {
public:
    using CQuarvFileTransfer::CQuarvFileTransfer;
    // Serves goodBytes bytes through the base class and then fails each further call with 0 bytes
    // and ERROR_CRC. An item whose goodBytes is not set fails at its first read.
    UINT ReadInto(void* bytes, UINT count) override {
        if (goodBytes == 0) {
            m_dwIoError = ERROR_CRC;
            return 0;
        }
        // The request is cut to the bytes still good, so the last successful read can be short:
        // 24100 good bytes asked for 8000 at a time come as 8000, 8000, 8000 and 100. The count is
        // lowered by what was really read, not by what was asked for.
        UINT n = CQuarvFileTransfer::ReadInto(bytes, count < goodBytes ? count : goodBytes);
        goodBytes -= n;
        return n;
    }
    UINT goodBytes = 0;
};

// A system that has no thread to give.
class CNoThreadTransfer : public CQuarvFileTransfer {
public:
    using CQuarvFileTransfer::CQuarvFileTransfer;

protected:
    // Reports failure the way a thread call does, with a null handle and the reason in the last
    // error. The last part of the worker-joining test relies on this to make Start return
    // SOCK_ERROR_THREAD and post an error result.
    HANDLE BeginThread(unsigned(__stdcall*)(void*), unsigned*) override {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
};

// Builds the same kind of download as run.DownloadItem, but of the failing class. The plain item
// is made only to take its m_nSize, so the server file has to exist first. The item gets a pointer
// to run.owner and must not outlive the run. Its budget starts at 0, so the caller sets one before
// the download starts.
std::unique_ptr<CFullDiskTransfer> FullDiskItem(Run& run, const std::wstring& name) {
    auto plain = run.DownloadItem(name);
    CQuarvParse record;
    record.Reset();
    record.SetCommand("file");
    record.SetString("name", name.c_str());
    record.SetInt64("size", plain->m_nSize);
    record.SetString("status", L"server");
    record.SetString("type", L"F");
    record.SetString("path", L"/");
    record.SetString("target", run.LocalFolder().c_str());
    return std::make_unique<CFullDiskTransfer>(&run.owner, 0, &record);
}

// Builds an upload of whichever transfer class the test names. Compared with a download record,
// the status is "client" and the folders change places: path is the local folder and target the
// server's root. The size is taken from the local file, so that file must be written before this
// is called.
template <class Item>
std::unique_ptr<Item> UploadItemOf(Run& run, const std::wstring& name) {
    CQuarvParse record;
    record.Reset();
    record.SetCommand("file");
    record.SetString("name", name.c_str());
    record.SetInt64("size", static_cast<__int64>(ReadBytes(run.LocalFile(name)).size()));
    record.SetString("status", L"client");
    record.SetString("type", L"F");
    record.SetString("path", run.LocalFolder().c_str());
    record.SetString("target", L"/");
    return std::make_unique<Item>(&run.owner, 0, &record);
}

// Thread routine that takes one connection and closes it without sending a byte, so the client
// waits for a greeting that never comes. It reads the caller's SOCKET through the pointer, so that
// variable has to stay alive until the accept call has been made.
DWORD WINAPI AcceptAndClose(void* listener) {
    SOCKET s = accept(*static_cast<SOCKET*>(listener), nullptr, nullptr);
    if (s != INVALID_SOCKET) closesocket(s);
    return 0;
}

// The done count stops growing: it is the same over the whole span.
bool HoldsStill(const CQuarvFile& item, DWORD spanMs) {
    LONGLONG before = item.GetDone();
    qvtest::Pump(spanMs);
    return item.GetDone() == before;
}

}

// The sizes run through a single Run, so the files follow each other on one channel and any bytes
// left over from one would spoil the next. That is also why the shared total is compared with a
// running sum and not with the size of the current file.
TEST_CASE("Downloads of empty one-byte frame-sized and multi-megabyte files arrive byte for byte") {
    Run run;
    LONGLONG all = 0;
    for (size_t size : kSizes) {
        INFO("file of " << size << " bytes");
        std::string bytes = Bytes(size, static_cast<unsigned>(size));
        REQUIRE(WriteBytes(run.ServerFile(NameOf(size)), bytes));
        auto item = run.DownloadItem(NameOf(size));
        REQUIRE(run.StartDownload(*item, L"start", L"none") == "ok");
        CHECK(run.Finish(*item) == "end");
        std::string got = ReadBytes(run.LocalFile(NameOf(size)));
        CHECK_MESSAGE(got == bytes, Difference(bytes, got));
        CHECK(item->GetDone() == static_cast<LONGLONG>(size));
        // The expected total builds up over the rows: 0, 1, 8001, 16002, 1064002, 2112003 and
        // finally 5257748.
        all += static_cast<LONGLONG>(size);
        CHECK(run.total.GetDone() == all);
        // The result names the item; it is the record the owner was posted.
        const auto results = run.owner.Of(MM_DOWNLOAD);
        REQUIRE(!results.empty());
        // The size field of the posted result is 0 whatever the file's length, so the byte count
        // has to be checked through GetDone. The searched text stops at the part of the name that
        // the files share, which lets one string serve all rows.
        CHECK(results.back().line.find("download.none?status=end&size=0&name=file-") != std::string::npos);
    }
    CHECK(run.stand.server.RequestCount("transfer.download.end") == static_cast<int>(std::size(kSizes)));
    // One channel carried every file.
    CHECK(run.stand.server.ConnectionCount(9902) == 1);
}

// The upload counterpart of the test above. The client's "end" result says only that the worker is
// done, while the server may still be writing, so the checks on the server's side poll before they
// compare.
TEST_CASE("Uploads of empty one-byte frame-sized and multi-megabyte files arrive byte for byte") {
    Run run;
    LONGLONG all = 0;
    for (size_t size : kSizes) {
        INFO("file of " << size << " bytes");
        std::string bytes = Bytes(size, static_cast<unsigned>(size) + 7);
        REQUIRE(WriteBytes(run.LocalFile(NameOf(size)), bytes));
        auto item = run.UploadItem(NameOf(size));
        REQUIRE(run.StartUpload(*item, nullptr) == "ok");
        CHECK(run.Finish(*item) == "end");
        // Wait for the length first and compare contents afterwards; reading straight after Finish
        // could catch a file that the server has not finished writing.
        CHECK(qvtest::PumpUntil([&] { return ReadBytes(run.ServerFile(NameOf(size))).size() == size; }, 5000));
        std::string got = ReadBytes(run.ServerFile(NameOf(size)));
        CHECK_MESSAGE(got == bytes, Difference(bytes, got));
        all += static_cast<LONGLONG>(size);
        CHECK(run.total.GetDone() == all);
        CHECK(run.owner.Of(MM_UPLOAD).back().line.find("upload.none?status=end&size=0&name=file-") !=
              std::string::npos);
    }
    CHECK(qvtest::PumpUntil(
        [&] { return run.stand.server.RequestCount("transfer.upload.end") == static_cast<int>(std::size(kSizes)); },
        5000));
    // The closing "upload" "end" lines are not answered: the next reply is the grant's own.
    CHECK(run.Grant() != 0);
    // Two "upload" requests for each file, the start and the closing "end", so seven files make
    // 14.
    CHECK(run.stand.server.RequestCount("upload") == 2 * static_cast<int>(std::size(kSizes)));
}

// The two directions report different sizes in their replies. For a download it is the full length
// of the server's file, here 100003; for an upload it is the length of the part the server already
// holds, here 50000, which is where the client goes on.
TEST_CASE("A download resumes from the local part and an upload from the part the server holds") {
    Run run;
    const std::string bytes = Bytes(100003, 11);
    REQUIRE(WriteBytes(run.ServerFile(L"down.bin"), bytes));
    REQUIRE(WriteBytes(run.LocalFile(L"down.bin"), bytes.substr(0, 41234)));
    auto down = run.DownloadItem(L"down.bin");
    REQUIRE(run.StartDownload(*down, L"exist", L"join") == "exist");
    CHECK(run.lastReply.GetInt64("size") == 100003);
    CHECK(run.Finish(*down) == "end");
    std::string got = ReadBytes(run.LocalFile(L"down.bin"));
    CHECK_MESSAGE(got == bytes, Difference(bytes, got));
    // Only the missing part travelled.
    CHECK(run.total.GetDone() == 100003);
    // The done counts cover the whole file and not just this run's share: the 41234 bytes already
    // on disk plus the 58769 that were missing make 100003.
    CHECK(down->GetDone() == 100003);

    const std::string up = Bytes(90001, 12);
    REQUIRE(WriteBytes(run.LocalFile(L"up.bin"), up));
    REQUIRE(WriteBytes(run.ServerFile(L"up.bin"), up.substr(0, 50000)));
    auto item = run.UploadItem(L"up.bin");
    REQUIRE(run.StartUpload(*item, L"join") == "ok");
    CHECK(run.lastReply.GetInt64("size") == 50000);
    CHECK(run.Finish(*item) == "end");
    CHECK(qvtest::PumpUntil([&] { return run.stand.server.RequestCount("transfer.upload.end") == 1; }, 5000));
    got = ReadBytes(run.ServerFile(L"up.bin"));
    CHECK_MESSAGE(got == up, Difference(up, got));
}

// Covers both ways a download can begin at byte 0 over an existing file: an explicit overwrite,
// and a resume request whose local file is already as long as the server's or longer. In the
// second case the reply is "ok" and not "exist", although the request asked to join.
TEST_CASE("A download from the start replaces a longer local file with nothing of its tail left") {
    Run run;
    struct Row {
        const char* what;
        const wchar_t* status;
        const wchar_t* option;
        size_t localSize;  // an older local file of other bytes
    };
    const Row rows[] = {
        {"overwrite of a longer file", L"start", L"over", 20000},
        {"resume of a file as long as the server's", L"exist", L"join", 5000},
        {"resume of a file longer than the server's", L"exist", L"join", 9000},
    };
    int n = 0;
    for (const Row& row : rows) {
        INFO(row.what);
        std::wstring name = L"replace-" + std::to_wstring(++n) + L".bin";
        const std::string bytes = Bytes(5000, 21 + n);
        REQUIRE(WriteBytes(run.ServerFile(name), bytes));
        // The old file is filled with one repeated letter so that leftovers show up in the
        // comparison. In the first row, writing 5000 bytes over 20000 without cutting the file
        // would leave 15000 of them at the end.
        REQUIRE(WriteBytes(run.LocalFile(name), std::string(row.localSize, 'X')));
        auto item = run.DownloadItem(name);
        // Nothing is left to resume: the server sends the whole file and the client writes it from 0.
        CHECK(run.StartDownload(*item, row.status, row.option) == "ok");
        CHECK(run.Finish(*item) == "end");
        std::string got = ReadBytes(run.LocalFile(name));
        CHECK_MESSAGE(got == bytes, Difference(bytes, got));
    }
}

// Pausing a download takes both sides: the item marks itself paused so that receive time-outs are
// tolerated, and a line posted to the owner as MM_SEND asks the server to hold its frames. The
// short receive time-out lets several of them expire during the pause.
TEST_CASE("Pause and resume of a download go to the server and the file still arrives whole") {
    Run run;
    GetSocketManager()->GetSocket()->SetReceiveTimeout(300);
    const std::string bytes = Bytes(1200000, 31);
    auto item = run.StartSlowDownload(L"slow.bin", bytes);
    REQUIRE(item);

    item->SendMessage(WM_QUARV_COMMAND, MM_PAUSE, 0);
    // For a download the flag is already set when SendMessage returns, so it is read at once. The
    // upload test below has to poll, because there the worker sets the flag.
    CHECK((item->m_nFlags & ITEM_PAUSED) != 0);
    CHECK(item->IsPaused());
    REQUIRE(run.owner.WaitFor(MM_SEND, 1, 2000));
    CQuarvParse pause;
    pause.Reset();
    REQUIRE(pause.Parse(run.owner.Of(MM_SEND)[0].line.c_str()) == PARSE_OK);
    CHECK(pause.IsCommand("download"));
    CHECK(qvsock::Field(pause, "status") == "pause");
    // The number ties the request to this file's grant; the server is told which transfer to hold
    // by it and not by a name.
    CHECK(pause.GetInt("num") == run.lastSequence);
    // The frames on their way still arrive; then nothing, past several receive time-outs.
    qvtest::Pump(500);
    CHECK(HoldsStill(*item, 1200));
    CHECK(item->IsWorking());
    // An empty list shows that the expired receives were not turned into a result while the item
    // was paused.
    CHECK(run.owner.Of(MM_DOWNLOAD).empty());

    item->SendMessage(WM_QUARV_COMMAND, MM_RESUME, 0);
    CHECK((item->m_nFlags & ITEM_PAUSED) == 0);
    REQUIRE(run.owner.WaitFor(MM_SEND, 2, 2000));
    CHECK(run.owner.Of(MM_SEND)[1].status == "resume");
    run.stand.server.SetFramePause(0);
    CHECK(run.Finish(*item) == "end");
    std::string got = ReadBytes(run.LocalFile(L"slow.bin"));
    CHECK_MESSAGE(got == bytes, Difference(bytes, got));
}

// In an upload the client is the sender, so holding its own frames is enough. No MM_SEND line is
// posted, and the server sees just the two requests that an unpaused upload would make.
TEST_CASE("Pause and resume of an upload stop the frames in the client alone") {
    Run run;
    const std::string bytes = Bytes(1600000, 41);
    REQUIRE(WriteBytes(run.LocalFile(L"up.bin"), bytes));
    auto item = run.UploadItem(L"up.bin");
    REQUIRE(run.StartUpload(*item, nullptr) == "ok");
    // Waits for 16000 bytes, which is two frames out of 200, so that the pause lands inside the
    // file and not before its first frame.
    REQUIRE(qvxfer::WaitUntilDone(*item, 16000, 10000));
    item->SendMessage(WM_QUARV_COMMAND, MM_PAUSE, 0);
    // The worker marks itself paused.
    CHECK(qvtest::PumpUntil([&] { return (item->m_nFlags & ITEM_PAUSED) != 0; }, 2000));
    CHECK(HoldsStill(*item, 800));
    // Guards the check above: an upload that had already sent everything would hold still as well,
    // and the pause would prove nothing.
    CHECK(item->GetDone() < static_cast<LONGLONG>(bytes.size()));
    item->SendMessage(WM_QUARV_COMMAND, MM_RESUME, 0);
    CHECK(qvtest::PumpUntil([&] { return (item->m_nFlags & ITEM_PAUSED) == 0; }, 2000));
    CHECK(run.Finish(*item) == "end");
    CHECK(run.owner.Of(MM_SEND).empty());
    // The start and the closing "end", and nothing between them.
    CHECK(qvtest::PumpUntil([&] { return run.stand.server.RequestCount("upload") == 2; }, 5000));
    CHECK(qvtest::PumpUntil([&] { return run.stand.server.RequestCount("transfer.upload.end") == 1; }, 5000));
    std::string got = ReadBytes(run.ServerFile(L"up.bin"));
    CHECK_MESSAGE(got == bytes, Difference(bytes, got));
}

// A cancelled transfer ends with the same "end" status as a complete one, so the test tells them
// apart by a done count below the file's size. Both cancels leave the channel at a frame boundary,
// which the last file proves by arriving whole on the same connection.
TEST_CASE("Cancel ends an upload with its end frame and a download through the server with the channel in step") {
    Run run;
    const std::string bytes = Bytes(3000000, 51);
    REQUIRE(WriteBytes(run.LocalFile(L"up.bin"), bytes));
    auto up = run.UploadItem(L"up.bin");
    REQUIRE(run.StartUpload(*up, nullptr) == "ok");
    REQUIRE(qvxfer::WaitUntilDone(*up, 16000, 10000));
    up->SendMessage(WM_QUARV_COMMAND, MM_CANCEL, 0);
    CHECK_FALSE(up->IsWorking());  // cancel waits for the worker
    CHECK(run.Finish(*up) == "end");
    CHECK(up->GetDone() < static_cast<LONGLONG>(bytes.size()));
    CHECK(qvtest::PumpUntil([&] { return run.stand.server.RequestCount("transfer.upload.end") == 1; }, 5000));
    // After a cancel the server's file must hold exactly the bytes the client counted, because a
    // later join goes on from that length. The preceding wait for the end count keeps this from
    // reading a file still being written.
    CHECK(ReadBytes(run.ServerFile(L"up.bin")).size() == static_cast<size_t>(up->GetDone()));

    // A download is cancelled on the main connection; the server ends the file with its end frame.
    run.stand.server.SetFramePause(2);
    REQUIRE(WriteBytes(run.ServerFile(L"down.bin"), bytes));
    auto down = run.DownloadItem(L"down.bin");
    REQUIRE(run.StartDownload(*down, L"start", L"none") == "ok");
    REQUIRE(qvxfer::WaitUntilDone(*down, 16000, 10000));
    CQuarvParse cancel;
    cancel.Reset();
    cancel.SetCommand("download");
    cancel.SetString("status", L"cancel");
    cancel.SetInt64("size", down->GetDone());
    // The cancel carries the transfer's own number, taken from the item, so that the server knows
    // which running file to end.
    cancel.SetInt("num", down->GetSequence());
    REQUIRE(run.Send(cancel));
    CHECK(run.Finish(*down) == "end");
    CHECK(down->GetDone() < static_cast<LONGLONG>(bytes.size()));
    run.stand.server.SetFramePause(0);

    // The channel is in step: the next file arrives whole on it.
    const std::string next = Bytes(30000, 52);
    REQUIRE(WriteBytes(run.ServerFile(L"next.bin"), next));
    auto after = run.DownloadItem(L"next.bin");
    REQUIRE(run.StartDownload(*after, L"start", L"none") == "ok");
    CHECK(run.Finish(*after) == "end");
    CHECK(ReadBytes(run.LocalFile(L"next.bin")) == next);
    CHECK(run.stand.server.ConnectionCount(9902) == 1);
}

// Here the worker is stopped without asking the server, so frames of the old file may still be on
// their way. Kept open, the channel would deliver them as the start of the next file; dropping it
// and opening a new one avoids that.
TEST_CASE("A download told to cancel by its thread message drops the channel it can no longer keep in step") {
    Run run;
    run.stand.server.SetFramePause(2);
    REQUIRE(WriteBytes(run.ServerFile(L"down.bin"), Bytes(2000000, 53)));
    auto down = run.DownloadItem(L"down.bin");
    REQUIRE(run.StartDownload(*down, L"start", L"none") == "ok");
    REQUIRE(qvxfer::WaitUntilDone(*down, 16000, 10000));
    down->SendMessage(WM_QUARV_COMMAND, MM_CANCEL, 0);
    CHECK(run.Finish(*down) == "end");
    CHECK_FALSE(GetSocketManager()->IsConnected());
    // The next run opens a new channel, and files arrive whole on it.
    run.stand.server.SetFramePause(0);
    REQUIRE(run.Open() == 0);
    const std::string next = Bytes(20000, 54);
    REQUIRE(WriteBytes(run.ServerFile(L"next.bin"), next));
    auto after = run.DownloadItem(L"next.bin");
    REQUIRE(run.StartDownload(*after, L"start", L"none") == "ok");
    CHECK(run.Finish(*after) == "end");
    CHECK(ReadBytes(run.LocalFile(L"next.bin")) == next);
}

// The drop limit stays set for both directions, so the reopened channel is cut during the upload
// too. The local file of 4000000 bytes is far above the limit of 100000, which makes sure the cut
// comes before the end frame.
TEST_CASE("A channel that the server drops in the middle of a file ends the item with an error") {
    Run run;
    run.stand.server.SetDropChannelAfter(100000);
    REQUIRE(WriteBytes(run.ServerFile(L"down.bin"), Bytes(1000000, 61)));
    auto down = run.DownloadItem(L"down.bin");
    REQUIRE(run.StartDownload(*down, L"start", L"none") == "ok");
    CHECK(run.Finish(*down) == "error");
    CHECK_FALSE(GetSocketManager()->IsConnected());

    REQUIRE(run.Open() == 0);
    CHECK(run.stand.server.ConnectionCount(9902) == 2);
    REQUIRE(WriteBytes(run.LocalFile(L"up.bin"), Bytes(4000000, 62)));
    auto up = run.UploadItem(L"up.bin");
    REQUIRE(run.StartUpload(*up, nullptr) == "ok");
    CHECK(run.Finish(*up) == "error");
    CHECK(run.stand.server.RequestCount("transfer.upload.end") == 0);
    CHECK_FALSE(GetSocketManager()->IsConnected());

    // The next run connects again and moves whole files.
    run.stand.server.SetDropChannelAfter(0);
    REQUIRE(run.Open() == 0);
    auto again = run.DownloadItem(L"down.bin");
    // The failed first attempt may have left a part of down.bin in the local folder, hence "over"
    // and not "none".
    REQUIRE(run.StartDownload(*again, L"start", L"over") == "ok");
    CHECK(run.Finish(*again) == "end");
    // The expected bytes are made a second time and not kept, which relies on Bytes giving the
    // same content for the same two arguments.
    CHECK(ReadBytes(run.LocalFile(L"down.bin")) == Bytes(1000000, 61));
}

TEST_CASE("A paused download waits out only its receive time-out and ends with an error on any other failure") {
    Run run;
    GetSocketManager()->GetSocket()->SetReceiveTimeout(300);
    run.stand.server.SetFramePause(2);
    REQUIRE(WriteBytes(run.ServerFile(L"down.bin"), Bytes(2000000, 71)));

    // Not paused in the client: the server's silence is a time-out, and that is an error.
    auto silent = run.DownloadItem(L"down.bin");
    REQUIRE(run.StartDownload(*silent, L"start", L"none") == "ok");
    REQUIRE(qvxfer::WaitUntilDone(*silent, 8000, 10000));
    CQuarvParse hold;
    hold.Reset();
    hold.SetCommand("download");
    hold.SetString("status", L"pause");
    hold.SetInt("num", run.lastSequence);
    // Sent past the item, straight to the server, so the item does not know that it is paused. The
    // server falls silent and the next receive time-out of 300 ms counts as a failure.
    REQUIRE(run.Send(hold));
    CHECK(run.Finish(*silent, 10000) == "error");

    // Paused: time-outs are waited out, but a channel that fails ends the item.
    REQUIRE(run.Open() == 0);
    // The same server file is fetched again after the error, so "over" is needed to replace the
    // part that the first item left.
    auto paused = run.DownloadItem(L"down.bin");
    REQUIRE(run.StartDownload(*paused, L"start", L"over") == "ok");
    REQUIRE(qvxfer::WaitUntilDone(*paused, 8000, 10000));
    paused->SendMessage(WM_QUARV_COMMAND, MM_PAUSE, 0);
    // One second lets about three receive time-outs of 300 ms expire; the item must still be
    // working afterwards.
    qvtest::Pump(1000);
    CHECK(paused->IsWorking());
    run.stand.server.DropTransferChannels();
    CHECK(run.Finish(*paused, 10000) == "error");
}

// When the disk fails, the worker stops writing but still has to read the rest of the file off the
// channel. Otherwise the remaining frames would be taken for the next file, so each row ends by
// fetching a second file and the connection count must stay at one.
TEST_CASE("A local write that fails or writes less ends a download with an error and the channel stays usable") {
    Run run;
    struct Row {
        const char* what;
        size_t budget;
    };
    // The second budget of 20123 is two whole frames of 8000 and 4123 bytes of a third, so the
    // failure falls inside a frame and not on its edge.
    const Row rows[] = {{"a write that fails at once", 0}, {"a write that writes less", 20000 + 123}};
    const std::string bytes = Bytes(200000, 81);
    REQUIRE(WriteBytes(run.ServerFile(L"big.bin"), bytes));
    for (const Row& row : rows) {
        INFO(row.what);
        auto item = FullDiskItem(run, L"big.bin");
        item->budget = row.budget;
        REQUIRE(run.StartDownload(*item, L"start", L"over") == "ok");
        CHECK(run.Finish(*item) == "error");
        // Only bytes the disk accepted are counted, not those received, so the count equals the
        // budget exactly and matches what a later resume would find in the file.
        CHECK(item->GetDone() == static_cast<LONGLONG>(row.budget));
        // The rest of the file was read off the channel: the next file arrives whole on it.
        const std::string next = Bytes(9000, 82);
        REQUIRE(WriteBytes(run.ServerFile(L"next.bin"), next));
        auto after = run.DownloadItem(L"next.bin");
        // The second row finds next.bin from the first one in the local folder, so the fetch has
        // to allow overwriting.
        REQUIRE(run.StartDownload(*after, L"start", L"over") == "ok");
        CHECK(run.Finish(*after) == "end");
        CHECK(ReadBytes(run.LocalFile(L"next.bin")) == next);
    }
    CHECK(GetSocketManager()->IsConnected());
    CHECK(run.stand.server.ConnectionCount(9902) == 1);
}

// An end frame would tell the server that the file is complete. After a read error the client
// therefore closes the channel in the middle of the file, which the server records as a cut and
// not as an end.
TEST_CASE("A local read error ends an upload with an error and without the end frame") {
    Run run;
    REQUIRE(WriteBytes(run.LocalFile(L"up.bin"), Bytes(100000, 91)));
    auto item = UploadItemOf<CBadSectorTransfer>(run, L"up.bin");
    // Three whole frames and a part of one are read before the failure.
    item->goodBytes = 3 * 8000 + 100;
    REQUIRE(run.StartUpload(*item, nullptr) == "ok");
    CHECK(run.Finish(*item) == "error");
    // The part of a frame read before the failure counts as well: 3 * 8000 + 100 = 24100.
    CHECK(item->GetDone() == 3 * 8000 + 100);
    // The server saw its channel end inside the file, never an end frame.
    CHECK(qvtest::PumpUntil([&] { return run.stand.server.RequestCount("transfer.upload.cut") == 1; }, 5000));
    CHECK(run.stand.server.RequestCount("transfer.upload.end") == 0);
    CHECK_FALSE(GetSocketManager()->IsConnected());
}

// Walks through the stages of Connect in order: no listener, a listener without a greeting, a
// refused introduction, then success. After each failure the manager must report itself
// unconnected, so that the next call starts afresh. The server is not started until the third
// stage, which leaves its port free for the plain listener.
TEST_CASE("Connect reports a failed connect greeting or introduction and the next run tries again") {
    qvsock::Stand stand(false);
    CQuarvSocketManager* manager = GetSocketManager();
    manager->GetSocket()->SetReceiveTimeout(3000);

    // Nothing listens.
    CHECK(manager->Connect(5) == -WSAECONNREFUSED);
    CHECK_FALSE(manager->IsConnected());

    // Something listens and closes before its greeting.
    {
        SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = qvtest::SocketAddress(stand.options.address, 9902);
        REQUIRE(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0);
        REQUIRE(listen(listener, 1) == 0);
        HANDLE closer = CreateThread(nullptr, 0, &AcceptAndClose, &listener, 0, nullptr);
        CHECK(manager->Connect(5) < 0);
        CHECK_FALSE(manager->IsConnected());
        // The thread holds a pointer to the listener variable of this block, so it is waited for
        // before the socket is closed and the variable goes out of scope.
        WaitForSingleObject(closer, 5000);
        CloseHandle(closer);
        closesocket(listener);
    }

    // The server takes no introduction.
    stand.Start();
    stand.server.SetRefuseChannels(true);
    CHECK(manager->Connect(5) < 0);
    CHECK_FALSE(manager->IsConnected());
    CHECK(stand.Log().size() > 0);
    CHECK(stand.CountLog("[M] Socket Manager Connect 26 devserver transfer channel.") == 1);

    // The next try opens the channel; a connected manager does nothing more.
    stand.server.SetRefuseChannels(false);
    CHECK(manager->Connect(5) == 0);
    CHECK(manager->IsConnected());
    CHECK(manager->GetSocket()->GetStatus(SOCK_STATUS_CONNECTED));
    CHECK(manager->Connect(6) == 0);
    // Gives a second introduction, if Connect(6) had wrongly sent one, time to reach the server
    // before the counts are read.
    qvtest::Pump(200);
    CHECK(stand.server.RequestCount("channel") == 1);
    // The two connections are the refused one and the one that succeeded. The first two stages
    // never reached this server, and Connect(6) on an open channel adds none.
    CHECK(stand.server.ConnectionCount(9902) == 2);
    CHECK(stand.CountLog("[M] Socket Manager Connect 2 ok.") == 1);
    manager->Close();
    CHECK_FALSE(manager->IsConnected());
    CHECK(stand.CountLog("[M] Socket Manager Close.") == 1);
    CHECK(manager->Connect(7) == 0);
    CHECK(stand.server.ConnectionCount(9902) == 3);
    manager->Close();
    // The manager is not the test's own, so its normal time-out is put back for whatever uses it
    // next.
    manager->GetSocket()->SetReceiveTimeout(SOCK_RECEIVE_TIMEOUT);
}

// The first part destroys or closes an item whose worker is blocked in a receive; the second makes
// the start of the thread fail. In both, the worker must be gone when the call returns, since it
// uses the item's memory.
TEST_CASE("A worker is joined before its item goes and one that cannot start posts an error") {
    // Deleted, or closed by a caller that knows it only as a plain item.
    for (bool deleted : {true, false}) {
        CAPTURE(deleted);
        Run held;
        REQUIRE(WriteBytes(held.ServerFile(L"down.bin"), Bytes(500000, 101)));
        // The server holds the frames back: the worker waits in a receive of a minute.
        GetSocketManager()->GetSocket()->SetReceiveTimeout(SOCK_RECEIVE_TIMEOUT);
        held.stand.server.SetFramePause(5);
        auto item = held.DownloadItem(L"down.bin");
        REQUIRE(held.StartDownload(*item, L"start", L"none") == "ok");
        CQuarvParse hold;
        hold.Reset();
        hold.SetCommand("download");
        hold.SetString("status", L"pause");
        hold.SetInt("num", held.lastSequence);
        REQUIRE(held.Send(hold));
        REQUIRE(qvxfer::WaitUntilDone(*item, 1, 10000));
        // Lets the frames sent before the hold took effect be consumed, so that the worker is
        // really blocked in its receive when it is stopped.
        qvtest::Pump(300);
        REQUIRE(item->IsWorking());
        DWORD start = GetTickCount();
        if (deleted) {
            item.reset();
        } else {
            // The call goes through the base type on purpose: it stops the worker only if Close is
            // dispatched to the transfer class.
            static_cast<CQuarvFile*>(item.get())->Close();
            CHECK_FALSE(item->IsWorking());
        }
        // The receive time-out is far longer than five seconds, so finishing sooner shows that the
        // blocked receive was broken off and not waited out.
        CHECK(GetTickCount() - start < 5000);
        CHECK_FALSE(GetSocketManager()->IsConnected());
        qvtest::Pump(200);
        CHECK(held.owner.Of(MM_DOWNLOAD).empty());  // nobody is left to take a result
    }

    Run run;
    struct Row {
        const char* what;
        bool download;
    };
    for (const Row& row : {Row{"download", true}, Row{"upload", false}}) {
        INFO(row.what);
        std::unique_ptr<CNoThreadTransfer> failing;
        if (row.download) {
            REQUIRE(WriteBytes(run.ServerFile(L"x.bin"), "x"));
            failing = std::make_unique<CNoThreadTransfer>(&run.owner, 0, nullptr);
            failing->Init(0, L"/", L"x.bin", L"F", L"server", L"none", 1, run.LocalFolder().c_str(), L"", L"", 0, 0, 0);
        } else {
            REQUIRE(WriteBytes(run.LocalFile(L"y.bin"), "y"));
            failing = std::make_unique<CNoThreadTransfer>(&run.owner, 0, nullptr);
            failing->Init(0, run.LocalFolder().c_str(), L"y.bin", L"F", L"client", L"none", 1, L"/", L"", L"", 0, 0, 0);
        }
        REQUIRE(failing->Open() == 1);
        WPARAM code = row.download ? MM_DOWNLOAD : MM_UPLOAD;
        // The result count is taken before the start, and the wait is for one more, so an earlier
        // result cannot satisfy it.
        size_t before = run.owner.Of(code).size();
        // Start is called directly, with no request to the server, because the thread fails before
        // any file could move. The failure is reported twice: as the return value and as a posted
        // "error" result, which is how the owner learns of it.
        CHECK(failing->Start(9, &run.total, 0) == SOCK_ERROR_THREAD);
        CHECK_FALSE(failing->IsWorking());
        REQUIRE(run.owner.WaitFor(code, before + 1, 2000));
        CHECK(run.owner.LastStatus(code) == "error");
        failing->Close();
    }
}

// Received frames are gathered before they are written, so a lost channel can strand bytes in
// memory. The test checks that they reach the disk and the done count even on the error path, and
// that a resume from that count rebuilds the file with no gap and no repeated bytes.
TEST_CASE("A download dropped while bytes are held resumes from its done count to a byte-exact file") {
    Run run;
    const std::string bytes = Bytes(3 * 1024 * 1024 + 5, 111);
    REQUIRE(WriteBytes(run.ServerFile(L"held.bin"), bytes));
    // At the first frame, inside the first gathered write, at its end, just past it, in a later one.
    for (long long point : {8000LL, 100000LL, 131 * 8000LL, 131 * 8000LL + 1, 2500000LL}) {
        INFO("dropped once " << point << " bytes went");
        DeleteFileW(run.LocalFile(L"held.bin").c_str());
        run.stand.server.SetDropChannelAfter(point);
        if (!GetSocketManager()->IsConnected()) REQUIRE(run.Open() == 0);
        auto item = run.DownloadItem(L"held.bin");
        REQUIRE(run.StartDownload(*item, L"start", L"over") == "ok");
        CHECK(run.Finish(*item) == "error");
        // What came is on disk and counted, in whole frames, and no more than went.
        const LONGLONG done = item->GetDone();
        const std::string part = ReadBytes(run.LocalFile(L"held.bin"));
        CHECK(static_cast<LONGLONG>(part.size()) == done);
        CHECK(done % 8000 == 0);
        // The limit is rounded up to whole frames: a drop after 100000 bytes allows at most 13
        // frames or 104000 bytes, and one after 1048001 allows 132 frames or 1056000.
        CHECK(done <= (point + 7999) / 8000 * 8000);
        CHECK(part == bytes.substr(0, part.size()));

        run.stand.server.SetDropChannelAfter(0);
        REQUIRE(run.Open() == 0);
        auto rest = run.DownloadItem(L"held.bin");
        // The drop can overtake the data, leaving nothing on disk. Then there is no part to join,
        // and the reply is "ok" for a full download instead of "exist".
        CHECK(run.StartDownload(*rest, L"exist", L"join") == (done > 0 ? "exist" : "ok"));
        CHECK(run.Finish(*rest) == "end");
        CHECK(rest->GetDone() == static_cast<LONGLONG>(bytes.size()));
        qvxfer::CheckFile(run.LocalFile(L"held.bin"), bytes);
    }
}

// Compares the client's count with the server's own record of how far the file had gone. They can
// agree only if the worker writes out its gathered bytes during the silence instead of waiting for
// the buffer to fill or the pause to end.
TEST_CASE("A paused download holds nothing back: every byte that came is on disk and counted") {
    Run run;
    const std::string bytes = Bytes(2000000, 121);
    auto item = run.StartSlowDownload(L"paused.bin", bytes);
    REQUIRE(item);
    item->SendMessage(WM_QUARV_COMMAND, MM_PAUSE, 0);
    REQUIRE(run.owner.WaitFor(MM_SEND, 1, 2000));
    // The server notes how far the file had gone when the pause took hold. The receive waits far
    // longer than this for frames that do not come; what is held goes to disk meanwhile.
    REQUIRE(qvtest::PumpUntil([&] { return run.stand.server.RequestCount("transfer.download.paused") > 0; }, 5000));
    // The server's record is the byte count as text. The wait above has made sure that a record
    // exists before it is converted.
    const LONGLONG sent = std::stoll(run.stand.server.LastRequest("transfer.download.paused"));
    CHECK(sent < static_cast<LONGLONG>(bytes.size()));
    CHECK(qvtest::PumpUntil([&] { return item->GetDone() == sent; }, 3000));
    CHECK(ReadBytes(run.LocalFile(L"paused.bin")).size() == static_cast<size_t>(sent));
    CHECK(item->IsWorking());

    item->SendMessage(WM_QUARV_COMMAND, MM_RESUME, 0);
    CHECK(run.Finish(*item) == "end");
    qvxfer::CheckFile(run.LocalFile(L"paused.bin"), bytes);
}

// The two cancels differ in what they leave: through the server the file ends on a channel that
// can be used again, while the thread message drops the channel. The checks for an open connection
// let the same steps serve both, and the local part must be a correct beginning of the file either
// way.
TEST_CASE("A download cancelled with bytes held keeps them on disk and counted and resumes from there") {
    Run run;
    const std::string bytes = Bytes(2000000, 131);
    for (bool byServer : {true, false}) {
        INFO((byServer ? "cancelled through the server" : "cancelled by its thread message"));
        DeleteFileW(run.LocalFile(L"cut.bin").c_str());
        if (!GetSocketManager()->IsConnected()) REQUIRE(run.Open() == 0);
        auto item = run.StartSlowDownload(L"cut.bin", bytes, L"over");
        REQUIRE(item);
        if (byServer) {
            CQuarvParse cancel;
            cancel.Reset();
            cancel.SetCommand("download");
            cancel.SetString("status", L"cancel");
            cancel.SetInt("num", item->GetSequence());
            REQUIRE(run.Send(cancel));
        } else {
            item->SendMessage(WM_QUARV_COMMAND, MM_CANCEL, 0);
        }
        CHECK(run.Finish(*item) == "end");
        const LONGLONG done = item->GetDone();
        const std::string part = ReadBytes(run.LocalFile(L"cut.bin"));
        CHECK(done < static_cast<LONGLONG>(bytes.size()));
        CHECK(static_cast<LONGLONG>(part.size()) == done);
        // The length alone would not reveal a block that was lost or written twice, so the part is
        // also compared with the start of the original.
        CHECK(part == bytes.substr(0, part.size()));

        run.stand.server.SetFramePause(0);
        if (!GetSocketManager()->IsConnected()) REQUIRE(run.Open() == 0);
        CHECK(run.Fetch(L"cut.bin", L"exist", L"join") == "end");
        qvxfer::CheckFile(run.LocalFile(L"cut.bin"), bytes);
    }
}

TEST_CASE("The stand-in's runs of frames arrive whole wherever the receiving reads split them") {
    Run run;
    struct Row {
        DWORD ahead;  // the most one read takes
        size_t size;
    };
    // Reads of one byte split every header and payload at each place; reads a few bytes shorter
    // or longer than a frame end at each place of a header and of a payload's end in turn.
    const Row rows[] = {{1, 2 * 8000 + 7}, {3, 2 * 8000 + 7}, {4, 3 * 8000 + 1},  {8003, 6 * 8000 + 5},
                        {8004, 6 * 8000 + 5}, {8005, 6 * 8000 + 5}, {8007, 6 * 8000 + 5}, {20011, 9 * 8000}};
    int n = 0;
    for (const Row& row : rows) {
        INFO("reads of at most " << row.ahead << " bytes, a file of " << row.size);
        // A new name for each row means that no local file is in the way of the "none" option, and
        // the bytes change with n too.
        const std::wstring name = L"split-" + std::to_wstring(++n) + L".bin";
        const std::string bytes = Bytes(row.size, 140 + n);
        REQUIRE(WriteBytes(run.ServerFile(name), bytes));
        // Set again for each row on the same socket, since one connection carries all the files.
        // The sizes vary the last frame as well: 2 * 8000 + 7 ends in a frame of 7 bytes, while 9
        // * 8000 has only full ones.
        GetSocketManager()->GetSocket()->SetReadAhead(row.ahead);
        CHECK(run.Fetch(name, L"start", L"none") == "end");
        qvxfer::CheckFile(run.LocalFile(name), bytes);
    }
    // Puts the normal read size back, because the socket belongs to the shared manager and not to
    // this test.
    GetSocketManager()->GetSocket()->SetReadAhead(SOCK_AHEAD_SIZE);
    CHECK(run.stand.server.ConnectionCount(9902) == 1);
}
