#pragma once
// An off-screen copy of a rectangle of a target DC: drawing goes to a bitmap, which is copied to
// the target in one go when the object goes out of scope (no flicker). Drawing uses the target's
// coordinates. When no bitmap can be made, drawing goes straight to the target instead.
#include "frame/Frame.h"
#include <memory>

class CMemDC : public CDC {
public:
    CMemDC(CDC* target, const CRect& rect);
    ~CMemDC() override;
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    // FALSE when drawing goes straight to the target.
    BOOL IsOffScreen() const { return m_bitmap != nullptr; }

private:
    std::unique_ptr<CBitmap> m_bitmap;
    HGDIOBJ m_oldBitmap = nullptr;
    CDC* m_target;
    CRect m_rect;
};
