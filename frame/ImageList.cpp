/*
 * Wraps an image list handle of the common controls in an object that frees it. The Create
 * overloads build a new handle and pass it to Take, which swaps it in only when creation
 * succeeded. DeleteImageList empties the member through Detach before destroying, so a second call
 * or the destructor finds nothing left to free.
 */
#include "frame/ImageList.h"
#include "frame/DC.h"
#include "frame/ModuleState.h"
#include "frame/ThreadState.h"

IMPLEMENT_DYNCREATE(CImageList, CObject)

CImageList::CImageList() : m_hImageList(nullptr) {}
CImageList::~CImageList() { DeleteImageList(); }

HIMAGELIST CImageList::GetSafeHandle() const {
    return frame::IsNullThis(this) ? nullptr : m_hImageList;
}

CImageList* CImageList::FromHandle(HIMAGELIST h) {
    return frame::FromHandleTemp<CImageList>(h);
}

void CImageList::DeleteTempMap() { frame::DeleteTempObjects(); }

BOOL CImageList::Attach(HIMAGELIST h) {
    // Overwriting a held list would leak it, so that is refused. On FALSE the caller still owns h.
    if (!h || m_hImageList) return FALSE;
    m_hImageList = h;
    return TRUE;
}

HIMAGELIST CImageList::Detach() {
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::DeleteImageList() {
    if (!m_hImageList) return FALSE;
    return ::ImageList_Destroy(Detach());
}

BOOL CImageList::Take(HIMAGELIST created) {
    if (!created) return FALSE;
    // The old list goes only after the new one exists. A failed creation therefore leaves the
    // object as it was, and Create can even duplicate or merge from this same object.
    DeleteImageList();
    m_hImageList = created;
    return TRUE;
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
    return Take(::ImageList_Create(cx, cy, flags, initial, grow));
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask) {
    return Create(MAKEINTRESOURCEW(bitmapId), cx, grow, mask);
}

BOOL CImageList::Create(LPCTSTR bitmapName, int cx, int grow, COLORREF mask) {
    HINSTANCE module = AfxFindResourceHandle(bitmapName, RT_BITMAP);
    // LR_CREATEDIBSECTION loads the bitmap without mapping its colours to those of the display.
    return Take(::ImageList_LoadImageW(module, bitmapName, cx, grow, mask, IMAGE_BITMAP, LR_CREATEDIBSECTION));
}

BOOL CImageList::Create(CImageList& a, int imageA, CImageList& b, int imageB, int dx, int dy) {
    return Take(::ImageList_Merge(a.m_hImageList, imageA, b.m_hImageList, imageB, dx, dy));
}

BOOL CImageList::Create(CImageList* source) {
    return source ? Take(::ImageList_Duplicate(source->m_hImageList)) : FALSE;
}

namespace {
HBITMAP Handle(CBitmap* bitmap) { return bitmap ? static_cast<HBITMAP>(bitmap->GetSafeHandle()) : nullptr; }
}

// The bitmap is required and the mask optional: a null mask goes on as a null handle, while a null
// bitmap gives -1.
int CImageList::Add(CBitmap* bitmap, CBitmap* mask) {
    HBITMAP h = Handle(bitmap);
    return h ? ::ImageList_Add(m_hImageList, h, Handle(mask)) : -1;
}

int CImageList::Add(CBitmap* bitmap, COLORREF mask) {
    HBITMAP h = Handle(bitmap);
    return h ? ::ImageList_AddMasked(m_hImageList, h, mask) : -1;
}

BOOL CImageList::Replace(int image, CBitmap* bitmap, CBitmap* mask) {
    HBITMAP h = Handle(bitmap);
    return h ? ::ImageList_Replace(m_hImageList, image, h, Handle(mask)) : FALSE;
}

BOOL CImageList::Draw(CDC* dc, int image, POINT p, UINT style) {
    return dc && ::ImageList_Draw(m_hImageList, image, dc->m_hDC, p.x, p.y, style);
}

BOOL CImageList::DrawEx(CDC* dc, int image, POINT p, SIZE size, COLORREF background, COLORREF foreground, UINT style) {
    return dc && ::ImageList_DrawEx(m_hImageList, image, dc->m_hDC, p.x, p.y, size.cx, size.cy, background, foreground, style);
}

BOOL CImageList::DragEnter(CWnd* lock, CPoint p) { return ::ImageList_DragEnter(lock->GetSafeHwnd(), p.x, p.y); }

BOOL CImageList::DragLeave(CWnd* lock) { return ::ImageList_DragLeave(lock->GetSafeHwnd()); }

// p receives the current drag position and hotSpot the offset of the drag image from it.
CImageList* CImageList::GetDragImage(LPPOINT p, LPPOINT hotSpot) {
    return FromHandle(::ImageList_GetDragImage(p, hotSpot));
}
