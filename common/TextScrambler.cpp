/*
 * Scrambles text into hex and restores it, byte by byte in the system's ANSI code page. EncodeText
 * mixes each byte with a key byte and a table byte and spreads the result over two bytes;
 * DecodeText takes the same steps backwards. Both must agree on the table, its starting position
 * and the order of the half bytes.
 */
#include "common/TextScrambler.h"
#include "common/HexText.h"
#include "common/TextConvert.h"
#include <vector>

namespace {

// Entry i serves byte i; bytes past the table's end take its entries again from the start.
const char kTable[] = "KXQ!ZJ#VW$PB%YG&FM*HC(UL)DO-RN+TE=SI?AK[LX]QZ{JV}WP<BY>GF;MH:CU,LD.OR/N";
const size_t kTableSize = sizeof(kTable) - 1;
static_assert(sizeof(kTable) - 1 == 71, "the scramble table has 71 entries");

BYTE TableByte(size_t i) {
    return static_cast<BYTE>(kTable[i % kTableSize]);
}

}  // namespace

CString EncodeText(const wchar_t* text, const wchar_t* key) {
    CTextConvert plain(text ? text : L"");
    CTextConvert secret(key ? key : L"");
    const BYTE* t = reinterpret_cast<const BYTE*>(plain.GetAnsi());
    const BYTE* k = reinterpret_cast<const BYTE*>(secret.GetAnsi());
    size_t n = static_cast<size_t>(plain.GetResultLength());
    size_t m = static_cast<size_t>(secret.GetResultLength());
    if (n == 0) return CString();

    std::vector<BYTE> scrambled(2 * n);
    for (size_t i = 0; i < n; ++i) {
        // A short key is repeated. The sums below wrap at 256, and the subtractions in DecodeText
        // wrap back the same way.
        BYTE kk = m ? k[i % m] : 0;
        BYTE a = static_cast<BYTE>(t[i] + kk);
        BYTE b = static_cast<BYTE>(kk + TableByte(i));
        // The two sums swap half bytes: a = 0x41 and b = 0x4B give 0x44 and 0xB1, written as
        // "44B1".
        scrambled[2 * i] = static_cast<BYTE>((a & 0xF0) | (b >> 4));
        scrambled[2 * i + 1] = static_cast<BYTE>(((b & 0x0F) << 4) | (a & 0x0F));
    }
    std::vector<char> hex(4 * n + 1);
    BytesToHex(scrambled.data(), hex.data(), static_cast<int>(2 * n));
    return CString(CTextConvert(hex.data()).GetWide());
}

CString DecodeText(const wchar_t* hex, const wchar_t* /*key*/) {
    CTextConvert source(hex ? hex : L"");
    size_t h = static_cast<size_t>(source.GetResultLength());
    size_t count = h / 2;
    // Four digits make one byte of text, so fewer give an empty result and a remainder is dropped:
    // 10 digits give 5 bytes, of which 4 are used for 2 characters.
    if (count / 2 == 0) return CString();

    std::vector<BYTE> bytes(count);
    HexToBytes(source.GetAnsi(), bytes.data(), static_cast<int>(count));
    size_t n = count / 2;
    std::vector<char> text(n + 1, 0);
    for (size_t j = 0; j < n; ++j) {
        BYTE x = bytes[2 * j];
        BYTE y = bytes[2 * j + 1];
        BYTE b = static_cast<BYTE>(((x & 0x0F) << 4) | (y >> 4));
        // b was key byte plus table byte, so taking the table byte away yields the key byte from
        // the data itself.
        BYTE kk = static_cast<BYTE>(b - TableByte(j));
        BYTE a = static_cast<BYTE>((x & 0xF0) | (y & 0x0F));
        text[j] = static_cast<char>(a - kk);
    }
    return CString(CTextConvert(text.data()).GetWide());
}
