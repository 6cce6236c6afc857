/*
 * Defines and registers the run-time class records of the two maps.
 */
#include "frame/Map.h"

IMPLEMENT_DYNAMIC(CMapStringToString, CObject)
IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
