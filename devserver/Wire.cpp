/*
 * Moves text lines and length-prefixed frames over blocking sockets; a frame is a 4-byte length
 * followed by that many payload bytes. Sending goes through SendFrame, which copies one frame into
 * one buffer, or through FrameRun, where Cut builds a list of buffers and Send hands that list to
 * the socket. Receiving goes through RecvLine or RecvFrame, or through FrameReader, which keeps
 * bytes read ahead between calls. A false result can leave part of a line or frame already sent or
 * taken, so callers should not go on with the stream after one.
 */
#include "devserver/Wire.h"
#include <cstring>

namespace devserver {

bool SendAll(SOCKET s, const void* data, size_t length) {
    const char* p = static_cast<const char*>(data);
    while (length > 0) {
        // send takes an int, so a larger size_t goes out in steps of at most 1 MiB; 2.5 MiB needs
        // at least three calls.
        int n = send(s, p, static_cast<int>(length > 1048576 ? 1048576 : length), 0);
        if (n <= 0) return false;
        p += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool WaitReadable(SOCKET s, StopFlag stop) {
    if (!stop) return true;
    for (;;) {
        if (*stop) return false;
        // select overwrites the set and, on Windows, ignores its first argument, so the set is
        // rebuilt for each 50 ms step.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        timeval step{0, 50000};
        int ready = select(0, &readable, nullptr, nullptr, &step);
        if (ready != 0) return !*stop;  // readable, or an error that the read will report
    }
}

bool RecvExact(SOCKET s, void* data, size_t length, StopFlag stop) {
    char* p = static_cast<char*>(data);
    while (length > 0) {
        if (!WaitReadable(s, stop)) return false;
        int n = recv(s, p, static_cast<int>(length > 1048576 ? 1048576 : length), 0);
        if (n <= 0) return false;
        p += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool RecvLine(SOCKET s, std::string& pending, std::string& line, size_t maxLength, StopFlag stop) {
    for (;;) {
        // Bytes kept from an earlier call may already hold a whole line, so they are searched
        // before the socket is touched; waiting first could block with the answer in hand.
        size_t lf = pending.find('\n');
        if (lf != std::string::npos) {
            line.assign(pending, 0, lf);
            pending.erase(0, lf + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        if (pending.size() > maxLength) return false;
        if (!WaitReadable(s, stop)) return false;
        char chunk[4096];
        int n = recv(s, chunk, sizeof(chunk), 0);
        if (n <= 0) return false;
        pending.append(chunk, static_cast<size_t>(n));
    }
}

uint32_t ReadLength(const void* bytes) {
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    // Bytes 2C 01 00 00 give 0x2C + 0x01 * 256 = 300. The top byte is widened before its shift
    // because a promoted int would shift into the sign bit.
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

unsigned long PeerAddress(SOCKET s) {
    sockaddr_in address{};
    int length = sizeof(address);
    if (getpeername(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return address.sin_addr.s_addr;
}

void WriteLength(void* bytes, uint32_t length) {
    unsigned char* b = static_cast<unsigned char*>(bytes);
    b[0] = static_cast<unsigned char>(length);
    b[1] = static_cast<unsigned char>(length >> 8);
    b[2] = static_cast<unsigned char>(length >> 16);
    b[3] = static_cast<unsigned char>(length >> 24);
}

bool SendFrame(SOCKET s, const void* data, uint32_t length) {
    unsigned char header[4];
    WriteLength(header, length);
    if (length == 0) return SendAll(s, header, 4);
    if (length > (1u << 30)) return false;  // frames are small; this also keeps 4 + length in range
    // One buffer, one send: header and payload never split across writers.
    std::vector<char> frame(4 + static_cast<size_t>(length));
    memcpy(frame.data(), header, 4);
    memcpy(frame.data() + 4, data, length);
    return SendAll(s, frame.data(), frame.size());
}

void FrameRun::Cut(const char* bytes, size_t length, uint32_t piece, bool end) {
    // Rounds up, plus one for the end frame: 10 bytes in pieces of 4 with end set give 3 + 1 = 4
    // frames, 16 header bytes and 7 buffers. The piece size is a divisor, so it must not be 0.
    const size_t frames = (length + piece - 1) / piece + (end ? 1 : 0);
    m_headers.assign(4 * frames, 0);  // sized once: the buffers point into it
    m_buffers.clear();
    m_frames = 0;
    for (size_t at = 0; at < length; at += piece)
        Add(bytes + at, static_cast<uint32_t>(length - at < piece ? length - at : piece));
    if (end) Add(nullptr, 0);
}

void FrameRun::Add(const char* bytes, uint32_t length) {
    unsigned char* header = m_headers.data() + 4 * m_frames++;
    WriteLength(header, length);
    WSABUF buffer;
    buffer.len = 4;
    buffer.buf = reinterpret_cast<char*>(header);
    m_buffers.push_back(buffer);
    if (length == 0) return;
    buffer.len = length;
    buffer.buf = const_cast<char*>(bytes);
    m_buffers.push_back(buffer);
}

// Uses up the buffer list as it goes, so call Cut again before another Send of the same bytes.
bool FrameRun::Send(SOCKET s) {
    size_t next = 0;
    while (next < m_buffers.size()) {
        DWORD sent = 0;
        if (WSASend(s, m_buffers.data() + next, static_cast<DWORD>(m_buffers.size() - next), &sent, 0, nullptr,
                    nullptr) != 0 ||
            sent == 0)
            return false;
        // A blocking send may take part of the run: go on from where it stopped.
        while (next < m_buffers.size() && sent >= m_buffers[next].len) sent -= m_buffers[next++].len;
        if (sent > 0) {
            // With buffers of 4 and 100 bytes and 50 sent, the header is skipped and 46 remain:
            // the payload buffer moves on by 46 and has 54 left.
            m_buffers[next].buf += sent;
            m_buffers[next].len -= sent;
        }
    }
    return true;
}

bool RecvFrame(SOCKET s, std::vector<char>& payload, uint32_t maxLength, StopFlag stop) {
    unsigned char header[4];
    if (!RecvExact(s, header, 4, stop)) return false;
    uint32_t length = ReadLength(header);
    // The number comes from the peer, so it is held to the limit before it sizes the vector.
    if (length > maxLength) return false;
    payload.resize(length);
    return length == 0 || RecvExact(s, payload.data(), length, stop);
}

FrameReader::FrameReader(SOCKET s, size_t capacity)
    : m_socket(s), m_buffer(capacity), m_event(WSACreateEvent()) {}

// Appends after m_end and leaves m_begin alone. It needs free room behind m_end: a zero-length
// read would report 0 bytes, which is taken as a close.
bool FrameReader::Fill(StopFlag stop) {
    if (!m_event) {
        // No event to wait on: the plain way.
        if (!WaitReadable(m_socket, stop)) return false;
        int n = recv(m_socket, m_buffer.data() + m_end, static_cast<int>(m_buffer.size() - m_end), 0);
        if (n <= 0) return false;
        m_end += static_cast<size_t>(n);
        return true;
    }
    // One overlapped read, waited for in short steps so that a stop is seen: a read with bytes
    // waiting costs one call, where a wait for readiness and then a read cost several.
    WSABUF piece;
    piece.len = static_cast<ULONG>(m_buffer.size() - m_end);
    piece.buf = m_buffer.data() + m_end;
    WSAOVERLAPPED ov{};
    ov.hEvent = m_event.Get();
    DWORD got = 0, flags = 0;
    if (WSARecv(m_socket, &piece, 1, &got, &flags, &ov, nullptr) != 0) {
        if (WSAGetLastError() != WSA_IO_PENDING) return false;
        for (;;) {
            if (WaitForSingleObject(m_event.Get(), 50) == WAIT_OBJECT_0) {
                if (WSAGetOverlappedResult(m_socket, &ov, &got, FALSE, &flags)) break;
                if (WSAGetLastError() != WSA_IO_INCOMPLETE) return false;
                // A signal left on the event by an earlier read: clear it and look again.
                ResetEvent(m_event.Get());
                if (WSAGetOverlappedResult(m_socket, &ov, &got, FALSE, &flags)) break;
                if (WSAGetLastError() != WSA_IO_INCOMPLETE) return false;
            } else if (stop && *stop) {
                CancelIoEx(reinterpret_cast<HANDLE>(m_socket), &ov);
                // The cancelled read may still write to ov and m_buffer until it has finished, so
                // this waits for its end before ov leaves scope.
                WSAGetOverlappedResult(m_socket, &ov, &got, TRUE, &flags);
                return false;
            }
        }
    }
    if (got == 0) return false;  // the peer closed
    m_end += got;
    return true;
}

bool FrameReader::Need(size_t bytes, StopFlag stop) {
    if (m_end - m_begin >= bytes) return true;
    // Moves the unread bytes to the front so that the frame lies in one piece with room behind it:
    // with m_begin 1000 and m_end 1003, three bytes move to 0 and reading goes on at 3.
    if (m_begin > 0) {
        memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    if (m_buffer.size() < bytes) m_buffer.resize(bytes);
    // Fill can return without looking at the flag when bytes are ready, so a peer that keeps
    // sending would hide a stop without this check.
    while (m_end < bytes)
        if ((stop && *stop) || !Fill(stop)) return false;
    return true;
}

bool FrameReader::Next(std::vector<char>& payload, uint32_t maxLength, StopFlag stop) {
    if (!Need(4, stop)) return false;
    uint32_t length = ReadLength(m_buffer.data() + m_begin);
    if (length > maxLength) return false;
    if (!Need(4 + static_cast<size_t>(length), stop)) return false;
    // m_begin is read afresh, since the second Need may have moved or resized the buffer. The
    // frame is consumed only after it has been copied out whole.
    payload.assign(m_buffer.data() + m_begin + 4, m_buffer.data() + m_begin + 4 + length);
    m_begin += 4 + static_cast<size_t>(length);
    return true;
}

}
