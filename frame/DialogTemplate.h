#pragma once
// Dialog templates: found in the module chain, made into windows that are attached to their
// object as they are created. Shared by dialogs and form views.
#include "frame/FrameApi.h"

class CWnd;

namespace frame {

struct DialogTemplate {
    LPCDLGTEMPLATEW data = nullptr;  // null when no module of the chain holds the template
    DWORD size = 0;                  // bytes of the resource
    HINSTANCE module = nullptr;      // the module that holds it
};

FRAME_API DialogTemplate FindDialogTemplate(LPCWSTR name);

// Creates the window of the template for the object; TRUE when the window exists and is the
// object's. The dialog manager's own procedure is not used: every message reaches the object.
// attached tells a failure whose window was made and destroyed again (the object has had its
// PostNcDestroy) from one that never made a window.
FRAME_API BOOL CreateDialogWindow(CWnd* wnd, LPCDLGTEMPLATEW data, HWND parent, HINSTANCE instance,
                                  bool* attached = nullptr);

}
