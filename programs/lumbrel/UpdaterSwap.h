#pragma once
// The updater's own update: an updater that replaced itself leaves the new one as "qvupdate0.exe"
// beside the programs, and lumbrel swaps it in at its next start.
#include "frame/String.h"

enum { SWAP_NOTHING = 0, SWAP_REPLACED = 1 };

// In the folder (a full path): "qvupdate0.exe" replaces "qvupdate.exe" in one replacing rename,
// only when it passes the package check (signature and pinned signer). A file that does not pass
// is left where it is. Nothing is created when there is no "qvupdate0.exe". SWAP_NOTHING,
// SWAP_REPLACED, or the check's or rename's result; each outcome but the first is logged.
int SwapUpdater(const CString& folder);
