/*
 * Turns bytes into Base64 text and back within fixed 1024-byte limits. Decode and Encode do the
 * work on raw buffers; the other methods convert wide text with CTextConvert, call one of these
 * two and, where a string is wanted, convert the result back. No state is kept between calls. A
 * result of 0 means nothing was produced, whether the input was empty or refused for its size.
 */
#include "common/Base64.h"
#include "common/Base64Decoder.h"
#include "common/TextConvert.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

CBase64::~CBase64() = default;

int CBase64::Decode(const char* input, BYTE* output, int inputLength, int& count) {
    // The caller's size is read before count is cleared, so that each early return reports 0
    // bytes.
    int capacity = count < BUFFER_SIZE ? count : static_cast<int>(BUFFER_SIZE);
    count = 0;
    if (!input || inputLength <= 0 || !output || capacity <= 0) return 0;

    // Decoding goes to a local buffer first, so a refusal halfway leaves the caller's output
    // untouched.
    BYTE decoded[BUFFER_SIZE];
    int n = 0;
    int group[4];
    int filled = 0;
    bool padded = false;
    for (int i = 0; i < inputLength && !padded; ++i) {
        char c = input[i];
        if (c == '=') {
            padded = true;
            break;
        }
        int v = CBase64Decoder::Sextet(c);
        if (v < 0) continue;
        group[filled++] = v;
        if (filled == 4) {
            if (n + 3 > capacity) return 0;
            // Four 6-bit values make three bytes, and the casts drop the bits above 8. "TWFu" is
            // 19, 22, 5, 46 and gives 77, 97, 110, which is "Man".
            decoded[n++] = static_cast<BYTE>((group[0] << 2) | (group[1] >> 4));
            decoded[n++] = static_cast<BYTE>((group[1] << 4) | (group[2] >> 2));
            decoded[n++] = static_cast<BYTE>((group[2] << 6) | group[3]);
            filled = 0;
        }
    }
    // '=' ends the data: two characters of its group leave one byte, three leave two.
    if (padded && filled >= 2) {
        int extra = filled - 1;
        if (n + extra > capacity) return 0;
        decoded[n++] = static_cast<BYTE>((group[0] << 2) | (group[1] >> 4));
        if (filled == 3) decoded[n++] = static_cast<BYTE>((group[1] << 4) | (group[2] >> 2));
    }
    memcpy(output, decoded, static_cast<size_t>(n));
    count = n;
    return n;
}

int CBase64::DecodeToString(const char* input, CString& output, int inputLength) {
    output.Empty();
    // The extra byte leaves room for the zero when all 1024 bytes are used.
    BYTE bytes[BUFFER_SIZE + 1];
    int count = BUFFER_SIZE;
    int n = Decode(input, bytes, inputLength, count);
    if (n <= 0) return 0;
    bytes[n] = 0;
    output = CTextConvert(reinterpret_cast<const char*>(bytes)).GetWide();
    return n;
}

int CBase64::DecodeString(const wchar_t* text, CString& output) {
    output.Empty();
    if (!text) return 0;
    CTextConvert bytes(text);
    return DecodeToString(bytes.GetAnsi(), output, bytes.GetAnsiLength());
}

int CBase64::DecodeBytes(const wchar_t* text, BYTE* output, int& count) {
    if (!text) {
        count = 0;
        return 0;
    }
    CTextConvert bytes(text);
    return Decode(bytes.GetAnsi(), output, bytes.GetAnsiLength(), count);
}

int CBase64::Encode(const BYTE* input, char* output, int inputLength, int& count) {
    int capacity = count < BUFFER_SIZE ? count : static_cast<int>(BUFFER_SIZE);
    count = 0;
    if (!input || inputLength <= 0 || !output || inputLength > MAX_ENCODE_INPUT) return 0;
    // Each started group of three takes four characters, plus the zero: 765 bytes need 1021, while
    // 766 would need 1025 and no longer fit.
    int needed = (inputLength + 2) / 3 * 4 + 1;
    if (needed > capacity) return 0;

    int n = 0;
    for (int i = 0; i < inputLength; i += 3) {
        int left = inputLength - i;
        // Up to three bytes are packed into 24 bits, with missing ones left zero. A lone 77 gives
        // the values 19 and 16, then two '=': "TQ==".
        unsigned v = static_cast<unsigned>(input[i]) << 16;
        if (left > 1) v |= static_cast<unsigned>(input[i + 1]) << 8;
        if (left > 2) v |= input[i + 2];
        output[n++] = kAlphabet[(v >> 18) & 0x3F];
        output[n++] = kAlphabet[(v >> 12) & 0x3F];
        output[n++] = left > 1 ? kAlphabet[(v >> 6) & 0x3F] : '=';
        output[n++] = left > 2 ? kAlphabet[v & 0x3F] : '=';
    }
    output[n++] = 0;
    count = n;
    return n;
}

int CBase64::EncodeToString(const BYTE* input, CString& output, int inputLength) {
    output.Empty();
    char text[BUFFER_SIZE];
    int count = BUFFER_SIZE;
    int n = Encode(input, text, inputLength, count);
    // On a refusal the text buffer was never filled, so it is read only when n is positive.
    if (n > 0) output = CTextConvert(text).GetWide();
    return n;
}

int CBase64::EncodeString(const wchar_t* text, CString& output) {
    output.Empty();
    if (!text) return 0;
    CTextConvert bytes(text);
    // The ANSI length made from wide text counts the terminating zero, which is encoded too.
    return EncodeToString(reinterpret_cast<const BYTE*>(bytes.GetAnsi()), output, bytes.GetAnsiLength());
}

int CBase64::EncodeBytes(const wchar_t* text, char* output, int& count) {
    if (!text) {
        count = 0;
        return 0;
    }
    CTextConvert bytes(text);
    // The terminating zero is encoded here too: "A" goes in as the bytes 65 and 0 and comes out as
    // "QQA=", with count 5.
    return Encode(reinterpret_cast<const BYTE*>(bytes.GetAnsi()), output, bytes.GetAnsiLength(), count);
}
