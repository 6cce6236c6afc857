/*
 * Defines and registers the run-time class record of CMapStringToOb.
 */
#include "frame/MapStringToOb.h"

IMPLEMENT_DYNAMIC(CMapStringToOb, CObject)
