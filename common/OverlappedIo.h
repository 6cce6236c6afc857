#pragma once
// The end of an overlapped call on a file, pipe or socket handle, bounded by a stop event and a
// time-out.
#include <windows.h>

// `started` is what the call (ReadFile, WriteFile, ConnectNamedPipe, ...) returned, right after it.
// Waits for the call, the stop event (when there is one) or the time-out; on a stop or a time-out
// the call is cancelled and its end waited for, so that the OVERLAPPED record and the buffer may go.
// 0 with the bytes moved, or the error: WAIT_TIMEOUT after the time-out, ERROR_OPERATION_ABORTED
// on a stop, the call's own error otherwise.
DWORD FinishOverlappedIo(HANDLE handle, OVERLAPPED& overlapped, BOOL started, HANDLE stop, DWORD timeout,
                         DWORD* bytes);
