// The transfer channel (9902): greeting frame, the client's 4-byte number frame, answer frame;
// the channel then belongs to the main connection that was granted that number.
#include "devserver/ServerState.h"
#include "devserver/Wire.h"
#include <cstring>

namespace devserver {

namespace {
bool SendFrameOn(Connection& connection, const void* data, uint32_t length) {
    std::lock_guard<std::mutex> lock(connection.sendMutex);
    return SendFrame(connection.socket, data, length);
}

// Frames larger than any client buffer are still echoed, so that a client can be shown one.
const uint32_t kEchoLimit = 1 << 20;
}

void ServeTransfer(Server::State& state, Connection& connection) {
    SOCKET s = connection.socket;
    static const char greeting[] = "devserver transfer channel";
    if (!SendFrameOn(connection, greeting, sizeof(greeting) - 1)) return;
    std::vector<char> frame;
    if (!RecvFrame(s, frame, 200, &connection.closing) || frame.size() != 4) return;
    int number = static_cast<unsigned char>(frame[0]) | (static_cast<unsigned char>(frame[1]) << 8) |
                 (static_cast<unsigned char>(frame[2]) << 16) | (static_cast<unsigned char>(frame[3]) << 24);
    // Known to the server before the client hears that it may use the channel.
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.channels[number] = Channel{s, number};
        state.channelArrived.notify_all();
    }
    state.CountRequest("channel", std::to_string(number));
    static const char answer[] = "ok";
    bool answered = SendFrameOn(connection, answer, sizeof(answer) - 1);
    if (answered && state.transferEcho) {
        while (RecvFrame(s, frame, kEchoLimit, &connection.closing))
            if (!SendFrameOn(connection, frame.data(), static_cast<uint32_t>(frame.size()))) break;
    } else if (answered) {
        // The main session drives the channel from here; this thread only waits for the client to go.
        char byte;
        while (WaitReadable(s, &connection.closing)) {
            int n = recv(s, &byte, 1, MSG_PEEK);
            if (n <= 0) break;
            Sleep(50);
        }
    }
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = state.channels.find(number);
    if (it != state.channels.end() && it->second.socket == s) state.channels.erase(it);
}

}
