/*
 * Wraps the image messages of a static control and gives owner drawing a virtual hook. Each image
 * call names its kind in the message (icon, bitmap, cursor or enhanced metafile), so a setter and
 * its getter must agree on that kind. For owner drawing, the parent's WM_DRAWITEM comes back to
 * this class through its message map and ends in DrawItem.
 */
#pragma once
// Static control: text, icon, bitmap or owner-drawn (SS_OWNERDRAW).
#include "frame/Wnd.h"

class FRAME_API CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic() = default;
    virtual BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);

    // The previous image; the caller keeps ownership of the images.
    HICON SetIcon(HICON icon) { return reinterpret_cast<HICON>(SendMessage(STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon))); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETIMAGE, IMAGE_ICON)); }
    HBITMAP SetBitmap(HBITMAP bitmap) { return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap))); }
    HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
    HCURSOR SetCursor(HCURSOR cursor) { return reinterpret_cast<HCURSOR>(SendMessage(STM_SETIMAGE, IMAGE_CURSOR, reinterpret_cast<LPARAM>(cursor))); }
    HCURSOR GetCursor() const { return reinterpret_cast<HCURSOR>(SendMessage(STM_GETIMAGE, IMAGE_CURSOR)); }
    HENHMETAFILE SetEnhMetaFile(HENHMETAFILE metaFile) { return reinterpret_cast<HENHMETAFILE>(SendMessage(STM_SETIMAGE, IMAGE_ENHMETAFILE, reinterpret_cast<LPARAM>(metaFile))); }

    // The base version paints nothing, so a control with SS_OWNERDRAW needs a derived class that
    // overrides this.
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);

    DECLARE_MESSAGE_MAP()
};
