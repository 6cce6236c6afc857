#include "tests/programs/UpdateFixtures.h"
#include "tests/support/LogCapture.h"
#include "common/PathUtil.h"
#include "common/QuarvBase.h"
#include "common/TextUtil.h"
#include "TestSigning.h"
#include <commctrl.h>

namespace qvupd {

std::string Utf8(const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::vector<BYTE> Package(const wchar_t* variant) {
    return qvtest::ReadBytes(qvtest::PackageFile(variant, qvtest::SetupPackageName()));
}

std::vector<BYTE> StubPackage() { return qvtest::ReadBytes(qvtest::PackageFile(L"signed", L"qvstub.exe")); }

std::string SizeText(long long bytes) { return Utf8(GetSizeText(bytes, 2).GetString()); }

// ---- Log ------------------------------------------------------------------------------------

LogTail::LogTail() {
    m_path = qvtest::DayLogPath(GetAppDataRoot().GetString());
    m_offset = qvtest::ReadWholeFile(m_path).size();
}

std::string LogTail::Text() const {
    std::string text = qvtest::ReadWholeFile(m_path);
    text = text.size() >= m_offset ? text.substr(m_offset) : text;
    // A run past midnight goes on in the next day's file.
    std::wstring today = qvtest::DayLogPath(GetAppDataRoot().GetString());
    if (today != m_path) text += qvtest::ReadWholeFile(today);
    return text;
}

// ---- Stand ----------------------------------------------------------------------------------

namespace {

const wchar_t kUserKey[] = L"SOFTWARE\\NorVane\\Lumbrel";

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

void MakeParents(const std::wstring& path) {
    for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
}

}

UpdateStand::UpdateStand(bool withFolder) {
    install = scratch.File(L"install");
    temp = scratch.File(L"tmp dir");
    CreateDirectoryW(install.c_str(), nullptr);
    CreateDirectoryW(temp.c_str(), nullptr);
    // An installation with its skin and a stand-in lumbrel that reports its start.
    CopyFlat(qvtest::BinFolder() + L"\\res", install + L"\\res");
    REQUIRE(CopyFileW(qvtest::PackageFile(L"signed", L"qvstub.exe").c_str(), (install + L"\\lumbrel.exe").c_str(), FALSE));

    options.address = qvtest::TestAddress();
    options.dataFolder = scratch.File(L"data");
    std::wstring address(options.address.begin(), options.address.end());
    machine.Set(L"install.ProgramFolder", withFolder ? install.c_str() : nullptr);
    machine.Set(L"install.UpdateSigner", QV_TEST_SIGNER_PIN);
    machine.Set(L"install.UpdateServer", address.c_str());
    machine.Set(L"install.WebHost", address.c_str());
    user.Set(L"program.UpdateFailed", nullptr);
    tempOverride.reset(new qvtest::TempFolderOverride(temp));
    std::string error;
    REQUIRE_MESSAGE(server.Start(options, &error), error);
    Answer(devserver::UpdateAnswer::Start);
}

UpdateStand::~UpdateStand() { server.Stop(); }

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

void UpdateStand::Answer(const devserver::UpdateReply& reply) { server.SetUpdateReply(devserver::UpdateKind::Package, reply); }

void UpdateStand::Slow(size_t piece, DWORD pause) {
    devserver::WebFault fault;
    fault.chunk = piece;
    fault.pause = pause;
    server.SetWebFault(fault);
}

qvtest::FileTree UpdateStand::Installed() const {
    qvtest::FileTree tree = qvtest::ReadTree(install);
    tree.erase(L"lumbrel.exe.ran");
    return tree;
}

std::string UpdateStand::LumbrelReport() const {
    std::vector<BYTE> bytes = qvtest::ReadBytes(install + L"\\lumbrel.exe.ran");
    return std::string(bytes.begin(), bytes.end());
}

bool UpdateStand::WaitLumbrel(DWORD timeoutMs) const {
    return qvtest::PumpUntil([&] { return LumbrelStarted(); }, timeoutMs);
}

std::string UpdateStand::UpdateFailed() const {
    qvtest::RawValue value = qvtest::ReadRawValue(HKEY_CURRENT_USER, kUserKey, L"program.UpdateFailed");
    return value.present ? value.Text() : std::string("(none)");
}

std::vector<std::wstring> UpdateStand::DownloadFolders() const {
    std::vector<std::wstring> folders;
    WIN32_FIND_DATAW found;
    CFindHandle search(FindFirstFileW((temp + L"\\qv*").c_str(), &found));
    if (!search) return folders;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) folders.push_back(temp + L"\\" + found.cFileName);
    } while (FindNextFileW(search.Get(), &found));
    return folders;
}

// ---- Updater --------------------------------------------------------------------------------

Updater::Updater(const std::wstring& arguments, const std::wstring& path) {
    std::wstring program = path.empty() ? qvtest::BinFolder() + L"\\qvupdate.exe" : path;
    REQUIRE_MESSAGE(m_process.Start(program, arguments), "cannot start qvupdate.exe, error " << GetLastError());
}

namespace {

struct WindowSearch {
    DWORD process;
    const wchar_t* className;  // or the caption
    const wchar_t* caption;
    HWND found;
};

BOOL CALLBACK FindWindowOf(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    wchar_t text[256] = L"";
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // A dialog counts once it is shown: then its controls are made.
    if (process != search->process || (search->caption && !IsWindowVisible(window))) return TRUE;
    bool match = search->className ? GetClassNameW(window, text, 256) && wcscmp(text, search->className) == 0
                                   : GetWindowTextW(window, text, 256) && wcscmp(text, search->caption) == 0;
    if (!match) return TRUE;
    search->found = window;
    return FALSE;
}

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
    if (!window || !SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result)) return -1;
    return static_cast<LRESULT>(result);
}

}

HWND Updater::Window(DWORD timeoutMs) {
    if (m_window && IsWindow(m_window)) return m_window;
    m_window = nullptr;
    qvtest::PumpUntil(
        [&] {
            WindowSearch search{m_process.Id(), CLASS_LUMBREL_UPDATE, nullptr, nullptr};
            EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
            m_window = search.found;
            return m_window != nullptr || !IsRunning();
        },
        timeoutMs);
    return m_window;
}

HWND Updater::FindOther(const std::wstring& caption, DWORD timeoutMs) {
    HWND found = nullptr;
    qvtest::PumpUntil(
        [&] {
            WindowSearch search{m_process.Id(), nullptr, caption.c_str(), nullptr};
            EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
            found = search.found;
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

HWND Updater::Control(int id) {
    HWND window = Window();
    return window ? GetDlgItem(window, id) : nullptr;
}

std::string Updater::Caption() { return WindowText(Window()); }
std::string Updater::Text(int id) { return WindowText(Control(id)); }
int Updater::BarPos(int id) { return static_cast<int>(Ask(Control(id), PBM_GETPOS)); }
int Updater::BarRange(int id) { return static_cast<int>(Ask(Control(id), PBM_GETRANGE, FALSE)); }
bool Updater::IsVisible(int id) { return IsWindowVisible(Control(id)) != FALSE; }
bool Updater::IsEnabled(int id) { return IsWindowEnabled(Control(id)) != FALSE; }

void Updater::ClickButton() {
    HWND button = Control(IDOK);
    REQUIRE(button);
    RECT rect{};
    GetClientRect(button, &rect);
    LPARAM middle = MAKELPARAM(rect.right / 2, rect.bottom / 2);
    Ask(button, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    Ask(button, WM_LBUTTONUP, 0, middle);
}

bool Updater::WaitText(int id, const std::string& text, DWORD timeoutMs) {
    return qvtest::PumpUntil([&] { return Text(id).find(text) != std::string::npos; }, timeoutMs);
}

bool Updater::Answers() {
    DWORD_PTR result = 0;
    HWND window = Window(0);
    return window && SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result) != 0;
}

}
