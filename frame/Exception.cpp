#include "frame/Exception.h"
#include <cwchar>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)

namespace {
BOOL Copy(LPWSTR buffer, UINT max, const wchar_t* text) {
    if (!buffer || max == 0) return FALSE;
    wcsncpy(buffer, text, max - 1);
    buffer[max - 1] = 0;
    return TRUE;
}
}

void CException::Delete() {
    if (m_bAutoDelete) delete this;
}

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
