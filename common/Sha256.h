#pragma once
// SHA-256 through the system's crypto provider (bcrypt), with no framework: the setup package
// links it alone.
#include <windows.h>
#include <string>

class CSha256 {
public:
    enum { DIGEST_SIZE = 32 };

    CSha256();
    ~CSha256();
    CSha256(const CSha256&) = delete;
    CSha256& operator=(const CSha256&) = delete;

    // False when the provider could not be opened or a step failed; Finish then gives false too.
    bool Update(const void* data, size_t size);
    // The digest of everything given since construction or the last Finish; starts anew.
    bool Finish(BYTE digest[DIGEST_SIZE]);
    bool IsValid() const { return m_hash != nullptr && m_bGood; }

private:
    void Begin();
    void End();
    void* m_algorithm = nullptr;
    void* m_hash = nullptr;
    bool m_bGood = false;
};

// The 64 lower-case hex digits of a digest.
std::wstring DigestToHex(const BYTE digest[CSha256::DIGEST_SIZE]);
// Reads 64 hex digits (either case) into a digest; false for any other text.
bool HexToDigest(const wchar_t* hex, BYTE digest[CSha256::DIGEST_SIZE]);
// The digest of a whole block of memory; false when the provider failed.
bool Sha256Of(const void* data, size_t size, BYTE digest[CSha256::DIGEST_SIZE]);
// The digest of everything from the file's current start to its end, read through the handle
// from offset 0 (the file pointer is left at the end), and the number of bytes read.
bool Sha256OfFile(HANDLE file, BYTE digest[CSha256::DIGEST_SIZE], ULONGLONG* size);
