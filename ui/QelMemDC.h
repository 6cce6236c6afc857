#pragma once
// Off-screen drawing over a paint DC: drawing goes to a bitmap as large as the target's clip box, in
// the target's own coordinates, and is copied to the target in one piece when the object goes.
// A printer DC (or an empty clip box) is drawn into directly.
#include "frame/DC.h"

class CQelMemDC : public CDC {
public:
    // Throws CMemoryException when the bitmap cannot be made.
    explicit CQelMemDC(CDC* target);
    ~CQelMemDC() override;

    CQelMemDC* operator->() { return this; }
    BOOL IsOffScreen() const { return m_bOffScreen; }

private:
    CBitmap m_bitmap;
    HGDIOBJ m_hOldBitmap;
    CDC* m_pTarget;
    CRect m_rcClip;
    BOOL m_bOffScreen;
};
