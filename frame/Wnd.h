/*
 * Wraps a window handle in an object whose virtual functions and message map receive the window's
 * messages. A window gets its object by creation, by Attach or by subclassing, and a derived class
 * changes behaviour through handlers that can fall back to Default. The small inline wrappers pass
 * m_hWnd straight to Windows, so they need an object whose window exists. Functions that look up
 * another window go through FromHandle and may give a temporary wrapper, which idle processing
 * frees; use it at once and do not store it.
 */
#pragma once
// CWnd: one object per window, found through the handle map.
#include "frame/CmdTarget.h"
#include "frame/MessageEntries.h"
#include "frame/String.h"
#include "frame/Rect.h"
#include "frame/ModuleState.h"

class CDC;
class CFont;
class CMenu;
class CScrollBar;
struct CCreateContext;

// CWnd::m_nFlags
#define WF_TEMPORARY 0x0001
#define WF_CONTINUEMODAL 0x0002
#define WF_MODALLOOP 0x0004

class FRAME_API CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    // Destroys the window too when the handle map names this object for it. The messages of that
    // destruction no longer reach the object.
    ~CWnd() override;

    HWND m_hWnd;
    // Safe on a null object, as callers of the client rely on (pParent->GetSafeHwnd()).
    operator HWND() const { return GetSafeHwnd(); }
    HWND GetSafeHwnd() const;

    // The handle map.
    static CWnd* FromHandle(HWND hWnd);           // permanent object, else a temporary wrapper
    static CWnd* FromHandlePermanent(HWND hWnd);  // null for windows without an object
    // CWinApp::OnIdle calls this on its first pass, so a wrapper may be gone once control is back
    // in the message loop.
    static void DeleteTempMap();                  // frees this thread's temporary wrappers
    static int GetPermanentCount();               // objects in the map (for diagnostics)
    BOOL Attach(HWND hWnd);
    HWND Detach();

    // Creation and subclassing.
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, CCreateContext* context = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    // Not virtual: a derived class that overrides the other CreateEx hides this overload unless it
    // adds a using declaration.
    BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param = nullptr);
    // For a class that deletes itself, such as CView, the pointer is dead once the window is gone.
    virtual BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PreSubclassWindow();
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // Message handling.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The return value says whether the message was handled; the reply goes through result, since
    // 0 is a valid reply too.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Runs when the window is gone. An override may delete the object, as CView does, so nothing
    // may touch the object afterwards.
    virtual void PostNcDestroy();
    // Takes no arguments: it works on the message now being handled, so it has meaning only inside
    // a handler.
    LRESULT Default();
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Hands the message being handled to the permanent object of a child; FALSE when it has none or did not handle it.
    static BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);
    // Offers a message to PreTranslateMessage of its window and the window's parents, up to the top-level window.
    static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::SendMessageW(m_hWnd, message, wParam, lParam); }
    // Returns before the message is handled, so lParam must not point at the sender's local data.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::PostMessageW(m_hWnd, message, wParam, lParam); }
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);

    // Relatives.
    CWnd* GetParent() const;
    // Returns the former parent. Windows leaves WS_CHILD and WS_POPUP as they are, so the caller
    // changes the style when a window turns from child to top-level or back.
    CWnd* SetParent(CWnd* parent);
    CWnd* GetOwner() const;
    void SetOwner(CWnd* owner);
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT cmd) const;
    CWnd* GetNextWindow(UINT flag = GW_HWNDNEXT) const;
    CWnd* GetDlgItem(int id) const;
    void GetDlgItem(int id, HWND* out) const;
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    int SetDlgCtrlID(int id);
    BOOL IsChild(const CWnd* wnd) const;
    static CWnd* GetDesktopWindow();
    static CWnd* GetForegroundWindow();
    static CWnd* GetActiveWindow();
    static CWnd* GetFocus();
    static CWnd* GetCapture();
    static CWnd* FindWindow(LPCTSTR className, LPCTSTR windowName);
    static CWnd* WindowFromPoint(POINT point);
    // The point is in client coordinates here, but in screen coordinates for WindowFromPoint. A
    // point inside the window and on no child gives this window itself; a point outside finds
    // nothing.
    CWnd* ChildWindowFromPoint(POINT point) const;

    // Style.
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    static BOOL ModifyStyle(HWND hWnd, DWORD remove, DWORD add, UINT flags);
    static BOOL ModifyStyleEx(HWND hWnd, DWORD remove, DWORD add, UINT flags);

    // Text.
    void SetWindowText(LPCTSTR text) { ::SetWindowTextW(m_hWnd, text); }
    // max counts the terminating null, so 16 gives at most 15 characters; longer text is cut.
    int GetWindowText(LPTSTR buffer, int max) const { return ::GetWindowTextW(m_hWnd, buffer, max); }
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    void SetDlgItemText(int id, LPCTSTR text) { ::SetDlgItemTextW(m_hWnd, id, text); }
    int GetDlgItemText(int id, CString& text) const;
    int GetDlgItemText(int id, LPTSTR buffer, int max) const { return static_cast<int>(::GetDlgItemTextW(m_hWnd, id, buffer, max)); }
    // isSigned decides how value is shown: 0xFFFFFFFF appears as -1 when TRUE and as 4294967295
    // when FALSE.
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE) { ::SetDlgItemInt(m_hWnd, id, value, isSigned); }
    // 0 comes back for a field holding 0 and for one that is no number; translated tells them
    // apart.
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const { return ::GetDlgItemInt(m_hWnd, id, translated, isSigned); }
    void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
    void CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }
    int GetCheckedRadioButton(int first, int last) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::SendDlgItemMessageW(m_hWnd, id, message, wParam, lParam); }
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    // Returns the icon that was set before. The window does not take ownership: the icon must live
    // while it is in use, and freeing it stays with the caller.
    HICON SetIcon(HICON icon, BOOL big) { return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big, reinterpret_cast<LPARAM>(icon))); }
    HICON GetIcon(BOOL big) const { return reinterpret_cast<HICON>(SendMessage(WM_GETICON, big, 0)); }

    // Geometry.
    void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
    // left and top come back as 0, so right and bottom are the width and height.
    void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
    void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(LPRECT r) const;
    void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(LPRECT r) const;
    void MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const { ::MapWindowPoints(m_hWnd, to->GetSafeHwnd(), points, count); }
    // The count of 2 hands both corners over together, which lets Windows keep left below right
    // when one of the windows is mirrored. A null target means the screen.
    void MapWindowPoints(CWnd* to, LPRECT rect) const { ::MapWindowPoints(m_hWnd, to->GetSafeHwnd(), reinterpret_cast<LPPOINT>(rect), 2); }
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, width, height, repaint); }
    // Turns edges into a size: 10, 20, 110, 70 becomes position 10, 20, width 100 and height 50.
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE) { MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint); }
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void CenterWindow(CWnd* alternateOwner = nullptr);
    // Windows checks length, so it is filled in before the call.
    BOOL GetWindowPlacement(WINDOWPLACEMENT* wp) const { wp->length = sizeof(WINDOWPLACEMENT); return ::GetWindowPlacement(m_hWnd, wp); }
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* wp) { return ::SetWindowPlacement(m_hWnd, wp); }
    // After success the region belongs to Windows; the caller must neither use nor delete it.
    int SetWindowRgn(HRGN rgn, BOOL redraw) { return ::SetWindowRgn(m_hWnd, rgn, redraw); }

    // State.
    BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    // The result is not success but the state before: nonzero when the window was disabled.
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    BOOL IsWindow() const { return ::IsWindow(GetSafeHwnd()); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    // Only marks the area; WM_PAINT follows when the queue has nothing else, or at once through
    // UpdateWindow.
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
    void InvalidateRgn(HRGN rgn, BOOL erase = TRUE) { ::InvalidateRgn(m_hWnd, rgn, erase); }
    void ValidateRect(LPCRECT rect) { ::ValidateRect(m_hWnd, rect); }
    BOOL RedrawWindow(LPCRECT rect = nullptr, HRGN rgn = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) { return ::RedrawWindow(m_hWnd, rect, rgn, flags); }
    // Turning redraw on again does not repaint, so follow it with Invalidate after a bulk change.
    void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, redraw, 0); }
    CWnd* SetFocus();
    CWnd* SetCapture();
    CWnd* SetActiveWindow();
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
    BOOL FlashWindow(BOOL invert) { return ::FlashWindow(m_hWnd, invert); }
    void DragAcceptFiles(BOOL accept = TRUE) { ::DragAcceptFiles(m_hWnd, accept); }

    // With no proc the timer arrives as WM_TIMER. Setting an id that is already running replaces
    // that timer.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, elapse, proc); }
    // A WM_TIMER already in the queue is not removed, so OnTimer may still run after this.
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

    // Painting.
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* dc);

    // Menus.
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* menu);
    CMenu* GetSystemMenu(BOOL revert) const;
    void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }

    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

    BOOL OpenClipboard() { return ::OpenClipboard(m_hWnd); }

    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    UINT m_nFlags;

protected:
    WNDPROC m_pfnSuper;  // the procedure of the window before it was subclassed

    // Default handlers: each does the default processing of its message.
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg void OnNcPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    // Comes only to windows whose class has CS_DBLCLKS.
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    // WM_MOUSELEAVE comes only after TrackMouseEvent asked for it, and once for each request.
    afx_msg void OnMouseLeave();
    // WM_MOUSEWHEEL carries screen coordinates, unlike the button messages; a standard notch is a
    // delta of 120, positive when the wheel turns away from the user.
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKeyUp(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
    afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
    afx_msg int OnCompareItem(int id, LPCOMPAREITEMSTRUCT cis);
    afx_msg void OnDeleteItem(int id, LPDELETEITEMSTRUCT dis);
    // The message carries 16 bits of position, and only for the thumb codes; GetScrollInfo gives
    // the full value.
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
    afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
    afx_msg void OnNcLButtonUp(UINT hitTest, CPoint point);
    afx_msg void OnNcMouseMove(UINT hitTest, CPoint point);
    afx_msg void OnNcRButtonDown(UINT hitTest, CPoint point);
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnSysColorChange();
    afx_msg void OnSettingChange(UINT flags, LPCWSTR section);
    afx_msg void OnFontChange();
    afx_msg void OnTimeChange();
    afx_msg void OnPaletteChanged(CWnd* focus);
    afx_msg void OnDevModeChange(LPWSTR device);
    afx_msg void OnDropFiles(HDROP drop);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnWindowPosChanging(WINDOWPOS* pos);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg void OnEnable(BOOL enable);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnCaptureChanged(CWnd* wnd);

    DECLARE_MESSAGE_MAP()

private:
    explicit CWnd(HWND special);
    friend LRESULT CALLBACK FrameWndProc(HWND, UINT, WPARAM, LPARAM);
    friend struct FrameCreateHook;
    void AttachAtCreate(HWND hWnd);
    void FinishNcDestroy();
    BOOL CallEntry(const AFX_MSGMAP_ENTRY* entry, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A copy would hold the same handle, while the map names one object for it.
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
};

class FRAME_API CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    // pos must lie in the scroll range, so set the range first; returns the former position.
    int SetScrollPos(int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE) { ::SetScrollRange(m_hWnd, SB_CTL, minPos, maxPos, redraw); }
};

namespace frame {
// The whole text of a window.
FRAME_API CString WindowText(HWND window);
// Registers (once) a window class of the module with the given look; returns its name.
FRAME_API LPCTSTR RegisterWndClass(HINSTANCE module, UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon);
}
// The same for the module whose code asks (see AfxGetInstanceHandle).
inline LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                   HICON icon = nullptr) {
    // Windows finds a class by name and module, so the same instance must be used to create the
    // window.
    return frame::RegisterWndClass(AfxGetInstanceHandle(), classStyle, cursor, background, icon);
}
// Registers a class unless one of that name exists.
FRAME_API BOOL AfxRegisterClass(WNDCLASSW* wc);
FRAME_API LRESULT CALLBACK FrameWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
