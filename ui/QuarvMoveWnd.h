#pragma once
// Drags a caption-less window by any point of its client area: Start on the button press, Move on
// each mouse move, End on the release.
#include "frame/Frame.h"

class CQuarvMoveWnd : public CObject {
public:
    CQuarvMoveWnd();
    ~CQuarvMoveWnd() override;

    // The point is in the window's client coordinates; the mouse is captured for the window.
    void Start(CWnd* wnd, CPoint point);
    // Puts the window's top-left corner at the cursor less the grab point; nothing without Start.
    void Move(CPoint point);
    void End();
    bool IsMoving() const { return m_moving; }

private:
    CPoint m_grab;
    CPoint m_last;
    bool m_moving;
    CWnd* m_wnd;
};
