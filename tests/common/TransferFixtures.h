#pragma once
// Fixtures of the transfer tests: a devserver of the test's own with a logged-in main connection
// and a granted transfer run, and an owner window that records what the workers post.
#include "tests/common/SocketFixtures.h"
#include "common/QuarvFileTransfer.h"
#include "common/QuarvSocketManager.h"
#include <memory>
#include <string>
#include <vector>

namespace qvxfer {

// Records each WM_QUARV_COMMAND with the line of its record, and sends MM_SEND records on the
// main connection, as the transfer window does.
class CTransferOwner : public qvtest::CMessageWindow {
public:
    struct Command {
        WPARAM code;
        std::string line;    // the record's line when there was one
        std::string status;  // its "status"
    };
    CTransferOwner();

    CQuarvSocket* main = nullptr;
    std::vector<Command> commands;

    // The commands with that code.
    std::vector<Command> Of(WPARAM code) const;
    // Waits (pumping messages) for the count of commands with the code; the last one's status.
    bool WaitFor(WPARAM code, size_t count, DWORD timeoutMs) const;
    std::string LastStatus(WPARAM code) const;

protected:
    LRESULT OnQuarvCommand(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// Test data: bytes that differ from file to file and from place to place.
std::string Bytes(size_t size, unsigned seed);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
std::string ReadBytes(const std::wstring& path);
// The first difference of two byte strings, for failure messages.
std::string Difference(const std::string& expected, const std::string& actual);
// Checks that the file holds exactly the bytes; a failure names the first difference.
void CheckFile(const std::wstring& path, const std::string& bytes);

// A devserver, the user "kim" logged in on a blocking main connection, and (unless asked not
// to) a granted transfer run with the channel open. Closes the channel on its way out.
struct Run {
    explicit Run(bool open = true);
    ~Run();

    // Sends the record (built here) on the main connection.
    bool Send(CQuarvParse& request);
    // The next line on the main connection; false on a time-out or error.
    bool Read(CQuarvParse* reply);
    // "file"/"transfer" "start": the granted number (0 when refused).
    int Grant();
    // Grants a run and opens the channel with its number: the result of Connect.
    int Open();

    std::wstring ServerFile(const std::wstring& name) const;
    std::wstring LocalFile(const std::wstring& name) const;
    const std::wstring& LocalFolder() const { return local; }

    // A download item as the transfer window builds it from a queue record; not started.
    std::unique_ptr<CQuarvFileTransfer> DownloadItem(const std::wstring& name);
    std::unique_ptr<CQuarvFileTransfer> UploadItem(const std::wstring& name);

    // Asks for the item as the transfer window does ("download" with the status and option;
    // "upload" with the option), takes the reply, sets the resume offsets, opens the file and
    // starts the worker. The reply's status ("ok", "exist", ...), "" when none came.
    std::string StartDownload(CQuarvFileTransfer& item, const wchar_t* status, const wchar_t* option);
    std::string StartUpload(CQuarvFileTransfer& item, const wchar_t* option);
    // Waits for the item's result and closes it; the result's status ("" on a time-out).
    std::string Finish(CQuarvFileTransfer& item, DWORD timeoutMs = 60000);
    // A download of the server file from its request to its result, as a queue row runs: the
    // result's status, or the request's answer when it was neither "ok" nor "exist".
    std::string Fetch(const std::wstring& name, const wchar_t* status, const wchar_t* option);
    // A download of the bytes (written as the server file) under way at a slow pace: the server
    // pauses after each frame, and the item has some bytes done. Null when it did not start.
    std::unique_ptr<CQuarvFileTransfer> StartSlowDownload(const std::wstring& name, const std::string& bytes,
                                                          const wchar_t* option = L"none");
    // Sends the request and takes its reply; the reply's status ("" when none came).
    std::string Ask(CQuarvParse& request, CQuarvParse* reply);

    qvsock::Stand stand;
    CTransferOwner owner;
    CQuarvSocket main;
    CQuarvFile total;      // the queue's total item
    int number = 0;        // the run's transfer number
    int lastSequence = 0;  // the "num" of the last "download" or "upload" reply
    size_t awaited = 0;    // the count of results of the last started item's kind once it ends
    CQuarvParse lastReply;
    std::wstring local;    // the local folder of the items

private:
    std::unique_ptr<CQuarvFileTransfer> Item(const std::wstring& name, bool download);
};

// A waiting download or upload, for steering it until a condition holds.
bool WaitUntilDone(const CQuarvFile& item, LONGLONG atLeast, DWORD timeoutMs);

}
