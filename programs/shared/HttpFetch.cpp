/*
 * Downloads one file over HTTP or HTTPS with WinINet and accepts it only when as many bytes arrive
 * as the server announced. Fetch clears the figures of the last run, checks its arguments, leaves
 * the request and the copying to Run, then closes the handles and removes the target after a
 * failure. The three handle slots and the abort flag are shared between threads under m_lock.
 * Abort sets the flag and closes the handles, which makes a waiting call fail, and Fail then
 * reports the stop instead of that error. Fetch does not clear the flag, so a stop requested
 * before it starts also counts.
 */
#include "programs/shared/HttpFetch.h"
#include <wininet.h>
#include <climits>
#include <cwchar>
#include <utility>
#include <vector>

namespace {

// Copies a text into a fixed buffer; one that does not fit whole leaves the buffer empty.
void CopyText(WCHAR* buffer, LPCWSTR text) {
    buffer[0] = L'\0';
    if (!text) return;
    size_t length = wcslen(text);
    // The strict comparison leaves room for the terminator, which length + 1 copies along.
    if (length < CHttpFetch::TEXT_SIZE) wmemcpy(buffer, text, length + 1);
}

// Uses the same limit as CopyText, so a text that was emptied there is refused here.
bool Fits(LPCWSTR text) { return text && *text && wcslen(text) < CHttpFetch::TEXT_SIZE; }

// The Content-Length header as a number: digits only; -1 when missing or not a number.
long long ReadContentLength(HINTERNET request) {
    WCHAR text[32] = L"";
    DWORD size = sizeof(text);
    if (!::HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr)) return -1;
    long long value = 0;
    if (!text[0]) return -1;
    for (const WCHAR* c = text; *c; ++c) {
        if (*c < L'0' || *c > L'9') return -1;
        // Checked before the multiplication, so that ten times the value plus a digit of up to 9
        // still fits. "512" builds up as 5, 51, 512.
        if (value > (LLONG_MAX - 9) / 10) return -1;
        value = value * 10 + (*c - L'0');
    }
    return value;
}

}

const wchar_t* GetHttpFetchText(int result) {
    // A successful result is the number of bytes, so zero and everything above it means success.
    if (result >= 0) return L"ok";
    switch (result) {
    case HTTP_FETCH_E_ARGUMENT: return L"a host, path or file that cannot be used";
    case HTTP_FETCH_E_SESSION: return L"the internet functions cannot be opened";
    case HTTP_FETCH_E_CONNECT: return L"no connection to the web server";
    case HTTP_FETCH_E_STATUS: return L"the web server answered with an error status";
    case HTTP_FETCH_E_LENGTH: return L"the answer gives no usable length";
    case HTTP_FETCH_E_FILE: return L"the local file cannot be created";
    case HTTP_FETCH_E_WRITE: return L"the local file cannot be written";
    case HTTP_FETCH_E_READ: return L"reading the answer failed";
    case HTTP_FETCH_E_CUT: return L"the answer is not as long as it said";
    case HTTP_FETCH_E_TIMEOUT: return L"the download took too long";
    case HTTP_FETCH_E_ABORTED: return L"the download was stopped";
    default: return L"unknown";
    }
}

CHttpFetch::CHttpFetch()
    : m_nPort(0), m_dwConnectTimeout(DEFAULT_CONNECT_TIMEOUT),
      m_dwReceiveTimeout(DEFAULT_RECEIVE_TIMEOUT), m_dwTotalTimeout(DEFAULT_TOTAL_TIMEOUT), m_nResult(0),
      m_nStatusCode(0), m_dwError(0), m_nContentLength(-1), m_nReceived(0), m_progress(nullptr),
      m_progressContext(nullptr), m_hSession(nullptr), m_hConnection(nullptr), m_hRequest(nullptr), m_bAborted(false) {
    m_szHost[0] = m_szPath[0] = m_szFile[0] = L'\0';
    ::InitializeCriticalSection(&m_lock);
}

// Nothing is checked here; unusable values come to light as HTTP_FETCH_E_ARGUMENT when Download
// runs.
CHttpFetch::CHttpFetch(LPCWSTR host, int port, LPCWSTR path, LPCWSTR file) : CHttpFetch() {
    m_nPort = port;
    CopyText(m_szHost, host);
    CopyText(m_szPath, path);
    CopyText(m_szFile, file);
}

// CloseHandles enters the lock, so it must run before the lock is deleted. No other thread may
// still be inside Abort at this point.
CHttpFetch::~CHttpFetch() {
    CloseHandles();
    ::DeleteCriticalSection(&m_lock);
}

// The callback runs on the thread that called Fetch, after each block has been written, so a slow
// one holds up the download. The context is handed back to it unchanged.
void CHttpFetch::SetProgress(Progress progress, void* context) {
    m_progress = progress;
    m_progressContext = context;
}

void CHttpFetch::Abort() {
    ::EnterCriticalSection(&m_lock);
    // Set before the handles are closed. The other way round, Run could store a new handle just
    // after the closing and go on with it.
    m_bAborted = true;
    ::LeaveCriticalSection(&m_lock);
    // A closed handle ends the call that waits on it.
    CloseHandles();
}

bool CHttpFetch::IsAborted() {
    ::EnterCriticalSection(&m_lock);
    bool aborted = m_bAborted;
    ::LeaveCriticalSection(&m_lock);
    return aborted;
}

// Takes over the handle in either case; after false it is already closed and must not be used.
// Testing the flag and filling the slot under one lock means that either Keep sees the flag or
// Abort finds the handle in its slot.
bool CHttpFetch::Keep(void** slot, void* handle) {
    ::EnterCriticalSection(&m_lock);
    bool aborted = m_bAborted;
    if (!aborted) *slot = handle;
    ::LeaveCriticalSection(&m_lock);
    if (aborted) ::InternetCloseHandle(handle);
    return !aborted;
}

void CHttpFetch::CloseHandles() {
    // A request closes before its connection and the connection before its session; each only
    // once, whichever thread comes first.
    ::EnterCriticalSection(&m_lock);
    for (void** slot : {&m_hRequest, &m_hConnection, &m_hSession}) {
        if (*slot) ::InternetCloseHandle(*slot);
        *slot = nullptr;
    }
    ::LeaveCriticalSection(&m_lock);
}

// Run reads these values when it starts its work, so they should be set before Fetch. The receive
// bound serves for sending too.
void CHttpFetch::SetTimeouts(DWORD connectMs, DWORD receiveMs, DWORD totalMs) {
    m_dwConnectTimeout = connectMs;
    m_dwReceiveTimeout = receiveMs;
    m_dwTotalTimeout = totalMs;
}

// A text too long for its buffer was left empty there, which Fetch refuses.
int CHttpFetch::Download() { return Fetch(m_szHost, m_nPort, m_szPath, m_szFile); }

// Callers read the system error while passing it in, before the lock calls made here can change
// it.
int CHttpFetch::Fail(int result, DWORD error) {
    // A step that failed because its handle was closed under it was stopped, not broken.
    if (IsAborted()) result = HTTP_FETCH_E_ABORTED;
    m_nResult = result;
    m_dwError = error;
    return result;
}

// Returns the number of bytes written, which is 0 for an empty body, or a negative HTTP_FETCH_E_
// code.
int CHttpFetch::Fetch(LPCWSTR host, int port, LPCWSTR path, LPCWSTR file) {
    m_nStatusCode = 0;
    m_nContentLength = -1;
    m_nReceived = 0;
    m_dwError = 0;
    m_url.clear();
    int result;
    // The order counts: Fits has turned down a null or empty path before its first character is
    // read.
    if (!Fits(host) || !Fits(path) || !Fits(file) || path[0] != L'/' || port <= 0 || port > 65535) {
        result = Fail(HTTP_FETCH_E_ARGUMENT, 0);
    } else {
        // Kept for GetLogText only; the request is built from the separate parts.
        m_url = std::wstring(host) + path;
        result = Run(host, port, path, file);
        CloseHandles();
    }
    // A failed download leaves nothing at the target, not even an older file of that name.
    if (result < 0 && Fits(file)) ::DeleteFileW(file);
    m_nResult = result;
    return result;
}

int CHttpFetch::Run(LPCWSTR host, int port, LPCWSTR path, LPCWSTR file) {
    const DWORD started = ::GetTickCount();

    // The host is a scheme and a host name, nothing more.
    WCHAR hostName[TEXT_SIZE] = L"", urlPath[TEXT_SIZE] = L"";
    // Giving a buffer and its size for a part makes InternetCrackUrlW copy that part out,
    // terminated.
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = hostName;
    parts.dwHostNameLength = TEXT_SIZE;
    parts.lpszUrlPath = urlPath;
    parts.dwUrlPathLength = TEXT_SIZE;
    if (!::InternetCrackUrlW(host, 0, 0, &parts)) return Fail(HTTP_FETCH_E_ARGUMENT, ::GetLastError());
    // An empty path or a lone slash after the host name is accepted, since the real path comes as
    // its own argument.
    if ((parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) || !hostName[0] ||
        (urlPath[0] && wcscmp(urlPath, L"/") != 0))
        return Fail(HTTP_FETCH_E_ARGUMENT, 0);

    // The handles stay in their slots until Fetch closes them, so that Abort can close them first.
    HINTERNET session = ::InternetOpenW(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!session) return Fail(HTTP_FETCH_E_SESSION, ::GetLastError());
    // Keep has already closed the handle when it returns false, so there is nothing to clean up
    // here.
    if (!Keep(&m_hSession, session)) return Fail(HTTP_FETCH_E_ABORTED, 0);
    DWORD connectTimeout = m_dwConnectTimeout, receiveTimeout = m_dwReceiveTimeout;
    ::InternetSetOptionW(session, INTERNET_OPTION_CONNECT_TIMEOUT, &connectTimeout, sizeof(connectTimeout));
    ::InternetSetOptionW(session, INTERNET_OPTION_SEND_TIMEOUT, &receiveTimeout, sizeof(receiveTimeout));
    ::InternetSetOptionW(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveTimeout, sizeof(receiveTimeout));

    HINTERNET connection = ::InternetConnectW(session, hostName, static_cast<INTERNET_PORT>(port), nullptr, nullptr,
                                              INTERNET_SERVICE_HTTP, 0, 1);
    if (!connection) return Fail(HTTP_FETCH_E_CONNECT, ::GetLastError());
    if (!Keep(&m_hConnection, connection)) return Fail(HTTP_FETCH_E_ABORTED, 0);
    // The answer has to come from the server: an outdated copy from the cache would bring its own
    // matching length and pass the checks below.
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                  INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI;
    if (parts.nScheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
    HINTERNET request = ::HttpOpenRequestW(connection, L"GET", path, nullptr, nullptr, nullptr, flags, 1);
    if (!request) return Fail(HTTP_FETCH_E_CONNECT, ::GetLastError());
    if (!Keep(&m_hRequest, request)) return Fail(HTTP_FETCH_E_ABORTED, 0);
    // The request takes its bounds from the session on some systems and only from itself on others.
    ::InternetSetOptionW(request, INTERNET_OPTION_CONNECT_TIMEOUT, &connectTimeout, sizeof(connectTimeout));
    ::InternetSetOptionW(request, INTERNET_OPTION_SEND_TIMEOUT, &receiveTimeout, sizeof(receiveTimeout));
    ::InternetSetOptionW(request, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveTimeout, sizeof(receiveTimeout));
    // For HTTP the server is normally first contacted here and not in InternetConnectW, which is
    // why a failure counts as a connection error.
    if (!::HttpSendRequestW(request, nullptr, 0, nullptr, 0)) return Fail(HTTP_FETCH_E_CONNECT, ::GetLastError());

    DWORD status = 0, size = sizeof(status);
    if (!::HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
        return Fail(HTTP_FETCH_E_STATUS, ::GetLastError());
    m_nStatusCode = static_cast<int>(status);
    // WinINet follows redirects by itself, so this is the status of the final answer. Other
    // success codes, such as 206 for a partial body, are refused as well.
    if (status != HTTP_STATUS_OK) return Fail(HTTP_FETCH_E_STATUS, 0);
    m_nContentLength = ReadContentLength(request);
    // The upper limit comes from the return type: the byte count is returned as an int. A missing
    // header arrives here as -1.
    if (m_nContentLength < 0 || m_nContentLength > INT_MAX) return Fail(HTTP_FETCH_E_LENGTH, 0);

    HANDLE target = ::CreateFileW(file, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target == INVALID_HANDLE_VALUE) return Fail(HTTP_FETCH_E_FILE, ::GetLastError());
    int result = 0;
    std::vector<BYTE> buffer(16384);
    for (;;) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to
        // 0x00000100 makes 512 ms. The bound is tested between reads and does not cut short a read
        // in progress.
        if (::GetTickCount() - started > m_dwTotalTimeout) {
            result = Fail(HTTP_FETCH_E_TIMEOUT, 0);
            break;
        }
        if (IsAborted()) {
            result = Fail(HTTP_FETCH_E_ABORTED, 0);
            break;
        }
        DWORD read = 0;
        if (!::InternetReadFile(request, buffer.data(), static_cast<DWORD>(buffer.size()), &read)) {
            result = Fail(HTTP_FETCH_E_READ, ::GetLastError());
            break;
        }
        if (read == 0) break;  // the end of the body
        // Tested before writing, so the file never grows beyond the announced length. With 20000
        // announced and 16384 received, a block of 3616 still passes and one of 3617 does not.
        if (m_nReceived + read > m_nContentLength) {
            result = Fail(HTTP_FETCH_E_CUT, 0);
            break;
        }
        DWORD written = 0;
        // A short write counts as a failure even when the call itself succeeds.
        if (!::WriteFile(target, buffer.data(), read, &written, nullptr) || written != read) {
            result = Fail(HTTP_FETCH_E_WRITE, ::GetLastError());
            break;
        }
        m_nReceived += read;
        if (m_progress) m_progress(m_nReceived, m_nContentLength, m_progressContext);
    }
    // The file must be closed before Fetch can delete it, because it was opened without delete
    // sharing. A failing close counts as a write error, unless an earlier error is already set.
    if (!::CloseHandle(target) && result >= 0) result = Fail(HTTP_FETCH_E_WRITE, ::GetLastError());
    if (result < 0) return result;
    // A connection that ends early can look like a normal end of the body; 15000 bytes of an
    // announced 20000 are caught here.
    if (m_nReceived != m_nContentLength) return Fail(HTTP_FETCH_E_CUT, 0);
    return static_cast<int>(m_nReceived);
}

// Describes the last Fetch. A length of -1 means that none was read, and the address is empty when
// the arguments were refused at the start.
std::wstring CHttpFetch::GetLogText() const {
    wchar_t numbers[160];
    swprintf(numbers, 160, L" (status %d, error %lu, %lld of %lld bytes) ", m_nStatusCode, m_dwError, m_nReceived,
             m_nContentLength);
    return GetHttpFetchText(m_nResult) + std::wstring(numbers) + m_url;
}
