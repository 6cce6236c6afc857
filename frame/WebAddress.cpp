/*
 * Accepts only http or https addresses, in either letter case, that hold no control character and
 * no double quote.
 */
#include "frame/WebAddress.h"
#include <wchar.h>

bool frame::IsWebAddress(const CString& url) {
    LPCWSTR text = url.GetString();
    if (_wcsnicmp(text, L"http://", 7) != 0 && _wcsnicmp(text, L"https://", 8) != 0) return false;
    for (LPCWSTR p = text; *p; ++p)
        if (*p < 0x20 || *p == 0x7F || *p == L'"') return false;
    return true;
}
