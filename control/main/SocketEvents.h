#pragma once
// What the windows with sockets of their own share in handling WM_QUARV_SOCKET.
#include "frame/Frame.h"
#include <functional>

class CQuarvSocket;
class CQuarvParse;

// The event belongs to the socket: events of a connection closed meanwhile are still queued and
// concern no one (the socket has another handle, or none).
bool IsEventOf(const CQuarvSocket* socket, WPARAM wParam);

// WM_QUARV_SOCKET's handling: the event and its error to the handler when the event is the
// socket's; nothing escapes to the system. Always 0.
LRESULT HandleSocketEvent(const CQuarvSocket* socket, WPARAM wParam, LPARAM lParam,
                          const std::function<void(int event, int error)>& handle);

// After FD_CLOSE: the lines the close left unread, each parsed into the record and handed to the
// handler, until none is left or the handler has closed or replaced the socket in the slot.
void ReadRemainingLines(CQuarvSocket* const& slot, CQuarvParse* record, const std::function<void()>& handle);
