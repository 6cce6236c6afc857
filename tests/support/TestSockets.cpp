/*
 * Wraps the Winsock calls a test needs for a plain blocking TCP connection, from start-up to a
 * connected socket that the caller must close.
 */
#include "tests/support/TestSockets.h"

namespace qvtest {

WinsockScope::WinsockScope() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
}

WinsockScope::~WinsockScope() { WSACleanup(); }

sockaddr_in SocketAddress(const std::string& address, int port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<u_short>(port));
    // inet_addr already returns network byte order, so only the port needs htons.
    sa.sin_addr.s_addr = inet_addr(address.c_str());
    return sa;
}

SOCKET ConnectBlocking(const std::string& address, int port, DWORD receiveTimeoutMs) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    // Zero leaves the default, a read that waits without limit.
    if (receiveTimeoutMs)
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&receiveTimeoutMs), sizeof(receiveTimeoutMs));
    sockaddr_in sa = SocketAddress(address, port);
    if (connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) == 0) return s;
    closesocket(s);
    return INVALID_SOCKET;
}

}
