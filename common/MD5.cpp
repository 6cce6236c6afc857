/*
 * Computes the MD5 digest of a zero-terminated text and keeps it as hex digits inside the object.
 * Calculate runs a whole digest on a local context: Update gathers bytes into 64-byte blocks,
 * Transform mixes each full block into the four state words, and Final pads, appends the bit count
 * and writes the digest out. The context lives for one call only, so an object can be used again
 * for another text.
 */
#include "common/MD5.h"
#include <cstring>

namespace {

struct Md5Context {
    UINT32 state[4];
    UINT64 bits;
    BYTE block[64];
    // Bytes waiting in block: 0 to 63 between calls, since Update transforms a full block at once.
    size_t used;
};

const UINT32 kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

const int kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

// n must be 1 to 31, because a shift by 32 is undefined; kShift stays within 4 to 23.
UINT32 Rotate(UINT32 x, int n) {
    return (x << n) | (x >> (32 - n));
}

void Transform(UINT32 state[4], const BYTE block[64]) {
    UINT32 m[16];
    // The words are put together byte by byte, low byte first, so neither the alignment of the
    // block nor the machine's byte order matters.
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<UINT32>(block[4 * i]) | (static_cast<UINT32>(block[4 * i + 1]) << 8) |
               (static_cast<UINT32>(block[4 * i + 2]) << 16) | (static_cast<UINT32>(block[4 * i + 3]) << 24);
    UINT32 a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        UINT32 f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Each round visits the 16 words in another order: here i = 16 takes word 1, i = 17
            // word 6, i = 18 word 11.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        UINT32 next = b + Rotate(a + f + kSine[i] + m[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void Update(Md5Context& ctx, const BYTE* data, size_t length) {
    ctx.bits += static_cast<UINT64>(length) * 8;
    while (length > 0) {
        size_t take = 64 - ctx.used;
        if (take > length) take = length;
        memcpy(ctx.block + ctx.used, data, take);
        ctx.used += take;
        data += take;
        length -= take;
        if (ctx.used == 64) {
            Transform(ctx.state, ctx.block);
            ctx.used = 0;
        }
    }
}

void Final(Md5Context& ctx, BYTE digest[16]) {
    // Saved before padding, because Update adds the padding to ctx.bits as well.
    UINT64 bits = ctx.bits;
    static const BYTE kPad[64] = {0x80};
    // Fills up to byte 56 of a block, leaving 8 for the length. With 3 bytes used it adds 53; with
    // 60 used the length no longer fits, so it adds 60 and ends in the next block.
    size_t padding = ctx.used < 56 ? 56 - ctx.used : 120 - ctx.used;
    Update(ctx, kPad, padding);
    BYTE length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<BYTE>(bits >> (8 * i));
    Update(ctx, length, 8);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) digest[4 * i + k] = static_cast<BYTE>(ctx.state[i] >> (8 * k));
}

}  // namespace

CMD5::CMD5() = default;

CMD5::CMD5(const char* text) {
    Calculate(text);
}

CMD5::~CMD5() = default;

bool CMD5::Calculate(const char* text) {
    // Only the pointer is stored, not the text, so it must not be read once the caller's text is
    // gone.
    m_pInput = text;
    Md5Context ctx = {{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, 0, {}, 0};
    if (text) Update(ctx, reinterpret_cast<const BYTE*>(text), strlen(text));
    Final(ctx, m_digest);
    SecureZeroMemory(&ctx, sizeof(ctx));
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        m_szHex[2 * i] = kDigits[m_digest[i] >> 4];
        m_szHex[2 * i + 1] = kDigits[m_digest[i] & 0x0F];
    }
    m_szHex[32] = 0;
    m_bCalculated = true;
    return true;
}

const char* CMD5::GetDigest() const {
    // The result points into the object: the next Calculate overwrites it, and it ends with the
    // object.
    return m_bCalculated ? m_szHex : nullptr;
}

const char* CMD5::Digest(const char* text) {
    Calculate(text);
    return GetDigest();
}
