// Rijndael against published vectors and the saved-password cipher.
#include "tests/support/TestSupport.h"
#include "common/PasswordCipher.h"
#include "common/QuarvRegistry.h"
#include <string>
#include <vector>

using qvtest::Narrow;

namespace {

// Takes two digits at a time, so "2b7e" gives the two bytes 0x2b and 0x7e. A single digit left at
// the end is dropped without notice.
std::vector<unsigned char> Bytes(const char* hex) {
    std::vector<unsigned char> out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) out.push_back(static_cast<unsigned char>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return out;
}

// Writes the high half of each byte first and in lower case, as the expected strings are written,
// because the checks compare text and not bytes.
std::string Hex(const unsigned char* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xF];
    }
    return out;
}

// Takes a plain function pointer, so the lambdas given to it cannot capture and each one builds
// its own buffers and cipher. Only CRijndaelError is caught; an exception of another type leaves
// the helper and fails the test case.
std::string ErrorOf(void (*action)()) {
    try {
        action();
    } catch (const CRijndaelError& e) {
        return e.what();
    }
    // Equals none of the expected messages, so a call that wrongly succeeds fails its comparison.
    return "(nothing thrown)";
}

}

TEST_CASE("Rijndael encrypts and decrypts the published vectors of every key and block length") {
    struct Row { const char* key; const char* plain; const char* cipher; };
    const Row rows[] = {
        // FIPS-197 appendix C.
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
         "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
         "8ea2b7ca516745bfeafc49904b496089"},
        // FIPS-197 appendix B.
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
        // The Rijndael submission's larger blocks with the same key and text continued.
        {"2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe",
         "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
         "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a"},
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
         "7d15479076b69a46ffb3b3beae97ad8313f622f67fedb487de9f06b9ed9c8f19"},
        {"2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da5", "3243f6a8885a308d313198a2e03707344a4093822299f31d",
         "725ae43b5f3161de806a7c93e0bca93c967ec1ae1b71e1cf"},
    };
    for (const Row& r : rows) {
        std::vector<unsigned char> key = Bytes(r.key), plain = Bytes(r.plain);
        CRijndael cipher;
        // Both lengths are in bytes and come from the row: 64 hex digits of key are 32 bytes. No
        // chain start is passed, since single blocks are not chained.
        cipher.MakeKey(key.data(), nullptr, static_cast<int>(key.size()), static_cast<int>(plain.size()));
        // Sized for the largest block of the rows, 32 bytes. A 16-byte row fills only the first
        // half, which is why Hex is given plain.size().
        unsigned char out[32] = {}, back[32] = {};
        cipher.EncryptBlock(plain.data(), out);
        CHECK_MESSAGE(Hex(out, plain.size()) == r.cipher, "key " << r.key);
        // Decrypts the block just made and not the published one, so this shows whether the two
        // directions undo each other even when the check above has failed.
        cipher.DecryptBlock(out, back);
        CHECK_MESSAGE(Hex(back, plain.size()) == r.plain, "key " << r.key);
    }
}

TEST_CASE("Rijndael chains CBC and CFB and refuses bad keys and lengths") {
    std::vector<unsigned char> key = Bytes("2b7e151628aed2a6abf7158809cf4f3c");
    std::vector<unsigned char> iv = Bytes("000102030405060708090a0b0c0d0e0f");
    // SP 800-38A F.2.1 and F.3.13, first two blocks.
    std::vector<unsigned char> plain = Bytes("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    struct Row { int mode; const char* cipher; };
    const Row rows[] = {
        {CRijndael::CBC, "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"},
        {CRijndael::CFB, "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"},
        {CRijndael::ECB, "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"},
    };
    for (const Row& r : rows) {
        CRijndael cipher;
        cipher.MakeKey(key.data(), iv.data(), 16, 16);
        unsigned char out[32], back[32];
        // Two blocks of 16 bytes are needed to see the chaining: in CBC and CFB the second block
        // of output depends on the first, while in ECB it does not.
        cipher.Encrypt(plain.data(), out, plain.size(), r.mode);
        CHECK_MESSAGE(Hex(out, 32) == r.cipher, "mode " << r.mode);
        // Both directions have to start from the same chain value, so the chain goes back to its
        // start before the output is decrypted.
        cipher.ResetChain();
        cipher.Decrypt(out, back, sizeof(out), r.mode);
        CHECK_MESSAGE(Hex(back, 32) == Hex(plain.data(), 32), "mode " << r.mode);
    }

    CHECK(ErrorOf([] { CRijndael().MakeKey(nullptr, nullptr, 16, 16); }) == "Empty key");
    // 20 lies between the key lengths 16 and 24 that the vectors above use. The buffer is larger
    // than the length passed, so the refusal concerns the number alone.
    CHECK(ErrorOf([] {
              unsigned char k[32] = {};
              CRijndael().MakeKey(k, nullptr, 20, 16);
          }) == "Incorrect key length");
    CHECK(ErrorOf([] {
              unsigned char k[32] = {};
              CRijndael().MakeKey(k, nullptr, 16, 8);
          }) == "Incorrect block length");
    CHECK(ErrorOf([] {
              unsigned char b[16] = {};
              CRijndael().EncryptBlock(b, b);
          }) == "Object not Initialized");
    // 20 bytes are one block of 16 and 4 bytes over; the cipher does not pad, it throws.
    CHECK(ErrorOf([] {
              unsigned char k[16] = {}, b[32] = {};
              CRijndael c;
              c.MakeKey(k, nullptr, 16, 16);
              c.Encrypt(b, b, 20);
          }) == "Data not multiple of Block Size");
    // Zero bytes are refused with the same message, although 0 is a multiple of 16, so a caller
    // with nothing to decrypt must not make the call.
    CHECK(ErrorOf([] {
              unsigned char k[16] = {}, b[32] = {};
              CRijndael c;
              c.MakeKey(k, nullptr, 16, 16);
              c.Decrypt(b, b, 0);
          }) == "Data not multiple of Block Size");
}

TEST_CASE("the password cipher writes one block as 64 upper-case hex digits") {
    // The default key comes from a machine registry value, so the scratch registry has to stand
    // before the first cipher is made.
    qvtest::ScratchMachineRegistry machine;
    CPasswordCipher cipher;
    CHECK(cipher.GetBlockSize() == 32);
    CHECK(cipher.GetKeyLength() == 32);
    CString a = cipher.EncryptString(L"secret");
    // One block of 32 bytes at two digits a byte makes 64 digits.
    CHECK(a.GetLength() == 64);
    CHECK(a.SpanIncluding(L"0123456789ABCDEF") == a);
    // The digits depend on key and text alone, so what one object writes another object with the
    // same key can read.
    CHECK(a == CPasswordCipher().EncryptString(L"secret"));
    CHECK(Narrow(cipher.DecryptString(a)) == "secret");

    // The lengths lie around the 32-byte block: 31 and 32 characters come back whole, while of 40
    // only the first 32 come back and no error is raised.
    CString p31(L'x', 31), p32(L'y', 32), p40(L'z', 40);
    CHECK(cipher.DecryptString(cipher.EncryptString(p31)) == p31);
    CHECK(cipher.DecryptString(cipher.EncryptString(p32)) == p32);
    CHECK(cipher.DecryptString(cipher.EncryptString(p40)) == p40.Left(32));
    // An empty text still takes a whole block, so the length of the digits does not tell an empty
    // password from a full one.
    CHECK(cipher.EncryptString(L"").GetLength() == 64);
    CHECK(cipher.DecryptString(cipher.EncryptString(L"")).IsEmpty());
}

TEST_CASE("the password cipher's key is the installation's value with the built-in default") {
    qvtest::ScratchMachineRegistry machine;
    CString builtIn = CPasswordCipher().EncryptString(L"secret");
    // Pins the built-in key: with another default, passwords saved under this one could no longer
    // be read.
    CHECK(builtIn == CPasswordCipher("q7Vm2RbX9tLw4NcZ8pHs3KdF6jGy1TxE").EncryptString(L"secret"));

    CQuarvRegistry install(HKEY_LOCAL_MACHINE, L"SOFTWARE\\NorVane\\Lumbrel\\");
    REQUIRE(install.SetRegistry(L"", L"install.CipherKey", L"0123456789abcdef0123456789ABCDEF") == 1);
    // A new cipher is made for each check after the value is written, so nothing here relies on an
    // existing object noticing the change.
    CString other = CPasswordCipher().EncryptString(L"secret");
    CHECK(other != builtIn);
    CHECK(other == CPasswordCipher("0123456789abcdef0123456789ABCDEF").EncryptString(L"secret"));
    CHECK(Narrow(CPasswordCipher().DecryptString(other)) == "secret");

    // A value that cannot key the cipher is not used.
    install.SetRegistry(L"", L"install.CipherKey", L"too short");
    // These 9 characters are short of the 32 a key needs. The result must be the built-in key's
    // again, not that of the valid value set earlier.
    CHECK(CPasswordCipher().EncryptString(L"secret") == builtIn);
}
