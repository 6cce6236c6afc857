/*
 * Turns a password into one enciphered block of hex digits and back, using the block cipher of the
 * base class. A constructor sets the key schedule first, and both conversions then work from it
 * without changing the object. Key, password and hex text pass through ANSI bytes on the way in,
 * so the cipher sees code-page bytes and not UTF-16.
 */
#include "common/PasswordCipher.h"
#include "common/AnsiText.h"
#include "common/QuarvSettings.h"
#include <cstring>
#include <string>

namespace {

// Accepts upper-case digits only, the form EncryptString writes; a lower-case letter gives -1 like
// any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}

CPasswordCipher::CPasswordCipher() {
    std::string key = qvansi::ToAnsi(CQuarvSettings::ReadCipherKey());
    key.resize(KEY_LENGTH, '\0');
    MakeKey(reinterpret_cast<const unsigned char*>(key.data()), nullptr, KEY_LENGTH, BLOCK_SIZE);
    SecureZeroMemory(&key[0], key.size());
}

// The pointer must lead to 32 readable bytes; no terminator is looked for and no length is
// checked.
CPasswordCipher::CPasswordCipher(const char* key) {
    MakeKey(reinterpret_cast<const unsigned char*>(key), nullptr, KEY_LENGTH, BLOCK_SIZE);
}

CString CPasswordCipher::EncryptString(LPCWSTR text) const {
    std::string bytes = qvansi::ToAnsi(text);
    unsigned char block[BLOCK_SIZE] = {};
    const size_t blockSize = BLOCK_SIZE;
    memcpy(block, bytes.data(), bytes.size() < blockSize ? bytes.size() : blockSize);
    unsigned char cipher[BLOCK_SIZE];
    EncryptBlock(block, cipher);
    SecureZeroMemory(block, sizeof(block));
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    CString hex;
    for (unsigned char b : cipher) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0xF];
    }
    return hex;
}

CString CPasswordCipher::DecryptString(LPCWSTR hex) const {
    std::string text = qvansi::ToAnsi(hex);
    // Padding or cutting to 64 characters keeps the index 2 * i + k inside the string for input of
    // any length.
    text.resize(2 * BLOCK_SIZE, '\0');
    unsigned char cipher[BLOCK_SIZE];
    // For example "4F" gives 4 * 16 + 15 = 79, "4G" gives 4 and "G4" gives 0.
    for (int i = 0; i < BLOCK_SIZE; ++i) {
        // Two characters a byte; the first one that is not a digit ends that byte.
        int value = 0;
        for (int k = 0; k < 2; ++k) {
            int d = HexDigit(text[static_cast<size_t>(2 * i + k)]);
            if (d < 0) break;
            value = value * 16 + d;
        }
        cipher[i] = static_cast<unsigned char>(value);
    }
    unsigned char plain[BLOCK_SIZE + 1] = {};
    DecryptBlock(cipher, plain);
    CString out = qvansi::FromAnsi(reinterpret_cast<const char*>(plain), BLOCK_SIZE);
    SecureZeroMemory(plain, sizeof(plain));
    return out;
}
