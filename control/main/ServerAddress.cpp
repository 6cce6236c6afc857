#include "control/main/ServerAddress.h"

namespace {
const int kMaxAddress = 253;
const int kMaxLabel = 63;

bool IsAlnum(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'); }
}

bool IsServerAddress(const CString& address) {
    const int length = address.GetLength();
    if (length == 0 || length > kMaxAddress) return false;
    int labelStart = 0;
    for (int i = 0; i <= length; ++i) {
        if (i < length && address[i] != L'.') {
            if (!IsAlnum(address[i]) && address[i] != L'-') return false;
            continue;
        }
        const int labelLength = i - labelStart;
        if (labelLength == 0 || labelLength > kMaxLabel) return false;
        if (address[labelStart] == L'-' || address[i - 1] == L'-') return false;
        labelStart = i + 1;
    }
    return true;
}
