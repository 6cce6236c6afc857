/*
 * Converts between bytes and hex text in buffers the caller sizes. Neither function reports
 * errors: null bytes give an empty text, and null hex gives zero bytes.
 */
#include "common/HexText.h"

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}

void BytesToHex(const BYTE* bytes, char* out, int count) {
    static const char kDigits[] = "0123456789ABCDEF";
    if (!out) return;
    int n = 0;
    for (int i = 0; bytes && i < count; ++i) {
        out[n++] = kDigits[bytes[i] >> 4];
        out[n++] = kDigits[bytes[i] & 0x0F];
    }
    out[n] = 0;
}

void HexToBytes(const char* hex, BYTE* out, int count) {
    if (!out) return;
    const char* p = hex ? hex : "";
    for (int i = 0; i < count; ++i) {
        unsigned value = 0;
        bool ended = false;
        for (int k = 0; k < 2; ++k) {
            char c = *p;
            if (c == 0) break;  // the text's end: stay on it
            ++p;
            // The character is passed over but not used, so the pairs stay aligned: "G12F" gives
            // 0x00 and 0x2F.
            if (ended) continue;
            int d = HexDigit(c);
            if (d < 0) ended = true;
            else value = value * 16 + static_cast<unsigned>(d);
        }
        out[i] = static_cast<BYTE>(value);
    }
}
