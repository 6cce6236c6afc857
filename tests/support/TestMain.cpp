// The runner of every test program: no system dialog may ever wait for a person.
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>
#include "frame/MessageBox.h"
#include <cstdio>

namespace {
// A box that a test did not expect is logged and answered with its default button.
int UnexpectedBox(HWND, LPCWSTR text, LPCWSTR caption, UINT type, void*) {
    fwprintf(stderr, L"unexpected message box: [%ls] %ls\n", caption, text);
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    case MB_RETRYCANCEL: return IDCANCEL;
    default: return IDOK;
    }
}
}

int main(int argc, char** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    frame::SetMessageBoxHook(&UnexpectedBox, nullptr);
    doctest::Context context(argc, argv);
    return context.run();
}
