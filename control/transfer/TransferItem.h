#pragma once
// A row of the transfer window: the transfer item with what the window keeps about it besides
// the item's own state.
#include "common/QuarvFileTransfer.h"

class CTransferItem : public CQuarvFileTransfer {
public:
    CTransferItem(CWnd* owner, int index, const CQuarvParse* record)
        : CQuarvFileTransfer(owner, index, record) {}

    bool forceOverwrite = false;  // a backup row answered "exist": this row goes again with "over"
    bool optionSent = false;      // the last request carried "over" or "join"
    bool cancelRequested = false; // Transfer Cancel (or the end) asked for it while it ran
    bool counted = false;         // counted among the rows done
    bool started = false;         // a worker was started for it at least once
    int errorNum = 0;             // the server's "num" of the refusal that ended it, or 0
};
