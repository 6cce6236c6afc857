#pragma once
// HTML view. The embedded browser cannot run here, so the view shows the address it was sent to
// and hands it to the system's web browser on a click or Enter. Only http and https addresses are
// handed over: an address read from a setting must never start a program or open a file.
//
// As views do, the object deletes itself when its window is destroyed (PostNcDestroy): allocate
// it with new or through its run-time class, let the parent window's destruction free it, and do not
// touch it after a failed Create (the object is already gone then).
#include "frame/Wnd.h"

class FRAME_API CHtmlView : public CWnd {
    DECLARE_DYNCREATE(CHtmlView)
public:
    CHtmlView() = default;

    // A null class name uses the view's own window class.
    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                CCreateContext* context = nullptr) override;

    // The flags, target frame, headers and post data have no meaning without a page in the window.
    void Navigate(LPCTSTR url, DWORD flags = 0, LPCTSTR targetFrame = nullptr, LPCTSTR headers = nullptr,
                  LPVOID postData = nullptr, DWORD postLength = 0);
    void Navigate2(LPCTSTR url, DWORD flags = 0, LPCTSTR targetFrame = nullptr, LPCTSTR headers = nullptr,
                   LPVOID postData = nullptr, DWORD postLength = 0);
    CString GetLocationURL() const { return m_url; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;
    // Hands a web address to the system's default handler; the tests replace it so that nothing starts.
    virtual BOOL ShellOpen(LPCTSTR url);

    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg LRESULT OnDlgCode(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void OpenLocation();

    CString m_url;
    bool m_pressed = false;  // a click opens only when the button went down in the view
};
