/*
 * Brings an overlapped call to its end and turns the outcome into one error code.
 */
#include "common/OverlappedIo.h"

DWORD FinishOverlappedIo(HANDLE handle, OVERLAPPED& overlapped, BOOL started, HANDLE stop, DWORD timeout,
                         DWORD* bytes) {
    DWORD error = started ? 0 : ::GetLastError();
    if (!started && error != ERROR_IO_PENDING) return error;
    if (error == ERROR_IO_PENDING) {
        // The call's event comes first: if both are signalled, the wait reports the lower index,
        // so a finished call wins over a stop.
        HANDLE handles[2] = {overlapped.hEvent, stop};
        DWORD wait = ::WaitForMultipleObjects(stop ? 2 : 1, handles, FALSE, timeout);
        if (wait != WAIT_OBJECT_0) {
            ::CancelIoEx(handle, &overlapped);
            DWORD ignored = 0;
            ::GetOverlappedResult(handle, &overlapped, &ignored, TRUE);
            return wait == WAIT_TIMEOUT ? WAIT_TIMEOUT : ERROR_OPERATION_ABORTED;
        }
    }
    DWORD done = 0;
    if (!::GetOverlappedResult(handle, &overlapped, &done, FALSE)) return ::GetLastError();
    if (bytes) *bytes = done;
    return 0;
}
