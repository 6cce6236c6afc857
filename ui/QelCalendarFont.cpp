/*
 * Keeps a font's description and builds the GDI font only when CreateFont gets a usable DC; Set
 * drops the built font, so GetFont answers null until CreateFont runs again.
 */
#include "ui/QelCalendarFont.h"
#include "frame/DC.h"
#include "frame/Exception.h"
#include <new>

CQelCalendarFont::CQelCalendarFont(LPCTSTR face, int pointSize, BOOL bold, COLORREF color)
    : m_strFaceName(face), m_nPointSize(pointSize), m_bBold(bold), m_bItalic(FALSE), m_bUnderline(FALSE),
      m_crColor(color), m_pFont(nullptr) {}

CQelCalendarFont::~CQelCalendarFont() { DeleteFont(); }

void CQelCalendarFont::DeleteFont() {
    delete m_pFont;
    m_pFont = nullptr;
}

void CQelCalendarFont::Set(LPCTSTR face, int pointSize, BOOL bold, BOOL italic, BOOL underline, COLORREF color) {
    m_strFaceName = face;
    m_nPointSize = pointSize;
    m_bBold = bold;
    m_bItalic = italic;
    m_bUnderline = underline;
    m_crColor = color;
    DeleteFont();
}

void CQelCalendarFont::CreateFont(CDC* dc) {
    if (!dc || !dc->GetSafeHdc()) return;
    // From here on a pointer taken earlier from GetFont is dead.
    DeleteFont();
    // The face as the system matches it, then the size in pixels of this DC and the style asked for.
    CFont pointFont;
    LOGFONTW lf{};
    // CreatePointFont counts in tenths of a point, hence the factor 10.
    if (pointFont.CreatePointFont(m_nPointSize * 10, m_strFaceName, dc)) pointFont.GetLogFont(&lf);
    else lstrcpynW(lf.lfFaceName, m_strFaceName, LF_FACESIZE);
    // A negative height asks for the character height without internal leading: 9 points at 96 dpi
    // give -12.
    lf.lfHeight = -::MulDiv(m_nPointSize, dc->GetDeviceCaps(LOGPIXELSY), 72);
    lf.lfWidth = 0;
    lf.lfWeight = m_bBold ? FW_BOLD : FW_THIN;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfItalic = m_bItalic ? TRUE : FALSE;
    lf.lfUnderline = m_bUnderline ? TRUE : FALSE;
    CFont* font = new (std::nothrow) CFont;
    if (!font) AfxThrowMemoryException();
    font->CreateFontIndirect(&lf);
    m_pFont = font;
}
