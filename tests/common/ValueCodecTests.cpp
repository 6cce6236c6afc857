/*
 * Checks the Base64, MD5, hex and keyed text encodings against fixed vectors, malformed input and
 * round trips. In the Base64 calls, count goes in as the size of the output buffer and comes out
 * as the number of bytes produced, so it must be set again before it is reused. Encoded lengths
 * include the terminating zero, and a result of 0 means that nothing was produced. The keyed
 * encoding writes four hex digits per character, and its decoder tolerates the same bad digits as
 * HexToBytes.
 */
#include "tests/support/TestSupport.h"
#include "common/Base64.h"
#include "common/HexText.h"
#include "common/MD5.h"
#include "common/TextScrambler.h"
#include <string>
#include <vector>

namespace {

// Lower case fails on purpose, since HexToBytes does not read it as digits. An empty text passes,
// so callers check the length as well.
bool IsUpperHex(const CString& text) {
    for (int i = 0; i < text.GetLength(); ++i) {
        wchar_t c = text[i];
        if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'))) return false;
    }
    return true;
}

// Builds n printable characters from '!' to '~'. As 7 and 94 share no factor, all 94 appear before
// the sequence repeats, and a character decoded at the wrong place is noticed.
std::wstring Letters(size_t n) {
    std::wstring text;
    for (size_t i = 0; i < n; ++i) text += static_cast<wchar_t>(L'!' + (i * 7) % 94);
    return text;
}

}  // namespace

TEST_CASE("Base64 RFC 4648 vectors both ways") {
    struct Row {
        const char* plain;
        const char* encoded;
    };
    // The lengths 1 to 6 cover each remainder of a division by three twice, and so two, one and no
    // padding characters.
    const Row rows[] = {{"f", "Zg=="},       {"fo", "Zm8="},         {"foo", "Zm9v"},      {"foob", "Zm9vYg=="},
                        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    CBase64 codec;
    for (const Row& row : rows) {
        INFO(row.plain);
        int length = static_cast<int>(strlen(row.plain));
        char out[CBase64::BUFFER_SIZE];
        int count = sizeof(out);
        CHECK(codec.Encode(reinterpret_cast<const BYTE*>(row.plain), out, length, count) ==
              static_cast<int>(strlen(row.encoded)) + 1);
        CHECK(std::string(out) == row.encoded);
        CHECK(count == static_cast<int>(strlen(row.encoded)) + 1);

        BYTE back[CBase64::BUFFER_SIZE];
        count = sizeof(back);
        CHECK(codec.Decode(row.encoded, back, static_cast<int>(strlen(row.encoded)), count) == length);
        // The decoded bytes are taken by count, as nothing here relies on a zero after them.
        CHECK(std::string(reinterpret_cast<char*>(back), static_cast<size_t>(count)) == row.plain);
    }

    char out[8];
    int count = sizeof(out);
    // Empty input, a null source and a null target each give 0 instead of a crash.
    CHECK(codec.Encode(reinterpret_cast<const BYTE*>(""), out, 0, count) == 0);
    CHECK(codec.Encode(nullptr, out, 3, count) == 0);
    BYTE back[8];
    count = sizeof(back);
    CHECK(codec.Decode(nullptr, back, 4, count) == 0);
    CHECK(codec.Decode("Zm9v", nullptr, 4, count) == 0);
}

TEST_CASE("Base64 decoding of blanks, padding and broken groups") {
    struct Row {
        const char* encoded;
        const char* plain;
    };
    // Padding is required for a short last group: Zm9vYg== decodes to foob in the case above, but
    // without its two '=' the b is lost.
    const Row rows[] = {
        {"Zm9v\r\n", "foo"},        // a line break after the text is skipped
        {"Zm 9v\tYmFy", "foobar"},  // so are blanks inside it
        {"Zg==", "f"},              // two '=' leave exactly one byte
        {"Zm9vYg", "foo"},          // an incomplete last group is dropped
        {"Zm9vY", "foo"},
        {"Z===", ""},               // '=' in the first two places: the group gives nothing
        {"====", ""},
        {"Zg==Zm9v", "f"},          // '=' ends the data
        {"Zm8=Zm9v", "fo"},
    };
    CBase64 codec;
    for (const Row& row : rows) {
        INFO(row.encoded);
        BYTE out[64];
        int count = sizeof(out);
        int n = codec.Decode(row.encoded, out, static_cast<int>(strlen(row.encoded)), count);
        CHECK(n == static_cast<int>(strlen(row.plain)));
        CHECK(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(count)) == row.plain);
    }
}

TEST_CASE("Base64 wide texts carry their zero byte") {
    CBase64 codec;
    CString encoded;
    CHECK(codec.EncodeString(L"abc", encoded) == 9);  // four bytes: the letters and the zero byte
    CHECK(encoded == L"YWJjAA==");
    CString decoded;
    // The result counts the zero byte, so it is 4 although the text has three characters.
    CHECK(codec.DecodeString(encoded, decoded) == 4);
    CHECK(decoded == L"abc");
    // This text was encoded without a zero byte, so the result is exactly its six letters.
    CHECK(codec.DecodeToString("Zm9vYmFy", decoded, 8) == 6);
    CHECK(decoded == L"foobar");
    // None of these characters is Base64. The target still holds foobar and has to be emptied, not
    // left as it was.
    CHECK(codec.DecodeString(L"!!!", decoded) == 0);
    CHECK(decoded.IsEmpty());

    char bytes[16];
    int count = sizeof(bytes);
    // Two letters and the zero byte fill one group of three, giving four characters without
    // padding; the result adds the terminating zero.
    CHECK(codec.EncodeBytes(L"ab", bytes, count) == 5);
    CHECK(std::string(bytes) == "YWIA");
    BYTE raw[16];
    count = sizeof(raw);
    CHECK(codec.DecodeBytes(L"YWIA", raw, count) == 3);
    CHECK(raw[2] == 0);
}

TEST_CASE("Base64 refuses results beyond its 1024-byte buffer or the caller's") {
    CBase64 codec;
    std::vector<BYTE> input(766, 'x');
    std::vector<char> out(2048);
    int count = static_cast<int>(out.size());
    CHECK(codec.Encode(input.data(), out.data(), 765, count) == 1021);  // 1020 characters and the zero
    count = static_cast<int>(out.size());
    // 766 bytes need 256 groups, which is 1024 characters, and the zero would be the 1025th. On
    // refusal count is set to 0, so no old length is left behind.
    CHECK(codec.Encode(input.data(), out.data(), 766, count) == 0);
    CHECK(count == 0);
    count = 8;  // "eHh4eA==" and its zero need 9
    CHECK(codec.Encode(input.data(), out.data(), 4, count) == 0);

    // 1024 decoded bytes fit; 1025 do not. Encoded in two parts, as encoding stops at 765 bytes.
    std::vector<BYTE> bytes(1025, 'y');
    for (int n : {1024, 1025}) {
        INFO("decoded length " << n);
        std::string encoded;
        // 762 divides by three, so the first part ends without '=' and the second can follow it;
        // padding in the middle would end the data there. Both parts may read from the start of
        // the input because all its bytes are equal.
        for (int part : {762, n - 762}) {
            int c = static_cast<int>(out.size());
            REQUIRE(codec.Encode(bytes.data(), out.data(), part, c) > 0);
            encoded += out.data();
        }
        BYTE decoded[2048];
        count = sizeof(decoded);
        // Both texts have 1368 characters and differ only in their padding, two '=' against one.
        // The limit therefore has to be applied to the decoded size, not to the length of the
        // text.
        CHECK(codec.Decode(encoded.c_str(), decoded, static_cast<int>(encoded.size()), count) == (n <= 1024 ? n : 0));
        count = 100;  // the caller's buffer is smaller still
        CHECK(codec.Decode(encoded.c_str(), decoded, static_cast<int>(encoded.size()), count) == 0);
    }
}

TEST_CASE("MD5 RFC 1321 test suite") {
    struct Row {
        const char* text;
        const char* digest;
    };
    // MD5 works on blocks of 64 bytes and appends at least 9. The text of 62 characters therefore
    // spills into a second block through its padding, and the one of 80 through its own length.
    const Row rows[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Row& row : rows) {
        INFO(row.text);
        CMD5 md5(row.text);
        REQUIRE(md5.GetDigest());
        CHECK(std::string(md5.GetDigest()) == row.digest);
    }
    CMD5 reused;
    // Without a text there is no digest yet, and the result is null rather than an empty text.
    CHECK(reused.GetDigest() == nullptr);
    CHECK(std::string(reused.Digest("abc")) == "900150983cd24fb0d6963f7d28e17f72");
    CHECK(std::string(reused.Digest("a")) == "0cc175b9c0f1b6a831c399e269772661");  // the context starts clean
}

TEST_CASE("Hex text of bytes and back") {
    const BYTE bytes[] = {0x00, 0xAB, 0x7F, 0xFF, 0x10};
    // Two digits for each of the five bytes, and the terminating zero.
    char hex[11];
    BytesToHex(bytes, hex, 5);
    CHECK(std::string(hex) == "00AB7FFF10");

    struct Row {
        const char* hex;
        std::vector<BYTE> expected;
    };
    // A bad digit does not shift what follows: each byte has its own two places, so 1G gives 0x01
    // and 2F is still read as the next byte.
    const Row rows[] = {
        {"00AB7FFF10", {0x00, 0xAB, 0x7F, 0xFF, 0x10}},
        {"1G2F", {0x01, 0x2F}},   // the first other character ends the byte's digits
        {"G12F", {0x00, 0x2F}},
        {"ab0C", {0x00, 0x0C}},   // lower case is not a digit
        {"A", {0x0A, 0x00}},      // never past the text's end
        {"", {0x00, 0x00}},
    };
    for (const Row& row : rows) {
        INFO(row.hex);
        // The filling 0xEE shows that bytes without digits are really set to zero and not just
        // left alone.
        std::vector<BYTE> out(row.expected.size(), 0xEE);
        HexToBytes(row.hex, out.data(), static_cast<int>(out.size()));
        CHECK(out == row.expected);
    }
}

TEST_CASE("EncodeText keeps its established output") {
    struct Row {
        const wchar_t* text;
        const wchar_t* key;
        const wchar_t* hex;
    };
    // The output is compared literally because a round trip alone would still pass if both
    // directions changed together, and texts encoded earlier would then no longer decode.
    const Row rows[] = {
        {L"secret", L"admin", L"DA8BE18674049138F5E3861D"},
        {L"p@ss w0rd!", L"kim.j", L"DB6BAC19EBE0A4F18C4AEB5298C9DC3F985288EB"},
        // Past the table's 71 entries the table is used again from its start.
        {L"The quick brown fox jumps over the lazy dog; pack my box with five dozen jugs..",
         L"share-key-0123456789",
         L"CBE7DC00CB269932DBF6A772D8E4CBB8ED04451D9802A733A571A8CAA7B255B597CCA846B6205819"
         L"DB6DD90DCB6EEBE2D8E8471DDBAAD92BDCBE97BF55B0A855977A97085874A7E19757B781B8315949"
         L"DBF7DC07CBE8AC3D8BF59A8DCB5CCBB8EF64484D980DA6DA574298C5A723A7CD57C6A72EA851A81D"
         L"DADB8AB8CB67D9EBDB1B9712899BCB49ECB8A5C797E597CF58A2984DA55998FCA80965A568E6"},
        // An empty key counts as one zero byte.
        {L"abc", L"", L"64B165826513"},
        {L"abc", nullptr, L"64B165826513"},
        {L"", L"admin", L""},
    };
    for (const Row& row : rows) {
        INFO(qvtest::Narrow(row.text) << " / " << qvtest::Narrow(row.key ? row.key : L"(none)"));
        CString hex = EncodeText(row.text, row.key);
        CHECK(qvtest::Narrow(hex) == qvtest::Narrow(row.hex));
        CHECK(DecodeText(hex, row.key) == row.text);
    }
}

TEST_CASE("EncodeText and DecodeText round trip for any key and length") {
    const wchar_t* keys[] = {L"admin", L"x", L"kim.j@example", L"0123456789ABCDEFGHIJ", L""};
    // 70, 71 and 72 lie on both sides of the table's 71 entries; 150 and 300 run through it more
    // than once.
    const size_t lengths[] = {1, 2, 7, 70, 71, 72, 150, 300};
    for (const wchar_t* key : keys) {
        for (size_t n : lengths) {
            std::wstring text = Letters(n);
            INFO("key " << qvtest::Narrow(key) << " length " << n);
            CString hex = EncodeText(text.c_str(), key);
            CHECK(hex.GetLength() == static_cast<int>(4 * n));
            CHECK(IsUpperHex(hex));
            CHECK(std::wstring(DecodeText(hex, key).GetString()) == text);
            // The key shapes the encoded text, but decoding gives the same result with another key
            // or none.
            CHECK(std::wstring(DecodeText(hex, L"another key").GetString()) == text);
            CHECK(std::wstring(DecodeText(hex).GetString()) == text);
        }
    }
    CHECK(EncodeText(L"secret", L"admin") != EncodeText(L"secret", L"guest"));
    CHECK(DecodeText(EncodeText(L"secret", L"guest"), nullptr) == L"secret");
}

TEST_CASE("DecodeText of short and malformed hex") {
    CString hex = EncodeText(L"pass", L"id");
    // Four letters make 16 digits. Two or three more do not complete a group of four and are
    // dropped, and ABC alone therefore gives an empty text.
    CHECK(DecodeText(hex + L"AB", nullptr) == L"pass");    // digits past the last group of four
    CHECK(DecodeText(hex + L"ABC", nullptr) == L"pass");
    CHECK(DecodeText(L"", nullptr).IsEmpty());
    CHECK(DecodeText(L"ABC", nullptr).IsEmpty());
    CHECK(DecodeText(nullptr, nullptr).IsEmpty());
    CString broken = hex;
    broken.SetAt(0, L'z');  // read as HexToBytes reads it: no crash, four bytes still come out
    // Only the length is bounded here, as the changed digit leaves the content open.
    CHECK(DecodeText(broken, nullptr).GetLength() <= 4);
}
