#pragma once
// Owner of the process's one transfer channel: the second connection to the main server (port
// 9902) on which file contents travel as binary frames.
#include "common/QuarvSocket.h"
#include <memory>

#define QV_CHANNEL_GREETING_SIZE 200  // the greeting and the answer frame hold at most this

class CQuarvSocketManager {
public:
    CQuarvSocketManager();
    virtual ~CQuarvSocketManager();

    CQuarvSocketManager(const CQuarvSocketManager&) = delete;
    CQuarvSocketManager& operator=(const CQuarvSocketManager&) = delete;

    // Opens the channel and introduces the client with the transfer number the server granted:
    // the server's greeting frame, the number as a 4-byte little-endian frame, the server's
    // answer frame. 0 when the channel is open (also when it already was); a negative socket
    // result when a step failed, and the manager then stays unconnected so that the next call
    // tries again. Called on the UI thread; it blocks for at most the socket's time-outs.
    int Connect(int number);
    // Closes the channel at the end of a transfer run.
    void Close();
    // Closes the channel whatever its state and forgets it: a worker blocked on it returns at
    // once, and the next Connect opens a new one. For a channel that is out of step (a file
    // that ended without its end frame) or that must be unblocked. Safe on any thread.
    void Drop();

    // The channel's socket, for the workers (one worker at a time uses it).
    CQuarvSocket* GetSocket() const { return m_pSocket.get(); }
    BOOL IsConnected() const;

private:
    int Fail(int result);
    void LogFrame(int result, const char* bytes);

    const std::unique_ptr<CQuarvSocket> m_pSocket;  // blocking: it has no owner window
    volatile LONG m_bConnected;  // changed by the UI thread and, through Drop, by workers
};

// The process's manager, made on first use and destroyed when the module ends.
CQuarvSocketManager* GetSocketManager();
