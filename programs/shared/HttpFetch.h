#pragma once
// Downloads one file over HTTP into a local file: the updater fetched by lumbrel's start dialog
// and by the web control, the setup packages fetched by qvupdate. A download counts only when the
// server answers 200 with a Content-Length and the whole body arrives and is written; anything
// else gives a negative result and leaves no file at the target. Connecting, each read and the
// whole fetch are bounded in time. WinINet with the system's proxy settings; no framework.
#include <windows.h>
#include <string>

// Results (0 or more: the bytes written).
enum {
    HTTP_FETCH_E_ARGUMENT = -2201,  // a host, path or file that is empty, too long for its buffer, or a path without '/'
    HTTP_FETCH_E_SESSION = -2202,   // WinINet could not be opened
    HTTP_FETCH_E_CONNECT = -2203,   // no connection, or the request could not be sent
    HTTP_FETCH_E_STATUS = -2204,    // the server answered with another status than 200
    HTTP_FETCH_E_LENGTH = -2205,    // no usable Content-Length (missing, unreadable, larger than a result can say)
    HTTP_FETCH_E_FILE = -2206,      // the local file cannot be created
    HTTP_FETCH_E_WRITE = -2207,     // the local file cannot be written
    HTTP_FETCH_E_READ = -2208,      // a read failed (a read time-out, a reset connection)
    HTTP_FETCH_E_CUT = -2209,       // the body is not as long as its Content-Length
    HTTP_FETCH_E_TIMEOUT = -2210,   // the whole fetch took longer than its bound
    HTTP_FETCH_E_ABORTED = -2211,   // Abort was called
};

// A short English text of a result, for the log ("ok" for 0 or more).
const wchar_t* GetHttpFetchText(int result);

class CHttpFetch {
public:
    enum { TEXT_SIZE = 260 };  // each text holds at most 259 characters
    enum : DWORD {
        DEFAULT_CONNECT_TIMEOUT = 30000,
        DEFAULT_RECEIVE_TIMEOUT = 30000,
        DEFAULT_TOTAL_TIMEOUT = 600000,
    };

    CHttpFetch();
    // host: scheme and host without a trailing slash ("http://www.example.com"); path: path and
    // query beginning with "/"; file: the full path of the local file. A text too long for its
    // buffer is not cut: its buffer stays empty and Download refuses.
    CHttpFetch(LPCWSTR host, int port, LPCWSTR path, LPCWSTR file);
    virtual ~CHttpFetch();
    CHttpFetch(const CHttpFetch&) = delete;
    CHttpFetch& operator=(const CHttpFetch&) = delete;

    // Fetch with the stored values.
    int Download();
    // The download itself: the file replaced by the body, or no file at all. The byte count, or a result.
    int Fetch(LPCWSTR host, int port, LPCWSTR path, LPCWSTR file);

    // Bounds in milliseconds of the connect, of each read, and of the whole fetch.
    void SetTimeouts(DWORD connectMs, DWORD receiveMs, DWORD totalMs);

    // Called on the fetching thread after each block written, with the bytes written so far and
    // the Content-Length.
    using Progress = void (*)(long long received, long long length, void* context);
    void SetProgress(Progress progress, void* context);
    // Any thread: a running fetch ends at once with HTTP_FETCH_E_ABORTED (its connection is
    // closed under it, also while it waits for the server), and every later one too.
    void Abort();

    // What the last fetch gave and met, for the caller's log line.
    int GetResult() const { return m_nResult; }
    int GetStatusCode() const { return m_nStatusCode; }  // the HTTP status, 0 when none came
    DWORD GetError() const { return m_dwError; }          // the system's error number of the failed step, 0 when none
    long long GetContentLength() const { return m_nContentLength; }  // -1 when none was read
    long long GetReceived() const { return m_nReceived; }
    // "<result text> (status N, error N, R of L bytes) <url>".
    std::wstring GetLogText() const;

    WCHAR m_szHost[TEXT_SIZE];
    WCHAR m_szPath[TEXT_SIZE];
    int m_nPort;
    WCHAR m_szFile[TEXT_SIZE];

private:
    int Fail(int result, DWORD error);
    int Run(LPCWSTR host, int port, LPCWSTR path, LPCWSTR file);
    bool IsAborted();
    // Takes a handle of the running fetch into its slot, or closes it when the fetch is aborted.
    bool Keep(void** slot, void* handle);
    // Closes the running fetch's handles (request, connection, session) that are still open.
    void CloseHandles();

    DWORD m_dwConnectTimeout, m_dwReceiveTimeout, m_dwTotalTimeout;
    int m_nResult;
    int m_nStatusCode;
    DWORD m_dwError;
    long long m_nContentLength;
    long long m_nReceived;
    std::wstring m_url;
    Progress m_progress;
    void* m_progressContext;
    // The WinINet handles of the running fetch, which Abort closes from another thread.
    CRITICAL_SECTION m_lock;
    void* m_hSession;
    void* m_hConnection;
    void* m_hRequest;
    bool m_bAborted;
};
