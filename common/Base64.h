#pragma once
// Base64 with the standard alphabet, padding with '=', no line breaks.
#include "frame/Object.h"
#include "frame/String.h"

// Both directions work within 1024 bytes: encoded text with its zero byte, and decoded bytes.
// Input whose result would not fit (or would not fit the caller's buffer) is refused: 0.
class CBase64 : public CObject {
public:
    enum { BUFFER_SIZE = 1024, MAX_ENCODE_INPUT = 765 };

    CBase64() = default;
    ~CBase64() override;

    // count: on entry the size of output, on return the bytes written (0 when refused). Characters
    // outside the alphabet are skipped, an incomplete last group is dropped and '=' ends the data.
    int Decode(const char* input, BYTE* output, int inputLength, int& count);
    // The decoded bytes read as text in the system's ANSI code page, up to a zero byte.
    int DecodeToString(const char* input, CString& output, int inputLength);
    int DecodeString(const wchar_t* text, CString& output);
    int DecodeBytes(const wchar_t* text, BYTE* output, int& count);

    // count: on entry the size of output, on return the characters written with the zero byte.
    int Encode(const BYTE* input, char* output, int inputLength, int& count);
    int EncodeToString(const BYTE* input, CString& output, int inputLength);
    // A wide text is encoded as its ANSI bytes with the terminating zero byte.
    int EncodeString(const wchar_t* text, CString& output);
    int EncodeBytes(const wchar_t* text, char* output, int& count);
};
