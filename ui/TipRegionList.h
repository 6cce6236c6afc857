#pragma once
// The regions of a hover-tip window, copied in and out by value.
#include "ui/TipRegion.h"

class CTipRegionList : public CArray<CTipRegion, const CTipRegion&> {};
