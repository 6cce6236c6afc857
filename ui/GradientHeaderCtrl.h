#pragma once
// The column header of the report lists: each column a light grey vertical gradient with a 3D
// edge and its caption centred, drawn off screen first. A list subclasses its header with it.
#include "frame/Frame.h"

class CGradientHeaderCtrl : public CHeaderCtrl {
public:
    // The gradient's end and the edge's highlight, the edge's shadow, the background and the
    // gradient's start.
    explicit CGradientHeaderCtrl(COLORREF end = RGB(248, 248, 248), COLORREF shadow = RGB(184, 184, 184),
                                 COLORREF start = RGB(232, 232, 232));
    ~CGradientHeaderCtrl() override;

    // Called for every column while the header paints, with the paint DC (not the off-screen one).
    void DrawItem(LPDRAWITEMSTRUCT dis) override;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    void PaintColumn(CDC& paint, CDC& dc, int index, const CRect& rect);

    COLORREF m_end;
    COLORREF m_shadow;
    COLORREF m_start;
};
