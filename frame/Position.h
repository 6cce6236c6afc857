#pragma once
// The opaque iteration cursor of the collections and of the list control's selection.
#include "frame/FrameApi.h"

struct QvPositionTag;
typedef QvPositionTag* POSITION;

#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(static_cast<INT_PTR>(-1)))
