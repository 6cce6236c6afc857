#pragma once
// MD5 digest of a narrow text, as 32 lower-case hex digits.
#include <windows.h>

class CMD5 {
public:
    CMD5();
    explicit CMD5(const char* text);
    virtual ~CMD5();

    // Digests the bytes of the text up to its zero byte (none counts as the empty text); always true.
    bool Calculate(const char* text);
    // The hex digits; none before a calculation.
    const char* GetDigest() const;
    const char* Digest(const char* text);

private:
    bool m_bCalculated = false;
    BYTE m_digest[16] = {};
    char m_szHex[33] = {};
    const char* m_pInput = nullptr;
};
