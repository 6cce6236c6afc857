#pragma once
// CMapStringToOb: text keys to object pointers. The map never deletes the objects it points to;
// the owner of the map frees them (GetNextAssoc over the map, then RemoveAll).
#include "frame/Map.h"

class FRAME_API CMapStringToOb : public frame::StringMap<CObject*, CObject*> {
    DECLARE_DYNAMIC(CMapStringToOb)
public:
    using StringMap::StringMap;
};
