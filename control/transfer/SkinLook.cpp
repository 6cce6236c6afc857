/*
 * Finds skin pictures, rounds a window's outline and turns mouse messages into a drag. The region
 * is united from simple shapes, while dragging keeps its state in the caller's CQuarvMoveWnd
 * between messages.
 */
#include "control/transfer/SkinLook.h"
#include "common/PathUtil.h"
#include "common/QuarvSettings.h"
#include "ui/Picture.h"
#include "ui/QuarvMoveWnd.h"
#include <windowsx.h>

CString GetSkinFile(LPCWSTR name) {
    return MakePath(PATH_LOCAL, GetProgramFolder(), CQuarvSettings::ReadSkin(), name);
}

std::unique_ptr<CBitmap> LoadSkinBitmap(LPCWSTR name) { return CPicture::GetBitmap(GetSkinFile(name)); }

void SetRoundWindowRegion(CWnd* wnd) {
    if (!wnd || !wnd->GetSafeHwnd()) return;
    CRect client;
    wnd->GetClientRect(&client);
    const int w = client.Width(), h = client.Height(), r = 10, d = 2 * r;
    // For a 100 by 60 client area the bands are (10,0)-(90,20), (0,10)-(10,50), (10,10)-(90,50),
    // (90,10)-(100,50) and (10,50)-(90,60); the circles fill the corners.
    const RECT parts[] = {
        {r, 0, w - r, d}, {0, r, r, h - r}, {r, r, w - r, h - r}, {w - r, r, w, h - r}, {r, h - r, w - r, h},
    };
    const RECT circles[] = {{0, 0, d, d}, {w - d, 0, w, d}, {0, h - d, d, h}, {w - d, h - d, w, h}};
    CRgn shape;
    // CombineRgn needs an existing destination region, so the union starts from an empty one.
    shape.CreateRectRgn(0, 0, 0, 0);
    CRgn piece;
    for (const RECT& rect : parts) {
        piece.CreateRectRgnIndirect(&rect);
        shape.CombineRgn(&shape, &piece, RGN_OR);
    }
    for (const RECT& rect : circles) {
        piece.CreateEllipticRgnIndirect(&rect);
        shape.CombineRgn(&shape, &piece, RGN_OR);
    }
    // From here the system owns the region.
    if (wnd->SetWindowRgn(static_cast<HRGN>(shape.GetSafeHandle()), TRUE)) shape.Detach();
}

void DragByClientArea(CQuarvMoveWnd& move, CWnd* wnd, UINT message, LPARAM lParam) {
    // Signed extraction keeps coordinates left of or above the client area negative.
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    if (message == WM_LBUTTONDOWN) move.Start(wnd, point);
    else if (message == WM_MOUSEMOVE) move.Move(point);
    else if (message == WM_LBUTTONUP) move.End();
}
