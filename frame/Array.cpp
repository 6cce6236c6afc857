/*
 * Supplies the IMPLEMENT_DYNAMIC half of the pointer and string arrays.
 */
#include "frame/Array.h"

IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_DYNAMIC(CStringArray, CObject)
