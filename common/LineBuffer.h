#pragma once
// The bytes of a line reader (the pipe's and the socket's): a line ends with its line feed, and
// bytes read past it stay for the next line. A line longer than the limit never ends here: the
// buffer is full, and the reader drops the connection.
#include <algorithm>
#include <cstring>
#include <vector>

class CLineBuffer {
public:
    // limit: the longest line with its line feed; slack: room for one read beyond a full line.
    explicit CLineBuffer(size_t limit, size_t slack = 0) : m_bytes(limit + slack), m_limit(limit) {}

    const char* Data() const { return m_bytes.data(); }
    size_t Held() const { return m_held; }
    bool IsFull() const { return m_held >= m_limit; }

    // Where the next read puts its bytes, and how many it may put there (at most chunk).
    char* Space() { return m_bytes.data() + m_held; }
    size_t Room(size_t chunk) const { return std::min(chunk, m_bytes.size() - m_held); }
    void Commit(size_t count) { m_held += std::min(count, m_bytes.size() - m_held); }

    // The offset of the first line feed, or -1. Bytes already searched are not searched again.
    int FindLineFeed() {
        const void* at = memchr(m_bytes.data() + m_scanned, '\n', m_held - m_scanned);
        if (!at) {
            m_scanned = m_held;
            return -1;
        }
        return static_cast<int>(static_cast<const char*>(at) - m_bytes.data());
    }
    // Drops the line that ends at the line feed; the bytes after it move to the front.
    void Consume(int lineFeed) {
        size_t end = std::min(static_cast<size_t>(lineFeed) + 1, m_held);
        memmove(m_bytes.data(), m_bytes.data() + end, m_held - end);
        m_held -= end;
        m_scanned = 0;
    }
    void Clear() { m_held = m_scanned = 0; }

private:
    std::vector<char> m_bytes;
    size_t m_limit;
    size_t m_held = 0;
    size_t m_scanned = 0;  // held bytes known to hold no line feed
};
