#pragma once
// Shared by the common-control wrappers (not part of the layer's interface).
#include <windows.h>
#include <commctrl.h>
#include "frame/Exception.h"

namespace frame_detail {

inline void InitControlClasses(DWORD classes) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), classes};
    ::InitCommonControlsEx(&icc);
}

// A caller's compare, run by the list and tree views' sorts.
struct SortContext {
    int(CALLBACK* compare)(LPARAM, LPARAM, LPARAM);
    LPARAM data;
};

// The system calls the compare: nothing may unwind through it.
inline int CALLBACK GuardedCompare(LPARAM a, LPARAM b, LPARAM context) {
    auto* c = reinterpret_cast<SortContext*>(context);
    try {
        return c->compare(a, b, c->data);
    } catch (...) {
        frame::ReportCurrentException(L"A sort compare");
        return 0;
    }
}

}
