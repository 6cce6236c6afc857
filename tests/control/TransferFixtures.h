#pragma once
// Fixtures of the transfer window's tests: the window as the main control keeps it, with a
// devserver, a stand-in main control that writes MM_SEND on a relay's connection, the relay
// logged in as kim, and an answerer for the modal dialogs the window opens.
#include "tests/control/ControlFixtures.h"
#include "tests/control/ServerRelay.h"
#include "tests/support/TestData.h"
#include "control/transfer/TransferDlg.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qvxw {

using qvtest::Bytes;
using qvtest::MakeFolder;
using qvtest::ReadBytes;
using qvtest::WriteBytes;

// A "file" record as the explorer and the backup queue them: sub-command "none" for uploads
// (status "client") and downloads (status "server"), "copy" or "move" for the server's own.
void FileRecord(CQuarvParse& record, const char* sub, const std::wstring& name, long long size, const wchar_t* status,
                bool folder, const std::wstring& path, const std::wstring& target);

// The language, the skin and the recorder of message boxes, once per test.
struct Look {
    Look();
    qvtest::MessageBoxRecorder boxes;
};

struct TransferStand {
    // connect false: no server login; the window's requests go nowhere.
    explicit TransferStand(bool connect = true);
    ~TransferStand();

    qvtest::ServerStand stand;
    Look look;
    qvctl::CStandIn main;
    CServerRelay relay;
    CTransferDlg window;
    std::wstring local;  // a scratch folder of this computer

    // A file of kim's own folder on the server.
    std::wstring ServerFile(const std::wstring& name) const;
    std::wstring LocalFile(const std::wstring& name) const { return local + L"\\" + name; }

    // A row as the explorer queues it (MM_BACKUP): a download from the server folder into the
    // local folder, or an upload from the local folder into the server folder.
    void AddDownload(const std::wstring& name, const std::wstring& serverFolder, const std::wstring& localFolder,
                     bool folder, long long size);
    void AddUpload(const std::wstring& name, const std::wstring& localFolder, const std::wstring& serverFolder,
                   bool folder, long long size, DWORD flag = 0);
    void AddRecord(CQuarvParse& record);

    // The Start button pressed as a person does.
    void Start();
    // Start, and the end of this queue waited for.
    void Run(DWORD timeoutMs = 30000);
    // Waits for the end of the queue (the main control's MM_REFRESH); false on a time-out.
    bool WaitForEnd(int ends, DWORD timeoutMs);
    int Ends() const;

    std::string Cell(int row, int column) const;
    DWORD Flags(int row) const;
    // The requests the window sent of that command, as the server counted them.
    int Requests(const char* command) const { return stand.server.RequestCount(command); }
    // The lines sent on the main connection of that command and sub-command ("download.none",
    // "file.transfer"), from the log, in order.
    std::vector<std::string> Sent(const char* commandDotSub) const;
    // The row shown clicked as a person clicks it (selection and the list's click notice).
    void ClickRow(int row);
    // A server file of that many bytes queued for download, the server sending a frame every
    // pause, the window shown (or not), Start pressed; waits until the row runs with bytes done.
    void RunSlowDownload(const std::wstring& name, size_t size, unsigned seed, DWORD pause, bool shown = true);
};

// Answers the modal dialogs of this thread from a script while a call runs: each step names a
// control id found in the dialog and the clicks to make there.
class DialogAnswerer {
public:
    struct Seen {
        std::wstring name;           // the text of control 282 (the file-exists name)
        bool nameEnabled = true;
        std::vector<int> checked;    // the ids of the checked buttons
    };
    // One answer: the buttons to click (radio or check box ids), then the closing button.
    struct Answer {
        std::vector<int> clicks;
        int close = IDOK;
    };
    DialogAnswerer();
    ~DialogAnswerer();
    void Add(const Answer& answer) { m_answers.push_back(answer); }
    // Called inside the open dialog before its answer; may do more (the options dialog).
    std::function<void(HWND dialog)> inspect;
    std::vector<Seen> seen;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    void Look();
    UINT_PTR m_timer = 0;
    std::vector<Answer> m_answers;
    size_t m_next = 0;
    static DialogAnswerer* s_current;
};

// A press at one client point, a move to another and the release there, as the mouse gives
// them; the window's move on the screen.
CSize Drag(CWnd& wnd, CPoint from, CPoint to);

// A window's text, narrowed for messages.
std::string TextOf(const CWnd& wnd);

}
