#pragma once
// Starting a peer program that is not running: only the small transfer program is ever started.
#include "common/QuarvBase.h"

#define OUTER_PROGRAM L"qvsmall.exe"
#define OUTER_POLL_INTERVAL 100  // ms between looks for the started program's window
#define OUTER_POLL_LEAST 20      // looks made in any case: the new program's pipe comes up meanwhile
#define OUTER_POLL_MOST 150      // then looks until the window is found, at most this many in all

class CQuarvOuter {
public:
    // from is the endpoint asked. On the server, the own type gives the server itself and another
    // type a new client endpoint that the caller owns; on a client, the client itself. When the
    // peer runs, its window gets MM_SHOW; otherwise qvsmall.exe is started from the folder of
    // this module and its window waited for (it becomes the endpoint's window). None when there
    // is no type or class, or when the program cannot be started.
    static CQuarvBase* StartOuter(CQuarvBase* from, int type, LPCWSTR name);
};
