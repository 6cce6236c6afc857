/*
 * Draws into a bitmap and copies it to the target on destruction. A set m_bitmap tells the
 * destructor that a copy is due.
 */
#include "ui/MemDC.h"

CMemDC::CMemDC(CDC* target, const CRect& rect) : m_target(target), m_rect(rect) {
    if (!target || !target->GetSafeHdc()) return;
    auto bitmap = std::make_unique<CBitmap>();
    if (!m_rect.IsRectEmpty() && CreateCompatibleDC(target) &&
        bitmap->CreateCompatibleBitmap(target, m_rect.Width(), m_rect.Height())) {
        m_oldBitmap = ::SelectObject(m_hDC, bitmap->m_hObject);
        m_bitmap = std::move(bitmap);
        // For a rectangle at (10, 20), drawing at (10, 20) lands on bitmap pixel (0, 0).
        SetWindowOrg(m_rect.left, m_rect.top);
        return;
    }
    DeleteDC();
    Attach(target->GetSafeHdc());  // borrowed: handed back in the destructor
}

CMemDC::~CMemDC() {
    if (!m_bitmap) {
        Detach();
        return;
    }
    m_target->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
    ::SelectObject(m_hDC, m_oldBitmap);
    // A bitmap can be deleted only once it is deselected.
    m_bitmap.reset();
    DeleteDC();
}
