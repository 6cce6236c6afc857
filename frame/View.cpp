/*
 * Repaints a view at its initial update and deletes the object once its window is gone.
 */
#include "frame/View.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

CView::CView() = default;
CView::~CView() = default;

void CView::OnInitialUpdate() {
    if (m_hWnd) Invalidate();
}

void CView::PostNcDestroy() { delete this; }
