/*
 * Redirects registry hives, folders, message boxes and exception reports for the life of a
 * fixture, and pumps messages while a test waits. Constructors install a redirect or hook and
 * destructors take it back, so fixtures of one kind should end in reverse order of their creation.
 * UniqueName supplies the names that keep scratch keys and folders of parallel processes apart.
 * ScratchAppData builds on two of the others: it writes into the hive that ScratchRegistry has
 * redirected and owns a ScratchFolder. The macro must come before stdlib.h is first included, or
 * rand_s is not declared.
 */
#define _CRT_RAND_S
#include "tests/support/TestSupport.h"
#include "frame/UniqueHandle.h"
#include <shlobj.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace qvtest {

std::string Narrow(const wchar_t* text) {
    if (!text) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    // The length -1 makes n count the terminator: "abc" converts to four bytes and is cut to three
    // here. A failed conversion leaves one zero byte and so an empty string.
    out.resize(strlen(out.c_str()));
    return out;
}

std::wstring UniqueName(const wchar_t* prefix) {
    static std::atomic<unsigned> counter{0};
    wchar_t name[128];
    // The process id separates running processes; the counter separates calls within one clock
    // tick.
    swprintf(name, 128, L"%ls-%lu-%lu-%u", prefix, GetCurrentProcessId(), GetTickCount(), ++counter);
    return name;
}

namespace {
// The scratch keys in force, innermost last: one fixture may hold another (a test's own inside
// a fixture's), and the outer one is in force again when the inner one goes.
std::vector<HKEY>& ScratchKeys() {
    static std::vector<HKEY> keys;
    return keys;
}
}

ScratchRegistry::ScratchRegistry() {
    m_path = L"Software\\QvTests\\" + UniqueName(L"reg");
    // Created before the redirect, so the path lies in the hive in force now: the real one, or an
    // outer fixture's scratch key.
    RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
    RegOverridePredefKey(HKEY_CURRENT_USER, m_key);
    ScratchKeys().push_back(m_key);
}

ScratchRegistry::~ScratchRegistry() {
    std::vector<HKEY>& keys = ScratchKeys();
    // Searched by handle rather than popped, so the right entry goes even if the fixtures end out
    // of order.
    for (auto it = keys.begin(); it != keys.end(); ++it)
        if (*it == m_key) {
            keys.erase(it);
            break;
        }
    // The redirect has to go back first: m_path was created under the previous root, and the
    // deletion below would otherwise look for it inside the scratch key itself.
    RegOverridePredefKey(HKEY_CURRENT_USER, keys.empty() ? nullptr : keys.back());
    RegCloseKey(m_key);
    RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
}

ScratchMachineRegistry::ScratchMachineRegistry() {
    // The scratch key lives in the user's real hive, so that it does not depend on a
    // ScratchRegistry being alive or not.
    HKEY user = nullptr;
    if (RegOpenCurrentUser(KEY_ALL_ACCESS, &user) != ERROR_SUCCESS) return;
    RegCreateKeyExW(user, L"Software\\QvTests", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_parent, nullptr);
    RegCloseKey(user);
    if (!m_parent) return;
    m_name = UniqueName(L"machine");
    RegCreateKeyExW(m_parent, m_name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_key);
}

ScratchMachineRegistry::~ScratchMachineRegistry() {
    // No list is kept for this hive: the redirect ends outright, so only one such fixture can be
    // in force at a time.
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    if (m_key) RegCloseKey(m_key);
    if (m_parent) {
        // Deleted through the parent handle, so the state of the HKEY_CURRENT_USER redirect does
        // not matter here.
        RegDeleteTreeW(m_parent, m_name.c_str());
        RegCloseKey(m_parent);
    }
}

std::string RawValue::Text() const {
    std::wstring w(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
    // A registry string may be stored with or without its terminator. Eight bytes holding "abc"
    // and a zero give four characters, of which three stay.
    if (!w.empty() && w.back() == L'\0') w.pop_back();
    return Narrow(w.c_str());
}

DWORD RawValue::Number() const { return data.size() == 4 ? *reinterpret_cast<const DWORD*>(data.data()) : 0xDEADBEEF; }

RawValue ReadRawValue(HKEY root, const wchar_t* key, const wchar_t* name) {
    RawValue v;
    CRegKey h;
    if (RegOpenKeyExW(root, key, 0, KEY_QUERY_VALUE, h.Put()) != ERROR_SUCCESS) return v;
    DWORD size = 0;
    // The first query asks only for the size, the second fetches the data; present becomes true
    // only when both succeed.
    if (RegQueryValueExW(h.Get(), name, nullptr, &v.type, nullptr, &size) == ERROR_SUCCESS) {
        v.data.resize(size);
        v.present = RegQueryValueExW(h.Get(), name, nullptr, &v.type, v.data.data(), &size) == ERROR_SUCCESS;
    }
    return v;
}

namespace {
void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW fd;
    CFindHandle h(FindFirstFileW((path + L"\\*").c_str(), &fd));
    if (h) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring full = path + L"\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(full);
            else {
                // DeleteFileW refuses a read-only file, so the attribute is cleared first.
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(h.Get(), &fd));
    }
    // Only an empty folder can be removed, so this comes after its contents.
    RemoveDirectoryW(path.c_str());
}
}

ScratchFolder::ScratchFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its result with a backslash, so the name follows directly.
    m_path = std::wstring(temp) + UniqueName(L"qvtest");
    CreateDirectoryW(m_path.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() { RemoveTree(m_path); }

ScratchAppData::ScratchAppData() {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                        0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        const std::wstring& p = m_folder.Path();
        // Nothing restores this value later; it disappears with the scratch hive. The byte count
        // includes the terminator.
        RegSetValueExW(key, L"AppData", 0, REG_SZ, reinterpret_cast<const BYTE*>(p.c_str()),
                       static_cast<DWORD>((p.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
}

CMessageWindow::CMessageWindow(const wchar_t* name) {
    REQUIRE(CreateEx(0, nullptr, name, WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr));
}

CMessageWindow::~CMessageWindow() { DestroyWindow(); }

MessageBoxRecorder::MessageBoxRecorder() { frame::SetMessageBoxHook(&Hook, this, &m_previous, &m_previousContext); }
MessageBoxRecorder::~MessageBoxRecorder() { frame::SetMessageBoxHook(m_previous, m_previousContext); }

int MessageBoxRecorder::Hook(HWND, LPCWSTR text, LPCWSTR caption, UINT type, void* context) {
    auto* self = static_cast<MessageBoxRecorder*>(context);
    self->boxes.push_back(Box{text ? text : L"", caption ? caption : L"", type});
    // Answers are used up in the order given: after IDYES and IDNO are queued, the first box gets
    // IDYES, the second IDNO and the third IDOK.
    if (self->m_answers.empty()) return IDOK;
    int answer = self->m_answers.front();
    self->m_answers.erase(self->m_answers.begin());
    return answer;
}

ExceptionRecorder::ExceptionRecorder() {
    InitializeCriticalSection(&m_lock);
    // The lock must exist before the reporter is installed, since another thread may report at
    // once; the destructor goes the opposite way for the same reason.
    frame::SetExceptionReporter(&Reporter, this, &m_previous, &m_previousContext);
}

ExceptionRecorder::~ExceptionRecorder() {
    frame::SetExceptionReporter(m_previous, m_previousContext);
    DeleteCriticalSection(&m_lock);
}

void ExceptionRecorder::Reporter(LPCWSTR where, LPCWSTR what, void* context) {
    auto* self = static_cast<ExceptionRecorder*>(context);
    EnterCriticalSection(&self->m_lock);
    self->m_reports.push_back(Report{Narrow(where), Narrow(what)});
    LeaveCriticalSection(&self->m_lock);
}

std::vector<ExceptionRecorder::Report> ExceptionRecorder::Reports() const {
    EnterCriticalSection(&m_lock);
    // Copied under the lock, so callers can walk the result while other threads go on reporting.
    std::vector<Report> copy = m_reports;
    LeaveCriticalSection(&m_lock);
    return copy;
}

int ExceptionRecorder::Count(const std::string& where) const {
    int n = 0;
    for (const Report& r : Reports())
        if (r.where.find(where) != std::string::npos) ++n;
    return n;
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!AfxPreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        if (done && done()) return true;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        DWORD elapsed = GetTickCount() - start;
        // Without a condition, running out of time is the expected end and gives true; otherwise
        // the condition gets one last look.
        if (elapsed >= timeoutMs) return done ? done() : true;
        // Waits at most 10 ms at a time, because a condition that depends on a file or another
        // thread may change without any message arriving.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(10, timeoutMs - elapsed), QS_ALLINPUT);
    }
}

void Pump(DWORD ms) { PumpUntil(nullptr, ms); }

std::string TestAddress() {
    // The ports are fixed, so parallel cases each need an address of their own. Wine hands a
    // process id out again as soon as the last holder is gone, while the sockets of the ended
    // process may still be bound, and runs in other prefixes share the host's loopback: an address
    // drawn at random from 127.1.0.1-127.254.255.254 keeps apart what a process id cannot.
    unsigned r = 0;
    if (rand_s(&r) != 0) r = static_cast<unsigned>(GetCurrentProcessId()) * 2654435761u + GetTickCount();
    // Each part takes a remainder and passes on the quotient. For r = 1000000: a = 1 + 2, the
    // quotient 3937 gives b = 97, and the next quotient 15 gives c = 16, so 127.3.97.16.
    unsigned a = 1 + r % 254;
    unsigned b = (r / 254) % 256;
    unsigned c = 1 + (r / 254 / 256) % 254;
    char text[32];
    snprintf(text, sizeof(text), "127.%u.%u.%u", a, b, c);
    return text;
}

void TypeText(HWND control, const wchar_t* text) {
    ::SendMessageW(control, EM_SETSEL, 0, -1);
    ::SendMessageW(control, WM_CHAR, VK_BACK, 0);
    // Sent, not posted: the control has handled each character before the next one goes.
    for (const wchar_t* c = text; *c; ++c) ::SendMessageW(control, WM_CHAR, *c, 1);
}

int ModuleChainCount(HMODULE module) {
    HMODULE modules[64];
    int n = frame::GetModules(modules, 64);
    int found = 0;
    for (int i = 0; i < n && i < 64; ++i)
        if (modules[i] == module) ++found;
    return found;
}

}
