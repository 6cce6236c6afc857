#pragma once
// The small dialogs of the transfer window: captionless, on a skin picture, their choices drawn
// see-through on the face's colour, rounded corners, dragged by their client area.
#include "frame/Frame.h"
#include "ui/Picture.h"
#include "ui/QuarvButton.h"
#include "ui/QuarvMoveWnd.h"
#include <memory>

class CSkinDialog : public CDialog {
public:
    // eraseFirst: the background is erased the default way before the picture goes over it, and
    // the default result is the answer; otherwise the picture alone, answering 0.
    CSkinDialog(UINT templateId, CWnd* parent, COLORREF face, bool eraseFirst);
    ~CSkinDialog() override;

protected:
    // From the derived OnInitDialog: the background picture and the face's brush.
    void SetUpSkin(LPCWSTR background);
    // A picture button of the dialog: gradient, hot frame, its skin picture on white, caption beside.
    void SetUpButton(CQuarvButton& button, LPCWSTR picture);
    // The controls drawn on the face's colour.
    virtual bool IsOnFace(int id) const = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    DECLARE_MESSAGE_MAP()

private:
    COLORREF m_face;
    bool m_bEraseFirst;
    CBrush m_brush;
    std::unique_ptr<CPicture> m_pBackground;
    CQuarvMoveWnd m_move;
    std::vector<std::unique_ptr<CBitmap>> m_pictures;  // the buttons' faces, kept while they show
};
