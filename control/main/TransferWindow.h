#pragma once
// The main control's side of the transfer window: making it, handing replies to it, ending it.
#include "frame/Frame.h"

class CQuarvParse;

// The hidden transfer window (dialog 8013, the desktop its parent), owned by the main control
// that made it; null when it cannot be made.
CWnd* CreateTransferWindow();
// Destroys the window made above and frees it.
void DestroyTransferWindow(CWnd* window);

// Posts the transfer window a reply that it reads later: a heap copy of the record, which the
// receiver owns and deletes once it has handled it. The copy is deleted here when the post fails.
BOOL PostReplyCopy(CWnd* transfer, WPARAM code, const CQuarvParse* reply);
