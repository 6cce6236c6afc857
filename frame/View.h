#pragma once
// Views: child windows that live on the heap and go with their window. There are no documents
// or frame windows here: whoever creates a view runs its initial update (the views' own Create
// overrides do it at once).
#include "frame/Wnd.h"

class CView;

// What a view is created with. Only the view's class is given; the document, template, last
// view and frame stay null, as nothing here has them.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CObject* m_pCurrentDoc = nullptr;
    CObject* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CWnd* m_pCurrentFrame = nullptr;
};

class FRAME_API CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    ~CView() override;
    // Once after the window is made: the view shows its first state. The default repaints.
    virtual void OnInitialUpdate();

protected:
    CView();
    // Allocate views with new (or through their run-time class): the object deletes itself
    // when its window is destroyed, and a Create that fails has deleted it already.
    void PostNcDestroy() override;
};
