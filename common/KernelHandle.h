#pragma once
// Kept for the callers that still name it; the holder itself is in frame/UniqueHandle.h.
#include "frame/UniqueHandle.h"
