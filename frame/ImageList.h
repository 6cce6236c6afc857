#pragma once
// Image lists of the common controls. A CImageList owns the list it created or attached and
// destroys it; temporary wrappers (FromHandle, a control's GetImageList) only borrow it.
// The drag functions act on the one drag image of the thread, so they are class-level.
#include "frame/Object.h"
#include "frame/Point.h"

class CDC;
class CWnd;
class CBitmap;

class FRAME_API CImageList : public CObject {
    DECLARE_DYNCREATE(CImageList)
public:
    CImageList();
    ~CImageList() override;

    HIMAGELIST m_hImageList;
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const;

    static CImageList* FromHandle(HIMAGELIST h);  // a temporary wrapper, freed at idle time
    static void DeleteTempMap();
    BOOL Attach(HIMAGELIST h);
    HIMAGELIST Detach();

    // Creation replaces (and destroys) a list already held.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // A strip bitmap of the module chain cut into images cx wide; mask colour CLR_NONE for none.
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    BOOL Create(LPCTSTR bitmapName, int cx, int grow, COLORREF mask);
    // Image b drawn over image a at (dx, dy).
    BOOL Create(CImageList& a, int imageA, CImageList& b, int imageB, int dx, int dy);
    BOOL Create(CImageList* source);
    BOOL DeleteImageList();

    int GetImageCount() const { return ::ImageList_GetImageCount(m_hImageList); }
    BOOL SetImageCount(UINT count) { return ::ImageList_SetImageCount(m_hImageList, count); }
    COLORREF SetBkColor(COLORREF color) { return ::ImageList_SetBkColor(m_hImageList, color); }
    COLORREF GetBkColor() const { return ::ImageList_GetBkColor(m_hImageList); }
    BOOL GetImageInfo(int image, IMAGEINFO* info) const { return ::ImageList_GetImageInfo(m_hImageList, image, info); }
    BOOL GetIconSize(int* cx, int* cy) const { return ::ImageList_GetIconSize(m_hImageList, cx, cy); }

    // The index of the first new image, or -1.
    int Add(CBitmap* bitmap, CBitmap* mask);
    int Add(CBitmap* bitmap, COLORREF mask);
    int Add(HICON icon) { return ::ImageList_AddIcon(m_hImageList, icon); }
    BOOL Remove(int image) { return ::ImageList_Remove(m_hImageList, image); }
    BOOL Replace(int image, CBitmap* bitmap, CBitmap* mask);
    int Replace(int image, HICON icon) { return ::ImageList_ReplaceIcon(m_hImageList, image, icon); }
    BOOL Copy(int destination, int source, UINT flags = ILCF_MOVE) { return ::ImageList_Copy(m_hImageList, destination, m_hImageList, source, flags); }
    HICON ExtractIcon(int image) { return ::ImageList_ExtractIcon(nullptr, m_hImageList, image); }
    BOOL SetOverlayImage(int image, int overlay) { return ::ImageList_SetOverlayImage(m_hImageList, image, overlay); }

    BOOL Draw(CDC* dc, int image, POINT p, UINT style);
    BOOL DrawEx(CDC* dc, int image, POINT p, SIZE size, COLORREF background, COLORREF foreground, UINT style);
    BOOL DrawIndirect(IMAGELISTDRAWPARAMS* params) { return ::ImageList_DrawIndirect(params); }

    // Dragging: BeginDrag copies the image, DragEnter shows it locked over a window
    // (the whole screen for the desktop window), EndDrag frees the copy.
    BOOL BeginDrag(int image, CPoint hotSpot) { return ::ImageList_BeginDrag(m_hImageList, image, hotSpot.x, hotSpot.y); }
    BOOL SetDragCursorImage(int image, CPoint hotSpot) { return ::ImageList_SetDragCursorImage(m_hImageList, image, hotSpot.x, hotSpot.y); }
    static BOOL DragEnter(CWnd* lock, CPoint p);
    static BOOL DragLeave(CWnd* lock);
    static BOOL DragMove(CPoint p) { return ::ImageList_DragMove(p.x, p.y); }
    static BOOL DragShowNolock(BOOL show) { return ::ImageList_DragShowNolock(show); }
    static void EndDrag() { ::ImageList_EndDrag(); }
    static CImageList* GetDragImage(LPPOINT p, LPPOINT hotSpot);

private:
    BOOL Take(HIMAGELIST created);
};
