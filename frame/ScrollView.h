#pragma once
// A view whose content may be larger than its window: scroll bars appear when the total size
// does not fit, and scrolling moves the view's child windows. Sizes are pixels (MM_TEXT, the
// only mapping the client uses).
#include "frame/View.h"
#include "frame/Size.h"
#include "frame/Point.h"

class FRAME_API CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    // Page and line steps given as sizeDefault: a page is the visible extent, a line a tenth of it.
    static const SIZE sizeDefault;

    void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = sizeDefault, const SIZE& line = sizeDefault);
    CSize GetTotalSize() const { return m_totalDev; }
    // The content point shown at the client's top-left corner.
    CPoint GetScrollPosition() const { return m_ptScroll; }
    // Scrolls as far towards the point as the total size allows.
    void ScrollToPosition(POINT position);

protected:
    CScrollView();
    // Shows the bars the total size needs for the present client size, keeps the position inside.
    void UpdateBars();

    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    DECLARE_MESSAGE_MAP()

    int m_nMapMode;
    CSize m_totalDev;
    CSize m_pageDev;
    CSize m_lineDev;

private:
    // The client extent when the bars are shown that the total size needs.
    CSize VisibleSize(bool* horizontal, bool* vertical) const;
    void ScrollBy(int bar, UINT code);
    CPoint m_ptScroll;
    bool m_bUpdating = false;  // showing a bar resizes the client and comes back through OnSize
};
