#pragma once
// Binds a control object to a child of a dialog.
#include "frame/Wnd.h"

// Subclasses the parent's child with that identifier; FALSE, with nothing changed, when the parent
// or the child is missing or is no window.
BOOL AttachDialogItem(CWnd& control, CWnd* parent, UINT id);
