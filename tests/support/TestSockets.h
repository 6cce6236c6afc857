#pragma once
// Plain Winsock for the tests that speak to the stand-in servers directly, past the client's code.
#include <winsock2.h>
#include <windows.h>
#include <string>

namespace qvtest {

// Winsock started for the fixture's life.
struct WinsockScope {
    WinsockScope();
    ~WinsockScope();
    WinsockScope(const WinsockScope&) = delete;
    WinsockScope& operator=(const WinsockScope&) = delete;
};

// The dotted address and the port, as a socket address.
sockaddr_in SocketAddress(const std::string& address, int port);
// A blocking TCP connection; with a receive time-out a reply that never comes fails the read
// instead of holding the test. INVALID_SOCKET when it cannot connect. Needs Winsock started.
SOCKET ConnectBlocking(const std::string& address, int port, DWORD receiveTimeoutMs = 0);

}
