/*
 * Packs three colour components into a COLORREF and writes them back as hex text: 255, 128, 0
 * gives "0xff8000".
 */
#include "ui/SkinColor.h"

CSkinColor::CSkinColor(int red, int green, int blue)
    : m_color(RGB(static_cast<BYTE>(red & 0xFF), static_cast<BYTE>(green & 0xFF), static_cast<BYTE>(blue & 0xFF))) {}

CString CSkinColor::GetHexText() const {
    CString text;
    text.Format(L"0x%02x%02x%02x", GetRValue(m_color), GetGValue(m_color), GetBValue(m_color));
    return text;
}
