#pragma once
// The main control's side of the transfer window: making it and handing replies to it.
#include "frame/Frame.h"

class CQuarvParse;

// The hidden transfer window, made by the main control; null when it cannot be made.
CWnd* CreateTransferWindow();

// Posts the transfer window a reply that it reads later: a heap copy of the record, which the
// receiver owns and deletes once it has handled it. The copy is deleted here when the post fails.
BOOL PostReplyCopy(CWnd* transfer, WPARAM code, const CQuarvParse* reply);
