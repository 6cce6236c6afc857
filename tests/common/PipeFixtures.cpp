/*
 * Gives the pipe tests a scratch registry, a window that records deliveries, and child programs
 * followed through report files. SharedRegistry redirects HKEY_CURRENT_USER in this process, and
 * Peer passes the key's path and a report path to its child on the command line. Peer's queries
 * read the report afresh through Lines, and WaitFor repeats them while handling messages, so an
 * owner window keeps receiving during a wait. The report's "ready" line carries the child's
 * window, which Close uses to ask it to end.
 */
#include "tests/common/PipeFixtures.h"
#include "tests/support/LogCapture.h"
#include "common/CommandCodes.h"
#include "common/QuarvBase.h"
#include <cstring>

namespace qvpipe {

SharedRegistry::SharedRegistry() {
    m_path = L"Software\\QvTests\\" + qvtest::UniqueName(L"pipes");
    // Opens the user's real key directly, not through HKEY_CURRENT_USER, so m_user still leads
    // there once the redirection is on. The destructor needs that to delete the scratch key. On
    // failure nothing is redirected.
    if (RegOpenCurrentUser(KEY_ALL_ACCESS, &m_user) != ERROR_SUCCESS) return;
    RegCreateKeyExW(m_user, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
    if (m_key) RegOverridePredefKey(HKEY_CURRENT_USER, m_key);
}

SharedRegistry::~SharedRegistry() {
    // Null restores the normal key. The redirection ends first, so that HKEY_CURRENT_USER never
    // refers to a key that is closed and deleted.
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    if (m_key) RegCloseKey(m_key);
    if (m_user) {
        RegDeleteTreeW(m_user, m_path.c_str());
        RegCloseKey(m_user);
    }
}

BEGIN_MESSAGE_MAP(CPipeOwner, qvtest::CMessageWindow)
    ON_MESSAGE(WM_QUARV_PIPE, OnPipe)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
END_MESSAGE_MAP()

CPipeOwner::CPipeOwner() : CMessageWindow(L"pipe owner") {}

LRESULT CPipeOwner::OnPipe(WPARAM code, LPARAM argument) {
    auto* record = reinterpret_cast<CQuarvParse*>(argument);
    // Keeps a copy, so the list does not depend on how long the sender's record lives. Other codes
    // and a null record are ignored.
    if (code == MM_RECEIVE && record) records.emplace_back(record->Clone());
    return 0;
}

LRESULT CPipeOwner::OnQuarvCommand(WPARAM code, LPARAM argument) {
    commands.emplace_back(code, argument);
    return 0;
}

// The records stay owned by the window. The pointers remain valid when more arrive, since a
// growing list moves only its owning pointers and not the records.
std::vector<CQuarvParse*> CPipeOwner::Find(const char* command, const char* sub) const {
    std::vector<CQuarvParse*> found;
    for (const auto& record : records)
        if (record->IsCommand(command) && (!*sub || record->IsSubCommand(sub))) found.push_back(record.get());
    return found;
}

int CPipeOwner::CountCommand(WPARAM code, LPARAM argument) const {
    int n = 0;
    for (const auto& command : commands)
        if (command.first == code && command.second == argument) ++n;
    return n;
}

bool CPipeOwner::HasCommand(WPARAM code, LPARAM argument) const { return CountCommand(code, argument) > 0; }

Peer::Peer(const Stand& stand, const std::wstring& arguments, const std::wstring& program) {
    // A unique name keeps the reports of several peers in one folder apart.
    m_report = stand.folder.File(qvtest::UniqueName(L"peer").c_str()) + L".txt";
    std::wstring path = program.empty() ? BinProgram(L"qvpipepeer.exe") : program;
    REQUIRE_MESSAGE(m_process.Start(path, arguments + L" \"/o=" + m_report + L"\" \"/k=" + stand.registry.Path() + L"\""),
                    "cannot start " << Utf8(path) << " error " << GetLastError());
}

Peer::~Peer() { Close(); }

std::vector<std::string> Peer::Lines() const {
    std::vector<std::string> lines;
    std::string data = qvtest::ReadWholeFile(m_report);
    size_t at = 0;
    while (at < data.size()) {
        size_t end = data.find("\r\n", at);
        // A last line without its end may still be in the middle of being written, so it is left
        // for a later call: "ready 12" followed by no line end gives no line yet.
        if (end == std::string::npos) break;
        lines.push_back(data.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Counts lines, not occurrences: a line that holds the text twice counts once.
int Peer::Count(const std::string& text) const {
    int n = 0;
    for (const std::string& line : Lines())
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

bool Peer::WaitFor(const std::string& text, DWORD timeoutMs) {
    return qvtest::PumpUntil([&] { return Count(text) > 0; }, timeoutMs);
}

std::string Peer::Value(const std::string& prefix) const {
    for (const std::string& line : Lines())
        if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
    return std::string();
}

HWND Peer::Window() const {
    std::string ready = Value("ready ");
    // Window handles carry only 32 significant bits, so a long holds one in a 64-bit program too,
    // and LongToHandle extends it again.
    return ready.empty() ? nullptr : static_cast<HWND>(LongToHandle(atol(ready.c_str())));
}

int Peer::Close(DWORD timeoutMs) {
    if (!m_process.Handle()) return -1;
    // A peer that has reported no window cannot be asked; it is only waited for and then ended.
    if (HWND window = Window()) PostMessageW(window, WM_CLOSE, 0, 0);
    int code = m_process.WaitExit(timeoutMs);
    m_process.End();
    return code;
}

std::wstring BinFolder() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    return folder.substr(0, folder.rfind(L'\\'));
}

std::wstring BinProgram(const wchar_t* name) { return BinFolder() + L"\\" + name; }

bool CopyProgram(const wchar_t* source, const std::wstring& folder, const wchar_t* name, bool withLibraries) {
    // The result is not looked at because the folder may exist already; if it cannot be made, the
    // copy below fails.
    CreateDirectoryW(folder.c_str(), nullptr);
    if (!CopyFileW(BinProgram(source).c_str(), (folder + L"\\" + name).c_str(), FALSE)) return false;
    if (!withLibraries) return true;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((BinFolder() + L"\\*.dll").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        std::wstring target = folder + L"\\" + found.cFileName;
        // Libraries already in the folder are kept. A failed copy makes the result false, but the
        // remaining ones are still tried.
        if (!FileExists(target) && !CopyFileW(BinProgram(found.cFileName).c_str(), target.c_str(), FALSE)) ok = false;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return ok;
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

HWND FindSmallWindow() { return FindWindowW(CLASS_LUMBREL_SMALL, nullptr); }

int CountSmallWindows() {
    int n = 0;
    for (HWND window = FindWindowExW(nullptr, nullptr, CLASS_LUMBREL_SMALL, nullptr); window;
         window = FindWindowExW(nullptr, window, CLASS_LUMBREL_SMALL, nullptr))
        ++n;
    return n;
}

DWORD WindowProcess(HWND window) {
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    return id;
}

std::wstring ProcessImage(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return std::wstring();
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    // On success size comes back as the length without the terminator, so the text is built from
    // exactly that many characters.
    std::wstring image = QueryFullProcessImageNameW(process, 0, path, &size) ? std::wstring(path, size) : std::wstring();
    CloseHandle(process);
    return image;
}

void CloseSmall() {
    // Each round looks for a window anew and closes one. The limit keeps a window that will not go
    // from holding the test forever.
    for (int round = 0; round < 5; ++round) {
        HWND window = FindSmallWindow();
        if (!window) return;
        // Opened before the window is asked to close, because afterwards the window could no
        // longer lead to its process.
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, WindowProcess(window));
        PostMessageW(window, WM_CLOSE, 0, 0);
        if (process) {
            bool ended = qvtest::PumpUntil([&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, 10000);
            // A qvsmall this test started that did not end when asked.
            if (!ended) TerminateProcess(process, 99);
            // Termination is only begun by TerminateProcess, so the actual end is waited for here.
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
        }
    }
}

void MakeRecord(CQuarvParse& record, const char* command, const char* sub,
                const std::vector<std::pair<const char*, std::wstring>>& values) {
    record.SetCommand(command);
    record.SetSubCommand(sub);
    for (const auto& value : values) record.SetString(value.first, value.second.c_str());
    // Comes after all values; a caller that adds another one, as MakeLogin does with the password,
    // has to build again.
    record.Build();
}

std::string Utf8(const std::wstring& text) { return qvtest::Narrow(text.c_str()); }

std::string Field(const CQuarvParse& record, const char* key) { return qvtest::Narrow(record.GetString(key)); }

bool WriteAll(CQuarvBase& peer, const std::vector<CQuarvParse*>& records) {
    if (peer.PipeOpen() != 1) return false;
    bool ok = true;
    // The write stands before "&& ok", so the remaining records are still written after one has
    // failed.
    for (CQuarvParse* record : records) ok = peer.PipeWrite(record) == 1 && ok;
    peer.PipeClose();
    return ok;
}

}
