#pragma once
// A small tool-tip window: the parent registers rectangles with texts and reports the mouse
// position; after a delay the text of the rectangle under the point shows in a yellow box beside it.
#include "ui/TipRegionList.h"

class CTipWnd : public CWnd {
    DECLARE_DYNAMIC(CTipWnd)
public:
    enum { TIMER_SHOW = 10001 };

    CTipWnd();
    ~CTipWnd() override;

    // A hidden child of the parent.
    BOOL Create(CWnd* parent);
    void AddRegion(const CTipRegion& region) { m_regions.Add(region); }
    void SetDelay(WORD milliseconds) { m_delay = milliseconds; }
    WORD GetDelay() const { return m_delay; }
    // The point in the parent's client coordinates.
    void TrackPoint(int x, int y);
    void HideTip();

    int GetCurrentRegion() const { return m_current; }
    bool IsShown() const { return m_shown != 0; }

protected:
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CTipRegionList m_regions;
    WORD m_delay;
    short m_current;
    CPoint m_last;
    BOOL m_shown;
};
