/*
 * Decides at construction between drawing into a bitmap and borrowing the target's handles, and
 * the destructor undoes whichever was chosen.
 */
#include "ui/QelMemDC.h"
#include "frame/Exception.h"

CQelMemDC::CQelMemDC(CDC* target) : m_hOldBitmap(nullptr), m_pTarget(target), m_bOffScreen(FALSE) {
    target->GetClipBox(&m_rcClip);
    if (!target->IsPrinting() && !m_rcClip.IsRectEmpty() && CreateCompatibleDC(target)) {
        if (!m_bitmap.CreateCompatibleBitmap(target, m_rcClip.Width(), m_rcClip.Height())) AfxThrowMemoryException();
        m_hOldBitmap = ::SelectObject(m_hDC, m_bitmap.m_hObject);
        // With a clip box starting at (40,30), drawing at (40,30) lands on the bitmap's pixel
        // (0,0).
        SetWindowOrg(m_rcClip.left, m_rcClip.top);
        m_bOffScreen = TRUE;
        return;
    }
    m_hDC = target->m_hDC;
    m_hAttribDC = target->m_hAttribDC;
    m_bPrinting = target->m_bPrinting;
}

CQelMemDC::~CQelMemDC() {
    if (!m_bOffScreen) {
        Detach();  // the target's DC is not ours to delete
        return;
    }
    // Must happen while the bitmap is still selected; the target must therefore outlive this
    // object.
    m_pTarget->BitBlt(m_rcClip.left, m_rcClip.top, m_rcClip.Width(), m_rcClip.Height(), this, m_rcClip.left,
                      m_rcClip.top, SRCCOPY);
    ::SelectObject(m_hDC, m_hOldBitmap);
}
