#pragma once
// The library's icon (resource 100) on a window's caption and task button.
#include "frame/Frame.h"

// Sets the icon at the system's big and small sizes. The icons are shared and never freed.
void SetControlIcon(CWnd* wnd);
