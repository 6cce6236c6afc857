#pragma once
// The download of one file over HTTP: only a 200 answer counts, the body is read to its end and
// must be as long as the answer says, and the bytes are counted as they come. Another thread may
// abort it at any time.
#include "frame/Frame.h"

enum {
    DOWNLOAD_OK = 0,
    DOWNLOAD_E_OPEN = -2201,     // the address cannot be opened (no server, no connection)
    DOWNLOAD_E_STATUS = -2202,   // the answer is not 200
    DOWNLOAD_E_FILE = -2203,     // the local file cannot be created or written
    DOWNLOAD_E_READ = -2204,     // reading the body failed
    DOWNLOAD_E_SHORT = -2205,    // the body ended before its announced length
    DOWNLOAD_E_ABORTED = -2206,  // Abort was called
};

class CPackageDownload {
public:
    // Called on the downloading thread after each block with the bytes so far.
    using Progress = void (*)(LONGLONG bytes, void* context);

    CPackageDownload();
    ~CPackageDownload();
    CPackageDownload(const CPackageDownload&) = delete;
    CPackageDownload& operator=(const CPackageDownload&) = delete;

    // Downloads the address into a new file (which must not exist). DOWNLOAD_OK, or a result with
    // the file removed again.
    int Fetch(LPCWSTR url, LPCWSTR file, Progress progress, void* context);
    // Any thread: the running fetch ends at once with DOWNLOAD_E_ABORTED; a later one too.
    void Abort();

    LONGLONG GetBytes() const { return m_nBytes; }
    // What failed, with the error number or HTTP status, for the log.
    const CString& GetLogText() const { return m_strLog; }

private:
    int Fail(int result, LPCWSTR what, DWORD number);
    int Run(LPCWSTR url, LPCWSTR file, Progress progress, void* context);
    void CloseSession();

    CRITICAL_SECTION m_lock;  // m_hSession, m_bAborted
    void* m_hSession = nullptr;
    bool m_bAborted = false;
    LONGLONG m_nBytes = 0;
    CString m_strLog;
};
