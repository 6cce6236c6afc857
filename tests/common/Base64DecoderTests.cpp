// The base64 decoder of the small programs: the alphabet, padding, skipped characters, incomplete
// groups, and an output that is too small.
#include <doctest/doctest.h>
#include "common/Base64Decoder.h"
#include <cstring>
#include <string>
#include <vector>

namespace {
std::string Decoded(const char* text, int capacity = BASE64_DECODED_SIZE, int* result = nullptr) {
    std::vector<unsigned char> out(static_cast<size_t>(capacity) + 8, 0xAB);
    int n = CBase64Decoder::Decode(text, static_cast<int>(strlen(text)), out.data(), capacity);
    if (result) *result = n;
    // Nothing past the capacity is ever written.
    for (size_t i = static_cast<size_t>(capacity); i < out.size(); ++i) REQUIRE(out[i] == 0xAB);
    return n < 0 ? std::string("<fail>") : std::string(out.begin(), out.begin() + n);
}
}

TEST_CASE("base64 values decode as the standard alphabet gives them") {
    const struct {
        const char* text;
        std::string bytes;
    } rows[] = {
        {"", ""},
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"aGVsbG8gd29ybGQ=", "hello world"},
        {"+/+/", "\xfb\xff\xbf"},
        // Characters outside the alphabet are passed over.
        {"TW\r\nFu", "Man"},
        {"T W*F u", "Man"},
        // An incomplete last group is left out.
        {"TWFuTW", "Man"},
        {"TWFuT", "Man"},
        // Nothing is read after the padding.
        {"TQ==TWFu", "M"},
    };
    for (const auto& row : rows) {
        CAPTURE(row.text);
        CHECK(Decoded(row.text) == row.bytes);
    }
}

TEST_CASE("base64 decoding fails rather than write past its output") {
    int result = 0;
    CHECK(Decoded("TWFu", 3, &result) == "Man");
    CHECK(result == 3);
    CHECK(Decoded("TWFu", 2, &result) == "<fail>");
    CHECK(result == -1);
    CHECK(Decoded("TWFuTQ==", 3, &result) == "<fail>");
    CHECK(Decoded("TWFuTQ==", 4, &result) == "ManM");
    // A value longer than the decoded limit of a record.
    std::string big;
    for (int i = 0; i < 400; ++i) big += "QUJD";  // 1200 bytes
    CHECK(Decoded(big.c_str(), BASE64_DECODED_SIZE, &result) == "<fail>");
    CHECK(Decoded(big.c_str(), 1200, &result).size() == 1200);
}
