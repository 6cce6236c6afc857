/*
 * Computes SHA-256 digests of data fed in pieces and turns digests into hex text and back. A
 * CSha256 keeps one provider handle for its whole life and one hash handle at a time: Begin makes
 * it, Update feeds it, and Finish reads it out and swaps it for a new one. A failed step clears
 * m_bGood, and Update and Finish then refuse until Begin runs again.
 */
#include "common/Sha256.h"
#include <bcrypt.h>
#include <vector>

CSha256::CSha256() {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        m_algorithm = algorithm;
    Begin();
}

CSha256::~CSha256() {
    End();
    if (m_algorithm) ::BCryptCloseAlgorithmProvider(static_cast<BCRYPT_ALG_HANDLE>(m_algorithm), 0);
}

// Overwrites m_hash without destroying it, so a live hash has to go through End first. Without a
// provider the handle stays null and IsValid gives false.
void CSha256::Begin() {
    BCRYPT_HASH_HANDLE hash = nullptr;
    m_bGood = m_algorithm &&
              BCRYPT_SUCCESS(::BCryptCreateHash(static_cast<BCRYPT_ALG_HANDLE>(m_algorithm), &hash, nullptr, 0,
                                                nullptr, 0, 0));
    m_hash = hash;
}

void CSha256::End() {
    if (m_hash) ::BCryptDestroyHash(static_cast<BCRYPT_HASH_HANDLE>(m_hash));
    m_hash = nullptr;
}

bool CSha256::Update(const void* data, size_t size) {
    const BYTE* bytes = static_cast<const BYTE*>(data);
    while (IsValid() && size > 0) {
        // BCryptHashData takes a ULONG length, so a larger size_t goes in pieces of at most 1 GB:
        // 2.5 GB is fed as 1, 1 and 0.5.
        ULONG part = size > 0x40000000 ? 0x40000000 : static_cast<ULONG>(size);
        m_bGood = BCRYPT_SUCCESS(::BCryptHashData(static_cast<BCRYPT_HASH_HANDLE>(m_hash),
                                                  const_cast<BYTE*>(bytes), part, 0));
        bytes += part;
        size -= part;
    }
    return IsValid();
}

bool CSha256::Finish(BYTE digest[DIGEST_SIZE]) {
    bool ok = IsValid() &&
              BCRYPT_SUCCESS(::BCryptFinishHash(static_cast<BCRYPT_HASH_HANDLE>(m_hash), digest, DIGEST_SIZE, 0));
    // A finished bcrypt hash takes no more data, so it is replaced even when the finish failed.
    // This also clears the failure left by an earlier Update.
    End();
    Begin();
    return ok;
}

std::wstring DigestToHex(const BYTE digest[CSha256::DIGEST_SIZE]) {
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring hex;
    for (int i = 0; i < CSha256::DIGEST_SIZE; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

bool HexToDigest(const wchar_t* hex, BYTE digest[CSha256::DIGEST_SIZE]) {
    auto value = [](wchar_t c) -> int {
        if (c >= L'0' && c <= L'9') return c - L'0';
        if (c >= L'a' && c <= L'f') return c - L'a' + 10;
        if (c >= L'A' && c <= L'F') return c - L'A' + 10;
        return -1;
    };
    if (!hex) return false;
    for (int i = 0; i < CSha256::DIGEST_SIZE; ++i) {
        int high = value(hex[2 * i]);
        // After a bad high digit the low one is not read, so a text that ends early is never read
        // past its terminating zero. "a7" gives 10 * 16 + 7 = 167.
        int low = high < 0 ? -1 : value(hex[2 * i + 1]);
        if (low < 0) return false;
        digest[i] = static_cast<BYTE>(high * 16 + low);
    }
    // A longer text is refused only here, when the digest has already been filled.
    return hex[2 * CSha256::DIGEST_SIZE] == L'\0';
}

bool Sha256Of(const void* data, size_t size, BYTE digest[CSha256::DIGEST_SIZE]) {
    CSha256 hash;
    return hash.Update(data, size) && hash.Finish(digest);
}

bool Sha256OfFile(HANDLE file, BYTE digest[CSha256::DIGEST_SIZE], ULONGLONG* size) {
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
    CSha256 hash;
    std::vector<BYTE> block(256 * 1024);
    ULONGLONG total = 0;
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file, block.data(), static_cast<DWORD>(block.size()), &read, nullptr)) return false;
        if (read == 0) break;
        if (!hash.Update(block.data(), read)) return false;
        total += read;
    }
    // Set before Finish, so the size can be filled in although the result is false; a failed read
    // or update leaves it untouched.
    if (size) *size = total;
    return hash.Finish(digest);
}
