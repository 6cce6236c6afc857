/*
 * Holds the exceptions that are thrown by pointer, their message texts and the report for those
 * that reach a boundary. An AfxThrow function allocates the object, and the code that finally
 * handles it calls Delete. ReportCurrentException runs inside a catch block: it rethrows to learn
 * the type, builds a text and hands it to the installed reporter, or to the debugger output when
 * there is none. The reporter and its context are shared state, guarded by GlobalLock.
 */
#include "frame/Exception.h"
#include "frame/ModuleState.h"
#include <cwchar>
#include <exception>
#include <string>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)

namespace {
// Cuts the text to max - 1 characters: with max 5, "Invalid argument." becomes "Inva".
BOOL Copy(LPWSTR buffer, UINT max, const wchar_t* text) {
    if (!buffer || max == 0) return FALSE;
    wcsncpy(buffer, text, max - 1);
    buffer[max - 1] = 0;
    return TRUE;
}
}

void CException::Delete() {
    // With m_bAutoDelete set the object is gone after this, so nothing of it may be used
    // afterwards.
    if (m_bAutoDelete) delete this;
}

// The base has no text to give: FALSE, with the buffer emptied.
BOOL CException::GetErrorMessage(LPWSTR buffer, UINT max, PUINT) const {
    if (buffer && max) buffer[0] = 0;
    return FALSE;
}

BOOL CMemoryException::GetErrorMessage(LPWSTR b, UINT m, PUINT) const { return Copy(b, m, L"Out of memory."); }
BOOL CResourceException::GetErrorMessage(LPWSTR b, UINT m, PUINT) const { return Copy(b, m, L"A required resource was unavailable."); }
BOOL CInvalidArgException::GetErrorMessage(LPWSTR b, UINT m, PUINT) const { return Copy(b, m, L"Invalid argument."); }
BOOL CNotSupportedException::GetErrorMessage(LPWSTR b, UINT m, PUINT) const { return Copy(b, m, L"Operation not supported."); }

BOOL CFileException::GetErrorMessage(LPWSTR b, UINT m, PUINT) const {
    if (m_lOsError > 0) {
        wchar_t text[512] = L"";
        // No arguments are passed, so inserts such as %1 must be left as they are. A code without
        // a system text falls through to the general message.
        if (FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           static_cast<DWORD>(m_lOsError), 0, text, 512, nullptr))
            return Copy(b, m, text);
    }
    return Copy(b, m, L"A file error occurred.");
}

void AfxThrowMemoryException() { throw new CMemoryException; }
void AfxThrowResourceException() { throw new CResourceException; }
void AfxThrowInvalidArgException() { throw new CInvalidArgException; }
void AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AfxThrowUserException() { throw new CUserException; }
void AfxThrowFileException(int cause, LONG osError) { throw new CFileException(cause, osError); }

namespace {
frame::ExceptionReporter g_reporter = nullptr;
void* g_reporterContext = nullptr;

std::wstring Widen(const char* text) {
    std::wstring out;
    if (!text) return out;
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    // The count includes the terminator: "abc" gives 4, cut to 3 below. 0 is a failure and 1 an
    // empty text.
    if (n <= 1) return out;
    out.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::wstring Describe(CException* e) {
    std::wstring text = Widen(e->GetRuntimeClass()->m_lpszClassName);
    wchar_t message[512] = L"";
    if (e->GetErrorMessage(message, 512) && message[0]) text += std::wstring(L": ") + message;
    // System messages end with a line end; a report is one line.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    return text;
}
}

namespace frame {

void SetExceptionReporter(ExceptionReporter reporter, void* context, ExceptionReporter* previous,
                          void** previousContext) {
    GlobalLock lock;
    if (previous) *previous = g_reporter;
    if (previousContext) *previousContext = g_reporterContext;
    g_reporter = reporter;
    g_reporterContext = context;
}

void ReportCurrentException(LPCWSTR where) noexcept {
    try {
        std::wstring what;
        try {
            if (!std::current_exception()) return;  // not called from a catch block
            // Rethrown only to sort it by type; a pointer to a class derived from CException
            // matches the first handler.
            throw;
        } catch (CException* e) {
            what = e ? Describe(e) : std::wstring(L"a null CException");
            if (e) e->Delete();
        } catch (const std::exception& e) {
            what = Widen(e.what());
            if (what.empty()) what = L"std::exception";
        } catch (...) {
            what = L"an exception of unknown type";
        }
        ExceptionReporter reporter;
        void* context;
        {
            // Both are copied under one lock, so a reporter is not paired with another's context,
            // and it runs with this lock released. A replaced reporter may thus still be running
            // after SetExceptionReporter returns, and its context must live that long.
            GlobalLock lock;
            reporter = g_reporter;
            context = g_reporterContext;
        }
        if (!where) where = L"";
        if (reporter) {
            reporter(where, what.c_str(), context);
        } else {
            std::wstring line = std::wstring(L"[E] ") + where + L" ended on an exception: " + what + L"\n";
            ::OutputDebugStringW(line.c_str());
        }
    } catch (...) {
        // Reporting must never be what fails the boundary.
    }
}

}
