/*
 * Checks host names in one pass, tracking the current label's length and the previous character,
 * and web addresses by a general test plus a look at what follows the scheme.
 */
#include "common/HostName.h"
#include "frame/WebAddress.h"

bool IsPlainHostName(const CString& text) {
    int length = text.GetLength();
    if (length < 1 || length > 253) return false;
    int label = 0;
    wchar_t previous = L'.';
    for (int i = 0; i < length; ++i) {
        wchar_t c = text[i];
        if (c == L'.') {
            if (label == 0 || previous == L'-') return false;
            label = 0;
        } else {
            bool letter = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'), digit = c >= L'0' && c <= L'9';
            if (!letter && !digit && c != L'-') return false;
            if (c == L'-' && label == 0) return false;
            if (++label > 63) return false;
        }
        previous = c;
    }
    // The last label has no dot after it to trigger the check in the loop; a text ending in a dot
    // leaves label at 0 and fails.
    return label > 0 && previous != L'-';
}

bool IsHttpAddress(const CString& text) {
    if (text.GetLength() > 2048 || !frame::IsWebAddress(text)) return false;
    int scheme = text.Find(L"://");
    return scheme > 0 && scheme + 3 < text.GetLength() && text[scheme + 3] != L'/';
}
