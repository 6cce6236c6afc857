#pragma once
// The cipher of the saved password: one 256-bit Rijndael block under a 256-bit key, written as
// 64 upper-case hex digits.
#include "common/Rijndael.h"
#include "frame/String.h"

class CPasswordCipher : public CRijndael {
public:
    // Keyed with the installation's key ("install.CipherKey", built-in default).
    CPasswordCipher();
    // Keyed with the given 32 key bytes.
    explicit CPasswordCipher(const char* key);

    // The text's ANSI bytes, zero-padded (or cut) to one block, enciphered, as 64 hex digits.
    CString EncryptString(LPCWSTR text) const;
    // The block read from the first 64 characters, deciphered, up to its first zero byte, as
    // ANSI text. Text that is not 64 hex digits gives whatever the block deciphers to.
    CString DecryptString(LPCWSTR hex) const;

    enum { KEY_LENGTH = 32, BLOCK_SIZE = 32 };
};
