#pragma once
// Icons of items known only by name and kind (server entries, queued local entries).
#include "frame/Frame.h"

// The small system icon index of a file or folder of that name, from its name and kind alone:
// nothing is looked for or made on the disk.
int GetItemIconIndex(const CString& name, bool folder);
