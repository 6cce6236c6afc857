#include "common/Log.h"
#include "common/AnsiText.h"
#include "common/PathUtil.h"
#include "frame/Exception.h"
#include "frame/UniqueHandle.h"
#include <cwchar>

namespace {

// Appends within this process are serialised, so that threads never meet at the file.
SRWLOCK g_logLock = SRWLOCK_INIT;

// Another program of the client may hold the day's file (it is opened without sharing) for
// the moment of one write: retry for a short while before the line is given up.
const DWORD kOpenRetries = 100;
const DWORD kOpenRetryMs = 5;

const int kMaxMessage = 1024;

class LockGuard {
public:
    LockGuard() { AcquireSRWLockExclusive(&g_logLock); }
    ~LockGuard() { ReleaseSRWLockExclusive(&g_logLock); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;
};

HANDLE OpenDayFile(const CString& path) {
    for (DWORD attempt = 0;; ++attempt) {
        HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        DWORD error = GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) || attempt + 1 >= kOpenRetries)
            return INVALID_HANDLE_VALUE;
        Sleep(kOpenRetryMs);
    }
}

void AppendLine(const CString& message) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    CString folder = GetAppDataFolder();
    if (folder.IsEmpty()) return;
    CString name;
    name.Format(L"%d-%02d-%02d.log", now.wYear, now.wMonth, now.wDay);
    CString path = MakePath(PATH_LOCAL, folder, name);

    CString line;
    line.Format(L"[%02d:%02d:%02d] %s\r\n", now.wHour, now.wMinute, now.wSecond, message.GetString());
    std::string bytes = qvansi::ToAnsi(line);
    if (bytes.empty()) return;

    LockGuard lock;
    CKernelHandle file(OpenDayFile(path));
    if (!file) return;
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(file.Get(), zero, nullptr, FILE_END)) return;
    const char* p = bytes.data();
    DWORD left = static_cast<DWORD>(bytes.size());
    while (left > 0) {
        DWORD written = 0;
        if (!WriteFile(file.Get(), p, left, &written, nullptr) || written == 0) return;
        p += written;
        left -= written;
    }
}

// Exceptions that the framework's boundaries (window procedures, thread procedures) end are
// written to the log, for every program that links the log. Put back on the way out, so that a
// library unloaded from a host program leaves no reporter behind in its code.
void LogException(LPCWSTR where, LPCWSTR what, void*) {
    WriteLog(LOG_LEVEL, L"[E] %s ended on an exception: %s", where, what);
}

struct ExceptionLog {
    frame::ExceptionReporter previous = nullptr;
    void* previousContext = nullptr;
    ExceptionLog() { frame::SetExceptionReporter(&LogException, nullptr, &previous, &previousContext); }
    ~ExceptionLog() { frame::SetExceptionReporter(previous, previousContext); }
} g_exceptionLog;

}

void MaskLogSecrets(CString& text) {
    static const wchar_t kKey[] = L"pw=";
    const int keyLength = 3;
    int at = text.Find(kKey);
    while (at >= 0) {
        int start = at + keyLength;
        int end = start;
        while (end < text.GetLength()) {
            wchar_t c = text[end];
            if (c == L'&' || c == L' ' || c == L'\r' || c == L'\n') break;
            ++end;
        }
        if (end > start) {
            text.Delete(start, end - start);
            text.Insert(start, L"****");
            end = start + 4;
        }
        at = text.Find(kKey, end);
    }
}

void WriteLogV(UINT level, LPCWSTR format, va_list args) {
    (void)level;
    if (!format) return;
    // Called from window procedures and worker threads alike: nothing may escape.
    try {
        wchar_t buffer[kMaxMessage + 1];
        int n = _vsnwprintf(buffer, kMaxMessage, format, args);
        if (n <= 0 || n >= kMaxMessage) return;
        buffer[n] = L'\0';
        CString message(buffer, n);
        MaskLogSecrets(message);
        AppendLine(message);
    } catch (...) {
    }
}

void WriteLog(UINT level, LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    WriteLogV(level, format, args);
    va_end(args);
}
