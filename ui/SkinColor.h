#pragma once
// One colour of the skin table.
#include "frame/Frame.h"

class CSkinColor : public CObject {
public:
    // Each component keeps its low 8 bits (256 gives 0, 300 gives 44).
    CSkinColor(int red, int green, int blue);

    COLORREF GetColor() const { return m_color; }
    // "0x%02x%02x%02x" of red, green and blue: the colour text of the capacity chart.
    CString GetHexText() const;

private:
    COLORREF m_color;
};
