#pragma once
// Exceptions are thrown as pointers and released with Delete(), as the client's code expects.
#include "frame/Object.h"

class FRAME_API CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    explicit CException(BOOL autoDelete = TRUE) : m_bAutoDelete(autoDelete) {}
    void Delete();
    virtual BOOL GetErrorMessage(LPWSTR buffer, UINT max, PUINT helpContext = nullptr) const;
    BOOL m_bAutoDelete;
};

class FRAME_API CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    BOOL GetErrorMessage(LPWSTR buffer, UINT max, PUINT helpContext = nullptr) const override;
};

class FRAME_API CResourceException : public CException {
    DECLARE_DYNAMIC(CResourceException)
public:
    BOOL GetErrorMessage(LPWSTR buffer, UINT max, PUINT helpContext = nullptr) const override;
};

class FRAME_API CInvalidArgException : public CException {
    DECLARE_DYNAMIC(CInvalidArgException)
public:
    BOOL GetErrorMessage(LPWSTR buffer, UINT max, PUINT helpContext = nullptr) const override;
};

class FRAME_API CNotSupportedException : public CException {
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    BOOL GetErrorMessage(LPWSTR buffer, UINT max, PUINT helpContext = nullptr) const override;
};

class FRAME_API CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
};

class FRAME_API CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum { none = 0, genericException, fileNotFound, badPath, tooManyOpenFiles, accessDenied,
           invalidFile, removeCurrentDir, directoryFull, badSeek, hardIO, sharingViolation,
           lockViolation, diskFull, endOfFile };
    CFileException(int cause = none, LONG osError = -1) : m_cause(cause), m_lOsError(osError) {}
    BOOL GetErrorMessage(LPWSTR buffer, UINT max, PUINT helpContext = nullptr) const override;
    int m_cause;
    LONG m_lOsError;
};

[[noreturn]] FRAME_API void AfxThrowMemoryException();
[[noreturn]] FRAME_API void AfxThrowResourceException();
[[noreturn]] FRAME_API void AfxThrowInvalidArgException();
[[noreturn]] FRAME_API void AfxThrowNotSupportedException();
[[noreturn]] FRAME_API void AfxThrowUserException();
[[noreturn]] FRAME_API void AfxThrowFileException(int cause, LONG osError = -1);

namespace frame {
// Told of every exception that ends at a boundary the system calls (a window procedure, a thread
// procedure, a sort compare): where names the boundary, what the exception. Called on the thread
// that caught it. Without one, the text goes to the debugger's output.
typedef void (*ExceptionReporter)(LPCWSTR where, LPCWSTR what, void* context);
// Installs a reporter (null for the default); the previous one is returned through the pointers.
FRAME_API void SetExceptionReporter(ExceptionReporter reporter, void* context, ExceptionReporter* previous = nullptr,
                                    void** previousContext = nullptr);
// Inside a catch block only: reports the exception being handled, and deletes it when it is a
// CException, so that `catch (...) { frame::ReportCurrentException(L"..."); }` ends any of them.
FRAME_API void ReportCurrentException(LPCWSTR where) noexcept;
}
