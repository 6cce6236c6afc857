// The transfer channel (9902): greeting frame, the client's 4-byte number frame, answer frame;
// the channel then belongs to the main connection that was granted that number.
#include "devserver/ServerState.h"
#include "devserver/Wire.h"
#include <cstring>

namespace devserver {

void ServeTransfer(Server::State& state, SOCKET s) {
    static const char greeting[] = "devserver transfer channel";
    if (!SendFrame(s, greeting, sizeof(greeting) - 1)) return;
    std::vector<char> frame;
    if (!RecvFrame(s, frame, 200) || frame.size() != 4) return;
    int number = static_cast<unsigned char>(frame[0]) | (static_cast<unsigned char>(frame[1]) << 8) |
                 (static_cast<unsigned char>(frame[2]) << 16) | (static_cast<unsigned char>(frame[3]) << 24);
    static const char answer[] = "ok";
    if (!SendFrame(s, answer, sizeof(answer) - 1)) return;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.channels[number] = Channel{s, number};
        state.channelArrived.notify_all();
    }
    state.CountRequest("channel");
    // The main session drives the channel from here; this thread only waits for the client to go.
    char byte;
    while (!state.stopping) {
        int n = recv(s, &byte, 1, MSG_PEEK);
        if (n <= 0) break;
        Sleep(50);
    }
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = state.channels.find(number);
    if (it != state.channels.end() && it->second.socket == s) state.channels.erase(it);
}

}
