#pragma once
// Decoding of the base64 ('$') values of records in the small programs.
#include <cstddef>

class CBase64Decoder {
public:
    // Decodes length characters of text (standard alphabet) into output, which holds capacity
    // bytes. Characters outside the alphabet are skipped; four characters give three bytes; a
    // last group ending in "=" gives one byte for two characters and two for three; the
    // characters of an incomplete last group are ignored. Returns the bytes written, or -1
    // (output untouched past capacity) when the data would not fit.
    static int Decode(const char* text, int length, unsigned char* output, int capacity);
    // The value of one character of the standard alphabet, or -1 for any other.
    static int Sextet(char c);
};

// The most a decoded record value holds.
#define BASE64_DECODED_SIZE 1024
