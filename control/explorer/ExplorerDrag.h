#pragma once
// The explorer controls' calls into the drag-and-drop manager: a drag's start from a control's
// begin-drag notification, and the mouse moves and the button release while it runs (client
// coordinates of the source control). Until the manager is linked in, nothing drags.
#include "control/explorer/FileItemData.h"

struct EXPLORERDRAGHOOKS {
    int (*beginDrag)(int id, FILEITEMDATA* record, LPARAM item, int x, int y);
    void (*mouseMove)(int x, int y);
    void (*buttonUp)(int x, int y);
};

// The manager hands its entry points over (null takes them back).
void SetExplorerDragHooks(const EXPLORERDRAGHOOKS* hooks);

// 1 when a drag started, else 0.
int ExplorerBeginDrag(int id, FILEITEMDATA* record, LPARAM item, int x, int y);
void ExplorerDragMove(int x, int y);
void ExplorerDragButtonUp(int x, int y);
