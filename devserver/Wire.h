#pragma once
// Blocking socket helpers of the stand-in servers: whole sends, lines and frames.
#include <winsock2.h>
#include "frame/UniqueHandle.h"
#include <atomic>
#include <string>
#include <vector>
#include <cstdint>

namespace devserver {

// The reads below give up once *stop is set: they wait in short steps, since under Wine a
// shutdown from another thread does not wake a read that is blocked.
using StopFlag = const std::atomic<bool>*;

bool SendAll(SOCKET s, const void* data, size_t length);
// True when a read would not block; false once *stop is set first.
bool WaitReadable(SOCKET s, StopFlag stop);
// Reads the next line (without its line feed) into `line`; `pending` keeps bytes read past it.
// False when the peer closed or the line grew past maxLength.
bool RecvLine(SOCKET s, std::string& pending, std::string& line, size_t maxLength = 8191, StopFlag stop = nullptr);
bool SendFrame(SOCKET s, const void* data, uint32_t length);
// Reads one frame of at most maxLength bytes; false on close, error or a longer frame.
bool RecvFrame(SOCKET s, std::vector<char>& payload, uint32_t maxLength, StopFlag stop = nullptr);
bool RecvExact(SOCKET s, void* data, size_t length, StopFlag stop = nullptr);
// The 4-byte little-endian number that starts a frame (and makes the client's introduction).
uint32_t ReadLength(const void* bytes);
void WriteLength(void* bytes, uint32_t length);
// The IPv4 address of the socket's peer; 0 when it has none.
unsigned long PeerAddress(SOCKET s);

// A run of frames cut from a block of bytes and sent with one gathering call: the headers lie
// beside the payloads, which are sent from the block itself.
class FrameRun {
public:
    // The bytes in frames of at most `piece` bytes, and the end frame after them when asked.
    // The block must stay unchanged until the run is sent.
    void Cut(const char* bytes, size_t length, uint32_t piece, bool end);
    // Sends the whole run; false when the connection failed.
    bool Send(SOCKET s);

private:
    void Add(const char* bytes, uint32_t length);
    std::vector<unsigned char> m_headers;
    std::vector<WSABUF> m_buffers;
    size_t m_frames = 0;
};

// Reads frames with few calls: the stream is taken in large pieces and the frames are cut from
// them (a wait and a read cost much under Wine). Nothing else may read the socket meanwhile.
class FrameReader {
public:
    explicit FrameReader(SOCKET s, size_t capacity = 1024 * 1024);
    // As RecvFrame.
    bool Next(std::vector<char>& payload, uint32_t maxLength, StopFlag stop);

private:
    bool Need(size_t bytes, StopFlag stop);
    // Reads what the stream has into the free room (at least a byte); false on close, error or stop.
    bool Fill(StopFlag stop);
    SOCKET m_socket;
    std::vector<char> m_buffer;
    size_t m_begin = 0;
    size_t m_end = 0;
    CKernelHandle m_event;  // the reads' event, for the reader's life
};

}
