#include "tests/control/TransferFixtures.h"
#include "control/main/WindowRegistry.h"
#include "control/transfer/ItemIcon.h"
#include "control/transfer/TransferDlgRes.h"
#include "common/PathUtil.h"
#include "common/QuarvFileTransfer.h"
#include "common/QuarvSocketManager.h"
#include "common/QuarvText.h"
#include "tests/support/LogCapture.h"
#include "tests/frame/ControlFixtures.h"
#include "ui/Skin.h"

namespace qvxw {

Look::Look() {
    CQuarvText::Load(L"English");
    static bool skinned = false;
    // The skin is set up once per process, while the language is loaded again for each Look.
    if (!skinned) {
        g_skin.Init(1, GetProgramFolder() + L"\\res");
        skinned = true;
    }
}

TransferStand::TransferStand(bool connect) : main(qvctl::Role::MainControl) {
    local = stand.folder.File(L"local");
    CreateDirectoryW(local.c_str(), nullptr);
    main.Answer(MM_SEND, [this](WPARAM, LPARAM argument) -> LRESULT {
        relay.Send(reinterpret_cast<CQuarvParse*>(argument));
        return 0;
    });
    if (connect) REQUIRE(relay.Connect(L"demo", L"kim", L"kim1234", 10000));
    GetSocketManager()->GetSocket()->SetReceiveTimeout(10000);
    REQUIRE(window.Create(IDD_TRANSFER, nullptr));
    SetTransferDlg(&window);
}

TransferStand::~TransferStand() {
    // The registration is cleared before the window goes, and only if it still names this window,
    // so one registered later stays in place.
    if (GetTransferDlg() == &window) SetTransferDlg(nullptr);
    window.DestroyWindow();
    GetSocketManager()->Close();
    // The socket belongs to the manager, not to the stand, so the constructor's ten seconds would
    // otherwise stay in force for the next test.
    GetSocketManager()->GetSocket()->SetReceiveTimeout(SOCK_RECEIVE_TIMEOUT);
}

std::wstring TransferStand::ServerFile(const std::wstring& name) const {
    std::wstring path = stand.server.UserFolder(L"demo", L"kim");
    if (!name.empty()) path += L"\\" + name;
    return path;
}

void TransferStand::AddRecord(CQuarvParse& record) {
    // The build is repeated because AddUpload may set a flag after FileRecord has built.
    // SendMessage returns once the window has handled the message, so callers can pass a local
    // record.
    record.Build();
    window.SendMessage(WM_QUARV_COMMAND, MM_BACKUP, reinterpret_cast<LPARAM>(&record));
}

void FileRecord(CQuarvParse& record, const char* sub, const std::wstring& name, long long size, const wchar_t* status,
                bool folder, const std::wstring& path, const std::wstring& target) {
    record.Reset();
    record.SetCommand("file");
    record.SetSubCommand(sub);
    record.SetString("name", name.c_str());
    record.SetInt64("size", size);
    // The explorer names each row's icon by its index in the system's list.
    record.SetInt("num", GetItemIconIndex(name.c_str(), folder));
    record.SetString("status", status);
    record.SetString("type", folder ? L"D" : L"F");
    record.SetString("path", path.c_str());
    record.SetString("target", target.c_str());
    record.SetString("spath", L"");
    record.SetString("sid", L"");
    record.Build();
}

void TransferStand::AddDownload(const std::wstring& name, const std::wstring& serverFolder,
                                const std::wstring& localFolder, bool folder, long long size) {
    CQuarvParse record;
    FileRecord(record, "none", name, size, L"server", folder, serverFolder, localFolder);
    AddRecord(record);
}

void TransferStand::AddUpload(const std::wstring& name, const std::wstring& localFolder,
                              const std::wstring& serverFolder, bool folder, long long size, DWORD flag) {
    CQuarvParse record;
    FileRecord(record, "none", name, size, L"client", folder, localFolder, serverFolder);
    if (flag) record.SetFlag(flag);
    AddRecord(record);
}

void TransferStand::RunSlowDownload(const std::wstring& name, size_t size, unsigned seed, DWORD pause, bool shown) {
    REQUIRE(WriteBytes(ServerFile(name), Bytes(size, seed)));
    AddDownload(name, L"/", local, false, static_cast<long long>(size));
    if (shown) window.ShowWindow(SW_SHOW);
    stand.server.SetFramePause(pause);
    Start();
    const int row = window.GetRowCount() - 1;
    // The size and the pause must keep the row busy long enough to be caught: a transfer that
    // ended between two looks is no longer running, and the wait would fail after 30 seconds.
    REQUIRE(qvtest::PumpUntil(
        [&] {
            CQuarvFileTransfer* item = window.GetRowItem(row);
            return item && item->IsRunning() && item->GetDone() > 0;
        },
        30000));
}

void TransferStand::Start() {
    REQUIRE(window.m_btnStart.IsWindowEnabled());
    frametest::PressSpace(window.m_btnStart.GetSafeHwnd());
}

void TransferStand::Run(DWORD timeoutMs) {
    // The ends are counted before Start, so one that arrives during the press is not missed. With
    // one queue already finished, this waits for a count of 2.
    const int ends = Ends();
    Start();
    REQUIRE(WaitForEnd(ends + 1, timeoutMs));
}

int TransferStand::Ends() const {
    int n = 0;
    for (const auto& command : main.commands)
        if (command.code == MM_REFRESH && command.argument == 0xF) ++n;
    return n;
}

bool TransferStand::WaitForEnd(int ends, DWORD timeoutMs) {
    return qvtest::PumpUntil([&] { return Ends() >= ends; }, timeoutMs);
}

std::vector<std::string> TransferStand::Sent(const char* commandDotSub) const {
    std::vector<std::string> lines;
    // The slash and question mark keep longer names out: "file.transfer" is looked for as
    // "/file.transfer?". Matching lines lose their four-character "[S] " mark.
    const std::string mark = std::string("/") + commandDotSub + "?";
    for (const std::string& message : qvtest::DayLogMessages(stand.appData.Path()))
        if (message.compare(0, 4, "[S] ") == 0 && message.find(mark) != std::string::npos) lines.push_back(message.substr(4));
    return lines;
}

void TransferStand::ClickRow(int row) {
    CRect rect;
    REQUIRE(window.m_list.GetItemRect(row, &rect, LVIR_LABEL));
    frametest::Click(window.m_list.GetSafeHwnd(), rect.left + 4, rect.top + rect.Height() / 2);
}

std::string TransferStand::Cell(int row, int column) const {
    return qvtest::Narrow(window.m_list.GetItemText(row, column));
}

DWORD TransferStand::Flags(int row) const {
    CQuarvFile* item = window.GetRowItem(row);
    return item ? item->m_nFlags : 0;
}

// ---- Dialogs ---------------------------------------------------------------------------------

DialogAnswerer* DialogAnswerer::s_current = nullptr;

DialogAnswerer::DialogAnswerer() {
    s_current = this;
    // Without a window the timer belongs to the thread and is served by whichever message loop
    // runs, a modal dialog's too. The system chooses the id, which KillTimer needs later.
    m_timer = SetTimer(nullptr, 0, 30, &Tick);
}

DialogAnswerer::~DialogAnswerer() {
    if (m_timer) KillTimer(nullptr, m_timer);
    if (s_current == this) s_current = nullptr;
}

void CALLBACK DialogAnswerer::Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (s_current) s_current->Look();
}

namespace {
struct Found {
    HWND dialog = nullptr;
};
BOOL CALLBACK FindDialog(HWND wnd, LPARAM context) {
    wchar_t name[32] = {};
    GetClassNameW(wnd, name, 32);
    // A dialog disabled beneath another modal one is passed over. TRUE goes on to the next window,
    // FALSE ends the search.
    if (wcscmp(name, L"#32770") != 0 || !IsWindowVisible(wnd) || !IsWindowEnabled(wnd)) return TRUE;
    // The file-exists question and the options dialog; no other modal dialog opens here.
    if (!GetDlgItem(wnd, 282) && !GetDlgItem(wnd, 8106)) return TRUE;
    reinterpret_cast<Found*>(context)->dialog = wnd;
    return FALSE;
}
}

void DialogAnswerer::Look() {
    Found found;
    EnumThreadWindows(GetCurrentThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&found));
    // When the answers run out a dialog is left open, so a script needs one answer for each dialog
    // expected.
    if (!found.dialog || m_next >= m_answers.size()) return;
    HWND dialog = found.dialog;
    Seen what;
    if (HWND name = GetDlgItem(dialog, 282)) {
        wchar_t text[512] = {};
        GetWindowTextW(name, text, 512);
        what.name = text;
        what.nameEnabled = IsWindowEnabled(name) != FALSE;
        for (int id : {283, 284, 285, 258, 286})
            if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) what.checked.push_back(id);
    }
    seen.push_back(what);
    // The step is used up before inspect and the clicks, which can run a nested message loop and
    // so another Tick. The copy stays good even if inspect adds answers.
    const Answer answer = m_answers[m_next++];
    if (inspect) inspect(dialog);
    for (int id : answer.clicks) SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    SendMessageW(GetDlgItem(dialog, answer.close), BM_CLICK, 0, 0);
}

CSize Drag(CWnd& wnd, CPoint from, CPoint to) {
    CRect before, after;
    wnd.GetWindowRect(&before);
    // The points are client coordinates sent straight to the window; the real cursor stays where
    // it is. A left edge going from 100 to 130 gives a width of 30.
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    wnd.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    wnd.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    wnd.GetWindowRect(&after);
    return CSize(after.left - before.left, after.top - before.top);
}

std::string TextOf(const CWnd& wnd) {
    CString text;
    wnd.GetWindowText(text);
    return qvtest::Narrow(text);
}

}
