#pragma once
// Conversions between wide text and the system's ANSI code page, for the log file, the
// password cipher and the base64 texts, which are defined on ANSI bytes.
#include "frame/String.h"
#include <string>

namespace qvansi {

// The text's bytes in the system's ANSI code page, without a terminating zero.
inline std::string ToAnsi(LPCWSTR text) {
    if (!text || !*text) return std::string();
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, &out[0], n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// Bytes in the system's ANSI code page read as text, up to the first zero byte or the count.
inline CString FromAnsi(const char* bytes, size_t count) {
    if (!bytes) return CString();
    size_t n = 0;
    while (n < count && bytes[n]) ++n;
    if (n == 0) return CString();
    int wide = MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(n), nullptr, 0);
    if (wide <= 0) return CString();
    CString out;
    MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(n), out.GetBufferSetLength(wide), wide);
    return out;
}

}
