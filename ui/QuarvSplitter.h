#pragma once
// Lays a row or a column of sibling windows out inside a rectangle of their common parent and lets
// the user drag the bars between them. The panes stay children of the parent and lie above the
// splitter in the z-order; the splitter shows through only in the gaps, which are the bars. Panes
// are fixed in pixels or share the rest of the room by weight; a pane may be a splitter itself.
#include "frame/Frame.h"
#include <memory>
#include <vector>

class CQuarvSplitter : public CWnd {
    DECLARE_DYNCREATE(CQuarvSplitter)
public:
    // Style: the orientation in the low four bits plus border flags.
    enum {
        STACKED = 1,        // panes top to bottom, horizontal bars (any value but 2)
        SIDE_BY_SIDE = 2,   // panes left to right, vertical bars
        NO_BORDER = 0x100,  // accepted, no effect
        THIN_BORDER = 0x200,
        ETCHED_BORDER = 0x400,
    };
    // Pane kinds: fixed in pixels, or weighted (any other kind).
    enum { FIXED = 64, WEIGHTED = 16, WEIGHTED_ALT = 32 };

    // The parent is the window the splitter fits itself into (its creation parent when null).
    explicit CQuarvSplitter(CWnd* parent = nullptr, int style = STACKED, int count = 1, int barWidth = 0,
                            const CRect& margins = CRect(0, 0, 0, 0));
    ~CQuarvSplitter() override;

    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                CCreateContext* context = nullptr) override;

    // Puts a window in an empty pane and shows it; weighted sizes add to the total weight.
    // FALSE for an index outside the panes or a pane that has a window already.
    BOOL AddPane(int index, CWnd* wnd, BYTE size, int kind);
    // Moves a new window onto a pane's place and makes it the pane's window (for a nested
    // splitter: over its whole client area, as its first pane). The old window is left as it is.
    // Needs every pane filled; FALSE otherwise or for an index outside the panes.
    BOOL ReplacePane(int index, CWnd* wnd);
    // A pane's size: the height when stacked, the width side by side. No layout, the total weight
    // unchanged; negative sizes count as 0. Ignored for an index outside the panes.
    void SetPaneSize(int index, int width, int height);
    // Moves the splitter to the parent's client area less the margins, then restores the z-order
    // (panes above, splitters below them).
    void FitToParent();
    // Lays the panes out in the splitter's client area (the arguments are not used).
    void RecalcLayout(int unused1 = 0, int unused2 = 0);

    // Rarely needed setters: they take effect at the next layout.
    void SetMargins(const CRect& margins) { m_margins = margins; }
    void SetMargins(int left, int top, int right, int bottom) { m_margins.SetRect(left, top, right, bottom); }
    void SetBarWidth(int width) { m_barWidth = width < 0 ? 0 : width; }
    // A pane's size and kind; the total weight follows. FALSE for an index outside the panes.
    BOOL SetPane(int index, int size, int kind);
    // RecalcLayout once every pane has a window.
    void Relayout();
    // The banded gradient between two colours (a background for owners that paint the bars).
    void PaintGradient(CDC* dc, const CRect& rect, COLORREF from, COLORREF to);

    int GetPaneCount() const { return static_cast<int>(m_panes.size()); }
    CWnd* GetPane(int index) const { return IsPane(index) ? m_panes[Index(index)].wnd : nullptr; }
    int GetPaneSize(int index) const { return IsPane(index) ? m_panes[Index(index)].size : 0; }
    int GetTotalWeight() const { return m_totalWeight; }
    // Bar i lies after pane i, in the parent's client coordinates; FALSE for no such bar.
    BOOL GetBarRect(int index, CRect& rect) const;
    // The bar under a point of the parent's client area (0 to count - 2), or -1.
    int HitTestBar(CPoint point) const;
    // TRUE once every pane has a window.
    BOOL IsReady();
    BOOL IsDragging() const { return m_dragBar >= 0; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* wnd);
    afx_msg void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
    afx_msg void OnNcPaint();
    afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
    afx_msg void OnNcLButtonUp(UINT hitTest, CPoint point);
    afx_msg LRESULT OnReservedMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    struct Pane {
        CWnd* wnd = nullptr;  // not owned
        int size = 0;
        int kind = WEIGHTED;
    };

    static size_t Index(int index) { return static_cast<size_t>(index); }
    bool IsPane(int index) const { return index >= 0 && index < GetPaneCount(); }
    bool SideBySide() const { return m_orientation == SIDE_BY_SIDE; }
    int Along(CPoint p) const { return SideBySide() ? p.x : p.y; }
    // A point of the splitter's client area with its coordinate across the bars set to 0, on the screen.
    CPoint DragPoint(CPoint client) const;
    CRect PaneRect(const Pane& pane) const;  // its window in the parent's client coordinates
    void ApplyZOrder();
    void BeginBarDrag(int bar, CPoint client);
    void EndBarDrag();
    void MoveBar(int bar, int distance);
    void MeasurePanes();

    int m_borderWidth = 0;
    std::unique_ptr<CImageList> m_dragImage;
    int m_ready = 0;
    CWnd* m_parent;
    CPoint m_dragAnchor;
    int m_dragBar = -1;
    int m_totalWeight = 0;
    std::vector<Pane> m_panes;
    int m_barWidth;
    CRect m_margins;
    int m_orientation;
    int m_flags;
    std::vector<CRect> m_bars;
};
