/*
 * Passes drag calls on through a table of callbacks; while the table or the needed entry is null,
 * a start answers 0 and moves and releases do nothing.
 */
#include "control/explorer/ExplorerDrag.h"

namespace {
// Only the pointer is kept, so the table must outlive its registration.
const EXPLORERDRAGHOOKS* s_hooks = nullptr;
}

void SetExplorerDragHooks(const EXPLORERDRAGHOOKS* hooks) { s_hooks = hooks; }

int ExplorerBeginDrag(int id, FILEITEMDATA* record, LPARAM item, int x, int y) {
    return s_hooks && s_hooks->beginDrag ? s_hooks->beginDrag(id, record, item, x, y) : 0;
}

void ExplorerDragMove(int x, int y) {
    if (s_hooks && s_hooks->mouseMove) s_hooks->mouseMove(x, y);
}

void ExplorerDragButtonUp(int x, int y) {
    if (s_hooks && s_hooks->buttonUp) s_hooks->buttonUp(x, y);
}
