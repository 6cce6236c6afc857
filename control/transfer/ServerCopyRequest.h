#pragma once
// The request of a server-side copy or move of one item, as the transfer window and the copy
// and move dialog send it.
#include "common/QuarvFile.h"
#include "common/QuarvParse.h"

// "file"/"copy" (with the item's "flag") or "file"/"move", by the policy: overwrite is status
// "exist" with option "over", resume "exist" with "join", anything else "start". Built. True
// when the request says overwrite or resume.
bool BuildServerCopyRequest(CQuarvParse& request, const CQuarvFile& item, bool move, DWORD policy);
