/*
 * Fetches one file with WinINet on the calling thread, while another thread may stop it through
 * Abort. Fetch wraps Run: Run may return from any step, and Fetch then closes the session and
 * deletes the file unless the result is DOWNLOAD_OK. The session handle and the abort flag are
 * shared under the lock. The flag is never cleared, so an aborted object serves no further
 * download.
 */
#include "programs/qvupdate/PackageDownload.h"
#include "frame/UniqueHandle.h"
#include <wininet.h>
#include <cwchar>

namespace {

const DWORD kBlockSize = 16384;

}

CPackageDownload::CPackageDownload() { InitializeCriticalSection(&m_lock); }

CPackageDownload::~CPackageDownload() {
    // Must come before the lock is deleted, because CloseSession enters it.
    CloseSession();
    DeleteCriticalSection(&m_lock);
}

void CPackageDownload::Abort() {
    EnterCriticalSection(&m_lock);
    m_bAborted = true;
    LeaveCriticalSection(&m_lock);
    // Closing the session ends a read that waits for the server, on whatever thread it waits.
    CloseSession();
}

// Whoever takes the handle out of the member closes it, so calls from Fetch, Abort and the
// destructor close it only once. The close itself runs outside the lock.
void CPackageDownload::CloseSession() {
    EnterCriticalSection(&m_lock);
    HINTERNET session = m_hSession;
    m_hSession = nullptr;
    LeaveCriticalSection(&m_lock);
    // The session's handles (the request) go with it.
    if (session) InternetCloseHandle(session);
}

int CPackageDownload::Fail(int result, LPCWSTR what, DWORD number) {
    EnterCriticalSection(&m_lock);
    bool aborted = m_bAborted;
    LeaveCriticalSection(&m_lock);
    // Closing the session makes the waiting call fail with some error of its own; the flag turns
    // that into the abort result.
    if (aborted) {
        m_strLog = L"the download was stopped";
        return DOWNLOAD_E_ABORTED;
    }
    m_strLog.Format(L"%s (%lu)", what, number);
    return result;
}

int CPackageDownload::Fetch(LPCWSTR url, LPCWSTR file, Progress progress, void* context) {
    m_nBytes = 0;
    m_strLog.Empty();
    int result = Run(url, file, progress, context);
    CloseSession();
    // Run has returned, so its file handle is closed; while open, its share mode would refuse the
    // deletion.
    if (result != DOWNLOAD_OK) DeleteFileW(file);
    return result;
}

int CPackageDownload::Run(LPCWSTR url, LPCWSTR file, Progress progress, void* context) {
    HINTERNET session = InternetOpenW(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!session) return Fail(DOWNLOAD_E_OPEN, L"no internet session", GetLastError());
    // Flag test and handle store share one lock: either Abort finds the session and closes it, or
    // this sees the flag and closes the session itself.
    EnterCriticalSection(&m_lock);
    bool aborted = m_bAborted;
    if (!aborted) m_hSession = session;
    LeaveCriticalSection(&m_lock);
    if (aborted) {
        InternetCloseHandle(session);
        return Fail(DOWNLOAD_E_ABORTED, L"", 0);
    }

    // Never an answer kept from an earlier download.
    HINTERNET request = InternetOpenUrlW(session, url, nullptr, 0,
                                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI, 1);
    if (!request) return Fail(DOWNLOAD_E_OPEN, L"the address cannot be opened", GetLastError());
    DWORD status = 0, size = sizeof(status);
    if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
        return Fail(DOWNLOAD_E_STATUS, L"no HTTP status", GetLastError());
    if (status != HTTP_STATUS_OK) return Fail(DOWNLOAD_E_STATUS, L"HTTP status", status);
    wchar_t lengthText[32] = L"";
    DWORD lengthSize = sizeof(lengthText);
    // Stays -1 when the answer names no length; the comparison at the end is then skipped.
    LONGLONG length = -1;
    if (HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, lengthText, &lengthSize, nullptr)) length = _wtoi64(lengthText);

    CKernelHandle out(CreateFileW(file, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return Fail(DOWNLOAD_E_FILE, L"the file cannot be created", GetLastError());
    BYTE block[kBlockSize];
    for (;;) {
        DWORD got = 0;
        if (!InternetReadFile(request, block, kBlockSize, &got)) return Fail(DOWNLOAD_E_READ, L"reading failed", GetLastError());
        // A successful read of 0 bytes marks the end of the body.
        if (got == 0) break;
        DWORD written = 0;
        if (!WriteFile(out.Get(), block, got, &written, nullptr) || written != got)
            return Fail(DOWNLOAD_E_FILE, L"the file cannot be written", GetLastError());
        m_nBytes += got;
        if (progress) progress(m_nBytes, context);
    }
    // Flushed before success is reported, so that a write error that shows up late still fails the
    // download.
    if (!FlushFileBuffers(out.Get())) return Fail(DOWNLOAD_E_FILE, L"the file cannot be written", GetLastError());
    // A broken connection can look like a normal end: 600 bytes of an announced 1000 give
    // DOWNLOAD_E_SHORT. A body longer than announced fails here too.
    if (length >= 0 && m_nBytes != length) {
        CString what;
        what.Format(L"the body ended after %lld of %lld bytes", m_nBytes, length);
        return Fail(DOWNLOAD_E_SHORT, what, 0);
    }
    return DOWNLOAD_OK;
}
