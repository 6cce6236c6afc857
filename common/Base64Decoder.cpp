/*
 * Turns base64 text into raw bytes in a buffer the caller owns. Decode gathers the values from
 * Sextet into groups of four and hands each group to its local put, which packs it into 24 bits
 * and writes the leading bytes if they fit.
 */
#include "common/Base64Decoder.h"

int CBase64Decoder::Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

int CBase64Decoder::Decode(const char* text, int length, unsigned char* output, int capacity) {
    if (!text || length <= 0) return 0;
    if (!output || capacity < 0) return -1;
    int written = 0;
    int group[4];
    int have = 0;
    auto put = [&](int count) -> bool {
        // Tested before the first byte of a group is written, so a group that does not fit leaves
        // none of its bytes behind.
        if (written + count > capacity) return false;
        // Missing characters count as zero bits: "QQ==" has the sextets 16 and 16, the value
        // 0x410000, and put(1) writes its top byte 0x41.
        const unsigned value = (static_cast<unsigned>(group[0]) << 18) | (static_cast<unsigned>(group[1]) << 12) |
                               (static_cast<unsigned>(have > 2 ? group[2] : 0) << 6) |
                               static_cast<unsigned>(have > 3 ? group[3] : 0);
        const unsigned char bytes[3] = {static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
                                        static_cast<unsigned char>(value)};
        for (int i = 0; i < count; ++i) output[written++] = bytes[i];
        return true;
    };
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '=') {
            // Padding ends the data: two characters give one byte, three give two.
            if (have >= 2 && !put(have - 1)) return -1;
            return written;
        }
        const int sextet = Sextet(c);
        if (sextet < 0) continue;
        group[have++] = sextet;
        if (have == 4) {
            if (!put(3)) return -1;
            have = 0;
        }
    }
    return written;
}
