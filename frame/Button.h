/*
 * Wraps a native BUTTON window whose state stays in the window: the accessors ask or tell it by
 * message, so they need a created control. Drawing takes a longer way round: the parent receives
 * WM_DRAWITEM, it comes back to the control, and the message map leads it to DrawItem. An
 * owner-drawn button overrides that method, because the base version draws nothing.
 */
#pragma once
// Button control (push, check, radio, group box, owner-drawn).
#include "frame/Wnd.h"

class FRAME_API CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    CButton() = default;
    virtual BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, highlight); }
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
    // 0x50000003 (child, visible, auto check box) gives 3: the mask drops the window styles.
    UINT GetButtonStyle() const { return GetStyle() & 0xFF; }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
    // The previous image; the caller keeps ownership of the images.
    HICON SetIcon(HICON icon) { return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon))); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON)); }
    HBITMAP SetBitmap(HBITMAP bitmap) { return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap))); }
    HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(BM_GETIMAGE, IMAGE_BITMAP)); }
    // Sets a cursor image on the button's face, not the mouse pointer; the name hides the Win32
    // SetCursor inside this class.
    HCURSOR SetCursor(HCURSOR cursor) { return reinterpret_cast<HCURSOR>(SendMessage(BM_SETIMAGE, IMAGE_CURSOR, reinterpret_cast<LPARAM>(cursor))); }
    HCURSOR GetCursor() const { return reinterpret_cast<HCURSOR>(SendMessage(BM_GETIMAGE, IMAGE_CURSOR)); }

    // Owner-drawn buttons (BS_OWNERDRAW): the parent's WM_DRAWITEM, reflected here.
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);

    DECLARE_MESSAGE_MAP()
};
