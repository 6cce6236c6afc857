#pragma once
// The description of one font of the month calendar (face, size, style, colour) and the font made
// from it for a device context.
#include "frame/GdiObject.h"
#include "frame/String.h"

class CDC;

class CQelCalendarFont {
public:
    CQelCalendarFont(LPCTSTR face, int pointSize, BOOL bold, COLORREF color);
    virtual ~CQelCalendarFont();

    // Makes the font for the DC's resolution in place of the one before; nothing happens without a DC.
    // Throws CMemoryException when the font object cannot be allocated.
    virtual void CreateFont(CDC* dc);

    // Takes a new description and drops the font made from the old one.
    void Set(LPCTSTR face, int pointSize, BOOL bold, BOOL italic, BOOL underline, COLORREF color);
    void DeleteFont();
    CFont* GetFont() const { return m_pFont; }

    CString m_strFaceName;
    int m_nPointSize;
    BOOL m_bBold;
    BOOL m_bItalic;
    BOOL m_bUnderline;
    COLORREF m_crColor;  // drawn with the font; not part of it

private:
    CFont* m_pFont;
    CQelCalendarFont(const CQelCalendarFont&) = delete;
    CQelCalendarFont& operator=(const CQelCalendarFont&) = delete;
};
