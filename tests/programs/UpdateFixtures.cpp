#include "tests/programs/UpdateFixtures.h"
#include "common/PathUtil.h"
#include "common/QuarvBase.h"
#include "common/TextUtil.h"
#include <commctrl.h>

namespace qvupd {

std::vector<BYTE> Package(const wchar_t* variant) {
    return qvtest::ReadFileBytes(qvtest::PackageFile(variant, qvtest::SetupPackageName()));
}

// Signed like the good setup package but a different program: the same stub that the stand
// installs as lumbrel.exe.
std::vector<BYTE> StubPackage() { return qvtest::ReadFileBytes(qvtest::PackageFile(L"signed", L"qvstub.exe")); }

std::string SizeText(long long bytes) { return Utf8(GetSizeText(bytes, 2).GetString()); }

// ---- Stand ----------------------------------------------------------------------------------

namespace {

const wchar_t kUserKey[] = L"SOFTWARE\\NorVane\\Lumbrel";

// Copies only the files directly in the folder; subfolders are skipped and files of the same name
// are overwritten. When the source is missing, the target folder is still made and stays empty.
void CopyFlat(const std::wstring& from, const std::wstring& to) {
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW found;
    CFindHandle search(FindFirstFileW((from + L"\\*").c_str(), &found));
    if (!search) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            CopyFileW((from + L"\\" + found.cFileName).c_str(), (to + L"\\" + found.cFileName).c_str(), FALSE);
    } while (FindNextFileW(search.Get(), &found));
}

// The search starts at 3 to pass the root of a drive path: C:\a\b\f.exe makes C:\a, then C:\a\b,
// and leaves the last part for the caller to write. A folder that already exists just makes that
// call fail, which is ignored.
void MakeParents(const std::wstring& path) {
    for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
}

}

UpdateStand::UpdateStand(bool withFolder) {
    CreateDirectoryW(install.c_str(), nullptr);
    CreateDirectoryW(temp.c_str(), nullptr);
    // An installation with its skin and a stand-in lumbrel that reports its start.
    CopyFlat(qvtest::BinFolder() + L"\\res", install + L"\\res");
    REQUIRE(CopyFileW(qvtest::PackageFile(L"signed", L"qvstub.exe").c_str(), (install + L"\\lumbrel.exe").c_str(), FALSE));
    REQUIRE(updates.machine.Set(L"install.ProgramFolder", withFolder ? install.c_str() : nullptr));
    // Made only here because the temporary folder has to exist first.
    tempOverride.reset(new qvtest::TempFolderOverride(temp));
    Answer(devserver::UpdateAnswer::Start);
}

void UpdateStand::Serve(const std::vector<BYTE>& package) {
    for (const char* type : {"x64", "x32"})
        for (const char* dir : {"test", "lumbrel"}) {
            std::wstring path = server.WebFile(type, dir);
            REQUIRE_FALSE(path.empty());
            MakeParents(path);
            REQUIRE(qvtest::WriteBytes(path, package));
        }
}

std::vector<BYTE> UpdateStand::ServeSigned() {
    std::vector<BYTE> package = Package();
    Serve(package);
    return package;
}

void UpdateStand::Answer(devserver::UpdateAnswer answer) {
    devserver::UpdateReply reply;
    reply.answer = answer;
    Answer(reply);
}

// Sets the reply for the package question only; the start dialog's question is of the kind Program
// and keeps its own reply.
void UpdateStand::Answer(const devserver::UpdateReply& reply) { server.SetUpdateReply(devserver::UpdateKind::Package, reply); }

void UpdateStand::Slow(size_t piece, DWORD pause) {
    devserver::WebFault fault;
    fault.chunk = piece;
    fault.pause = pause;
    server.SetWebFault(fault);
}

qvtest::FileTree UpdateStand::Installed() const {
    qvtest::FileTree tree = qvtest::ReadTree(install);
    // The stub writes this file when it runs, so it is dropped to let the tree be compared with
    // the expected installation.
    tree.erase(L"lumbrel.exe.ran");
    return tree;
}

std::string UpdateStand::LumbrelReport() const {
    std::vector<BYTE> bytes = qvtest::ReadFileBytes(install + L"\\lumbrel.exe.ran");
    return std::string(bytes.begin(), bytes.end());
}

bool UpdateStand::WaitLumbrel(DWORD timeoutMs) const {
    return qvtest::PumpUntil([&] { return LumbrelStarted(); }, timeoutMs);
}

std::string UpdateStand::UpdateFailed() const {
    qvtest::RawValue value = qvtest::ReadRawValue(HKEY_CURRENT_USER, kUserKey, L"program.UpdateFailed");
    // The word keeps a missing value apart from one that is present but empty.
    return value.present ? value.Text() : std::string("(none)");
}

// ---- Updater --------------------------------------------------------------------------------

Updater::Updater(const std::wstring& arguments, const std::wstring& path) {
    std::wstring program = path.empty() ? qvtest::BinFolder() + L"\\qvupdate.exe" : path;
    REQUIRE_MESSAGE(m_process.Start(program, arguments), "cannot start qvupdate.exe, error " << GetLastError());
}

namespace {

// A missing window, a hung one and an empty text all give an empty string.
std::string WindowText(HWND window) {
    wchar_t text[4096] = L"";
    DWORD_PTR length = 0;
    if (!window || !SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                                        &length))
        return std::string();
    return Utf8(std::wstring(text, static_cast<size_t>(length)));
}

LRESULT Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    // -1 marks no window or no answer in time, so a bar position of 0 remains a real reading.
    if (!window || !SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result)) return -1;
    return static_cast<LRESULT>(result);
}

}

HWND Updater::Window(DWORD timeoutMs) {
    // The handle is kept between calls and looked up again once that window is gone.
    if (!m_window || !IsWindow(m_window)) m_window = e2e::WaitForWindow(m_process.Id(), CLASS_LUMBREL_UPDATE, timeoutMs);
    return m_window;
}

HWND Updater::WaitForDialog(DWORD timeoutMs) { return e2e::WaitForWindow(m_process.Id(), L"#32770", timeoutMs); }

HWND Updater::Control(int id) {
    HWND window = Window();
    return window ? GetDlgItem(window, id) : nullptr;
}

std::string Updater::Caption() { return WindowText(Window()); }
std::string Updater::Text(int id) { return WindowText(Control(id)); }
int Updater::BarPos(int id) { return static_cast<int>(Ask(Control(id), PBM_GETPOS)); }
// FALSE asks for the upper limit of the range; TRUE would give the lower one.
int Updater::BarRange(int id) { return static_cast<int>(Ask(Control(id), PBM_GETRANGE, FALSE)); }
bool Updater::IsVisible(int id) { return IsWindowVisible(Control(id)) != FALSE; }
bool Updater::IsEnabled(int id) { return IsWindowEnabled(Control(id)) != FALSE; }

bool Updater::HasFocus(int id) {
    HWND control = Control(id);
    if (!control) return false;
    // The focus counts in the active window: brought to the front, the window puts it back where
    // it was.
    SetForegroundWindow(Window(0));
    return qvtest::PumpUntil(
        [&] {
            GUITHREADINFO info{};
            // GetGUIThreadInfo fails unless the size is set beforehand.
            info.cbSize = sizeof(info);
            return GetGUIThreadInfo(GetWindowThreadProcessId(control, nullptr), &info) && info.hwndFocus == control;
        },
        5000);
}

void Updater::ClickButton() {
    HWND button = Control(IDOK);
    REQUIRE(button);
    // The button's own press and release in one message: sent one by one, a window of another
    // test program that came forward between them took the focus and the button dropped the press.
    Ask(button, BM_CLICK);
}

// Matches any part of the text, so an empty text succeeds at once, even without the control.
bool Updater::WaitText(int id, const std::string& text, DWORD timeoutMs) {
    return qvtest::PumpUntil([&] { return Text(id).find(text) != std::string::npos; }, timeoutMs);
}

bool Updater::Answers() {
    DWORD_PTR result = 0;
    HWND window = Window(0);
    // WM_NULL does nothing in the window, so a reply within a second only proves that its thread
    // handles messages. The call's own return value is tested, since the message's result is 0
    // anyway.
    return window && SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result) != 0;
}

}
