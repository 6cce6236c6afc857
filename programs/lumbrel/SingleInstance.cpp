#include "programs/lumbrel/SingleInstance.h"
#include <sddl.h>
#include <vector>

namespace {

// The current user's security identifier as text; the user name when it cannot be read.
CString UserKey() {
    HANDLE raw = nullptr;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) {
        CKernelHandle token(raw);
        DWORD size = 0;
        ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
        std::vector<BYTE> buffer(size ? size : 1);
        LPWSTR text = nullptr;
        if (::GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size) &&
            ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
            CString key(text);
            ::LocalFree(text);
            return key;
        }
    }
    wchar_t name[256] = L"";
    DWORD length = 256;
    ::GetUserNameW(name, &length);
    return CString(name);
}

// A window of the class that belongs to another process.
HWND FindOther(LPCWSTR windowClass) {
    for (HWND window = ::FindWindowExW(nullptr, nullptr, windowClass, nullptr); window;
         window = ::FindWindowExW(nullptr, window, windowClass, nullptr)) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        if (process != ::GetCurrentProcessId()) return window;
    }
    return nullptr;
}

}

CSingleInstance::CSingleInstance(LPCWSTR name) : m_strName(CString(L"Local\\") + name + L"." + UserKey()) {}

CSingleInstance::~CSingleInstance() {
    if (m_bHeld) ::ReleaseMutex(m_mutex.Get());
}

bool CSingleInstance::Take() {
    if (m_bHeld) return true;
    if (!m_mutex) m_mutex.Reset(::CreateMutexW(nullptr, FALSE, m_strName));
    // Without a mutex (no name space) the window lookup alone decides, as before.
    if (!m_mutex) return true;
    DWORD wait = ::WaitForSingleObject(m_mutex.Get(), 0);
    m_bHeld = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    return m_bHeld;
}

bool CSingleInstance::HandOver(LPCWSTR windowClass, UINT message, WPARAM code, LPARAM argument, DWORD timeoutMs) {
    DWORD started = ::GetTickCount();
    for (;;) {
        if (HWND window = FindOther(windowClass)) {
            DWORD process = 0;
            ::GetWindowThreadProcessId(window, &process);
            // The running copy may then come to the front.
            ::AllowSetForegroundWindow(process);
            return ::PostMessageW(window, message, code, argument) != FALSE;
        }
        if (Take() || ::GetTickCount() - started >= timeoutMs) return false;
        ::Sleep(100);
    }
}
