/*
 * Encrypts and decrypts whole blocks with Rijndael, building its substitution tables at run time
 * and then reading them from every cipher object. MakeKey has to succeed first: it fixes the
 * sizes, expands the key into one schedule per direction and loads the chain block. Encrypt and
 * Decrypt walk a buffer block by block, pass each block through EncryptBlock or DecryptBlock, and
 * combine it with the chain in CBC and CFB. The chain carries over between calls and is shared by
 * both directions, so ResetChain must come between encrypting a message and decrypting it with the
 * same object.
 */
#include "common/Rijndael.h"
#include <windows.h>
#include <cstring>

namespace {

unsigned char g_sbox[256];
unsigned char g_inverse[256];

// Multiplies in GF(2^8) by shift and add, where adding is XOR. A bit shifted out of the top is
// folded back with 0x1B: Mul(0x80, 2) doubles 0x80 to 0x00 ^ 0x1B and returns 0x1B.
unsigned char Mul(unsigned char a, unsigned char b) {
    unsigned char r = 0;
    while (b) {
        if (b & 1) r ^= a;
        a = static_cast<unsigned char>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
        b >>= 1;
    }
    return r;
}

// The S-box is the multiplicative inverse in GF(2^8) followed by the affine map; computing it
// once avoids a table typed in by hand.
struct Tables {
    Tables() {
        for (int x = 0; x < 256; ++x) {
            // Zero has no inverse and stays 0, which makes its S-box entry 0x63.
            unsigned char inv = 0;
            if (x) {
                for (int y = 1; y < 256; ++y)
                    if (Mul(static_cast<unsigned char>(x), static_cast<unsigned char>(y)) == 1) { inv = static_cast<unsigned char>(y); break; }
            }
            unsigned char s = inv;
            unsigned char r = inv;
            // XORs the inverse with its four left rotations. For x = 1 that is 01 ^ 02 ^ 04 ^ 08 ^
            // 10 = 1F, and 1F ^ 63 gives 7C, so g_sbox[1] is 7C and g_inverse[7C] is 1.
            for (int i = 0; i < 4; ++i) {
                r = static_cast<unsigned char>((r << 1) | (r >> 7));
                s ^= r;
            }
            s ^= 0x63;
            g_sbox[x] = s;
            g_inverse[s] = static_cast<unsigned char>(x);
        }
    }
};

void EnsureTables() {
    // A local static is constructed once, on the first call, even when several threads key their
    // ciphers together. MakeKey calls this before it reads g_sbox, and the block functions run
    // only after a successful MakeKey.
    static const Tables tables;
    (void)tables;
}

// Row shifts by block columns: 4 and 6 columns shift by 1, 2, 3; 8 columns by 1, 3, 4.
int Shift(int row, int columns) {
    static const int kShifts[3][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 3, 4}};
    // Maps 4, 6 and 8 columns to table rows 0, 1 and 2.
    return kShifts[(columns - 4) / 2][row];
}

// The state is stored column by column: byte 4c + r is row r of column c.
void SubBytes(unsigned char* s, int n, const unsigned char* box) {
    for (int i = 0; i < n; ++i) s[i] = box[s[i]];
}

void ShiftRows(unsigned char* s, int columns, bool inverse) {
    unsigned char t[32];
    for (int r = 1; r < 4; ++r) {
        int k = Shift(r, columns);
        for (int c = 0; c < columns; ++c) {
            // With 4 columns and a shift of 1, column 0 takes its byte from column 1 going forward
            // and from column 3 going back. Adding columns keeps the left side of % from going
            // negative.
            int from = inverse ? (c - k + columns) % columns : (c + k) % columns;
            t[c] = s[4 * from + r];
        }
        for (int c = 0; c < columns; ++c) s[4 * c + r] = t[c];
    }
}

void MixColumn(unsigned char* col, bool inverse) {
    // The copy is needed because each output byte mixes all four old bytes. Both coefficient rows
    // XOR to 1, so a column of four equal bytes comes out unchanged in either direction.
    unsigned char a[4] = {col[0], col[1], col[2], col[3]};
    static const unsigned char kForward[4] = {2, 3, 1, 1};
    static const unsigned char kInverse[4] = {14, 11, 13, 9};
    const unsigned char* m = inverse ? kInverse : kForward;
    for (int r = 0; r < 4; ++r) {
        col[r] = static_cast<unsigned char>(Mul(a[r], m[0]) ^ Mul(a[(r + 1) % 4], m[1]) ^ Mul(a[(r + 2) % 4], m[2]) ^
                                            Mul(a[(r + 3) % 4], m[3]));
    }
}

void MixColumns(unsigned char* s, int columns, bool inverse) {
    for (int c = 0; c < columns; ++c) MixColumn(s + 4 * c, inverse);
}

}

CRijndael::CRijndael() {
    memset(m_Ke, 0, sizeof(m_Ke));
    memset(m_Kd, 0, sizeof(m_Kd));
    memset(m_chain0, 0, sizeof(m_chain0));
    memset(m_chain, 0, sizeof(m_chain));
}

CRijndael::~CRijndael() {
    // Key material does not outlive the object.
    SecureZeroMemory(m_Ke, sizeof(m_Ke));
    SecureZeroMemory(m_Kd, sizeof(m_Kd));
}

void CRijndael::MakeKey(const unsigned char* key, const unsigned char* chain, int keyLength, int blockSize) {
    // Cleared before the checks, so a rejected call leaves the object unkeyed even if an earlier
    // key was in place.
    m_bKeyDefined = false;
    if (!key) throw CRijndaelError("Empty key");
    if (keyLength != 16 && keyLength != 24 && keyLength != 32) throw CRijndaelError("Incorrect key length");
    if (blockSize != 16 && blockSize != 24 && blockSize != 32) throw CRijndaelError("Incorrect block length");
    EnsureTables();

    m_keylength = keyLength;
    m_blockSize = blockSize;
    const int nk = keyLength / 4, nb = blockSize / 4;
    // The longer of key and block decides: 16 and 16 bytes give 10 rounds and 44 schedule words,
    // while a 16-byte key with 32-byte blocks gives 14 rounds and 120 words. That is the largest
    // schedule, and it fills the 480 bytes of w exactly.
    m_iROUNDS = (nk > nb ? nk : nb) + 6;
    if (chain) memcpy(m_chain0, chain, static_cast<size_t>(blockSize));
    else memset(m_chain0, 0, sizeof(m_chain0));
    memcpy(m_chain, m_chain0, sizeof(m_chain));

    // The standard key expansion into nb * (rounds + 1) words.
    const int words = nb * (m_iROUNDS + 1);
    unsigned char w[MAX_BLOCK_SIZE * (MAX_ROUNDS + 1)];
    memcpy(w, key, static_cast<size_t>(keyLength));
    unsigned char rcon = 1;
    for (int i = nk; i < words; ++i) {
        unsigned char t[4];
        memcpy(t, w + 4 * (i - 1), 4);
        if (i % nk == 0) {
            unsigned char first = t[0];
            // Rotates the word by one byte while substituting; first holds the old t[0], which is
            // overwritten here before t[3] needs it.
            t[0] = static_cast<unsigned char>(g_sbox[t[1]] ^ rcon);
            t[1] = g_sbox[t[2]];
            t[2] = g_sbox[t[3]];
            t[3] = g_sbox[first];
            rcon = Mul(rcon, 2);
        } else if (nk > 6 && i % nk == 4) {
            for (unsigned char& b : t) b = g_sbox[b];
        }
        for (int b = 0; b < 4; ++b) w[4 * i + b] = static_cast<unsigned char>(w[4 * (i - nk) + b] ^ t[b]);
    }
    for (int r = 0; r <= m_iROUNDS; ++r) memcpy(m_Ke[r], w + r * blockSize, static_cast<size_t>(blockSize));

    // Decryption keys for the equivalent inverse cipher: reverse round order, the inner rounds
    // passed through the inverse column mixing.
    for (int r = 0; r <= m_iROUNDS; ++r) {
        memcpy(m_Kd[r], m_Ke[m_iROUNDS - r], static_cast<size_t>(blockSize));
        // DecryptBlock mixes columns before it adds the round key, so these keys must be mixed
        // too. The first and last keys are used without a column mixing beside them and stay as
        // they are.
        if (r > 0 && r < m_iROUNDS) MixColumns(m_Kd[r], nb, true);
    }
    SecureZeroMemory(w, sizeof(w));
    m_bKeyDefined = true;
}

void CRijndael::CheckKeyed() const {
    if (!m_bKeyDefined) throw CRijndaelError("Object not Initialized");
}

void CRijndael::AddRoundKey(unsigned char* state, const unsigned char* key) const {
    for (int i = 0; i < m_blockSize; ++i) state[i] ^= key[i];
}

void CRijndael::EncryptBlock(const unsigned char* in, unsigned char* out) const {
    CheckKeyed();
    const int nb = m_blockSize / 4;
    unsigned char s[MAX_BLOCK_SIZE];
    // Working on a copy and writing out last lets in and out be the same block.
    memcpy(s, in, static_cast<size_t>(m_blockSize));
    AddRoundKey(s, m_Ke[0]);
    for (int r = 1; r <= m_iROUNDS; ++r) {
        SubBytes(s, m_blockSize, g_sbox);
        ShiftRows(s, nb, false);
        // The last round has no column mixing, which matches the unmixed outer keys in m_Kd.
        if (r < m_iROUNDS) MixColumns(s, nb, false);
        AddRoundKey(s, m_Ke[r]);
    }
    memcpy(out, s, static_cast<size_t>(m_blockSize));
}

void CRijndael::DecryptBlock(const unsigned char* in, unsigned char* out) const {
    CheckKeyed();
    const int nb = m_blockSize / 4;
    unsigned char s[MAX_BLOCK_SIZE];
    memcpy(s, in, static_cast<size_t>(m_blockSize));
    AddRoundKey(s, m_Kd[0]);
    for (int r = 1; r <= m_iROUNDS; ++r) {
        SubBytes(s, m_blockSize, g_inverse);
        ShiftRows(s, nb, true);
        if (r < m_iROUNDS) MixColumns(s, nb, true);
        AddRoundKey(s, m_Kd[r]);
    }
    memcpy(out, s, static_cast<size_t>(m_blockSize));
}

void CRijndael::Xor(unsigned char* buffer, const unsigned char* data) const {
    // Until a key is set the block size is 0 and the loop would silently do nothing, so this
    // throws instead.
    CheckKeyed();
    for (int i = 0; i < m_blockSize; ++i) buffer[i] ^= data[i];
}

void CRijndael::Encrypt(const unsigned char* in, unsigned char* out, size_t count, int mode) {
    CheckKeyed();
    const size_t block = static_cast<size_t>(m_blockSize);
    // No padding is added: with 16-byte blocks, 20 bytes or an empty buffer throw before any
    // output is written or the chain moves.
    if (count == 0 || count % block != 0) throw CRijndaelError("Data not multiple of Block Size");
    for (size_t at = 0; at < count; at += block) {
        const unsigned char* src = in + at;
        unsigned char* dst = out + at;
        if (mode == CBC) {
            // The chain block doubles as the work buffer, so the source is never modified and is
            // fully read before dst is written.
            Xor(m_chain, src);
            EncryptBlock(m_chain, dst);
            memcpy(m_chain, dst, block);
        } else if (mode == CFB) {
            // Saved because dst receives the encrypted chain first and may be the same memory as
            // src.
            unsigned char plain[MAX_BLOCK_SIZE];
            memcpy(plain, src, block);
            EncryptBlock(m_chain, dst);
            Xor(dst, plain);
            memcpy(m_chain, dst, block);
        } else {
            EncryptBlock(src, dst);
        }
    }
}

void CRijndael::Decrypt(const unsigned char* in, unsigned char* out, size_t count, int mode) {
    CheckKeyed();
    const size_t block = static_cast<size_t>(m_blockSize);
    if (count == 0 || count % block != 0) throw CRijndaelError("Data not multiple of Block Size");
    for (size_t at = 0; at < count; at += block) {
        // Copied first so that decrypting a buffer in place keeps the cipher text for the chain.
        unsigned char cipher[MAX_BLOCK_SIZE];
        memcpy(cipher, in + at, block);
        unsigned char* dst = out + at;
        if (mode == CBC) {
            DecryptBlock(cipher, dst);
            Xor(dst, m_chain);
            memcpy(m_chain, cipher, block);
        } else if (mode == CFB) {
            // CFB runs the cipher forward in both directions: encryption XORed the plain text with
            // the encrypted chain, and the same XOR removes it.
            EncryptBlock(m_chain, dst);
            Xor(dst, cipher);
            memcpy(m_chain, cipher, block);
        } else {
            DecryptBlock(cipher, dst);
        }
    }
}

// Copies the full 32 bytes whatever the block size. It needs no key, since both chain blocks are
// zero from construction until MakeKey.
void CRijndael::ResetChain() { memcpy(m_chain, m_chain0, sizeof(m_chain)); }

int CRijndael::GetKeyLength() const {
    // The sizes of an earlier key remain in the fields after a failed MakeKey; this check keeps
    // them from being reported, here and in the two getters below.
    CheckKeyed();
    return m_keylength;
}

int CRijndael::GetBlockSize() const {
    CheckKeyed();
    return m_blockSize;
}

int CRijndael::GetRounds() const {
    CheckKeyed();
    return m_iROUNDS;
}
