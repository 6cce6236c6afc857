#pragma once
// The Rijndael block cipher with 128-, 192- and 256-bit keys and blocks, in ECB, CBC and CFB.
#include <cstddef>
#include <stdexcept>

// What the cipher throws on a bad key, length or state; what() gives the reason.
class CRijndaelError : public std::runtime_error {
public:
    explicit CRijndaelError(const char* message) : std::runtime_error(message) {}
};

class CRijndael {
public:
    enum { ECB = 0, CBC = 1, CFB = 2 };
    enum { MAX_BLOCK_SIZE = 32, MAX_ROUNDS = 14 };

    CRijndael();
    virtual ~CRijndael();

    // Keys the cipher: key and block lengths in bytes (16, 24 or 32); the chain block (the
    // initialisation vector of CBC and CFB, all zero when null) has blockSize bytes.
    void MakeKey(const unsigned char* key, const unsigned char* chain, int keyLength = 16, int blockSize = 16);

    // One block of blockSize bytes in the raw cipher.
    void EncryptBlock(const unsigned char* in, unsigned char* out) const;
    void DecryptBlock(const unsigned char* in, unsigned char* out) const;

    // Whole buffers of a multiple of the block size: mode CBC, CFB or, for any other value, ECB.
    void Encrypt(const unsigned char* in, unsigned char* out, size_t count, int mode = ECB);
    void Decrypt(const unsigned char* in, unsigned char* out, size_t count, int mode = ECB);

    // buffer[i] ^= data[i] for one block.
    void Xor(unsigned char* buffer, const unsigned char* data) const;

    // The chain goes back to the initialisation vector given to MakeKey.
    void ResetChain();

    int GetKeyLength() const;
    int GetBlockSize() const;
    int GetRounds() const;

private:
    void CheckKeyed() const;
    void AddRoundKey(unsigned char* state, const unsigned char* key) const;

    bool m_bKeyDefined = false;
    unsigned char m_Ke[MAX_ROUNDS + 1][MAX_BLOCK_SIZE];  // encryption round keys
    unsigned char m_Kd[MAX_ROUNDS + 1][MAX_BLOCK_SIZE];  // decryption round keys, in use order
    int m_keylength = 0;
    int m_blockSize = 0;
    int m_iROUNDS = 0;
    unsigned char m_chain0[MAX_BLOCK_SIZE];
    unsigned char m_chain[MAX_BLOCK_SIZE];
};
