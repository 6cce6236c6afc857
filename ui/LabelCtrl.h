#pragma once
// The static text of every skinned window: coloured or gradient titles, fonts, blinking, 3D and
// rotated text, a picture at the right end, and links. Subclass a dialog's static with it; the
// setters repaint at once when the window exists and return the label, so calls chain.
//
// A link label either notifies its parent (WM_NOTIFY, code LABEL_CLICKED) or opens its target set
// with SetLinkTarget: only an http: or https: address, or for a mail link a plain mail address
// ("mailto:" is put in front when missing). Its text is never opened.
#include "frame/Frame.h"

class CLabelCtrl : public CStatic {
    DECLARE_DYNAMIC(CLabelCtrl)
public:
    enum { LABEL_CLICKED = 0x8200 };                   // NMHDR code of a notifying link's click
    enum { GRADIENT_NONE = 0, GRADIENT_DOWN = 1, GRADIENT_ACROSS = 2 };  // any value but 0 and 2 runs down
    enum { LINK_NONE = 0, LINK_OPEN = 1, LINK_MAIL = 2 };
    enum { BLINK_NONE = 0, BLINK_TEXT = 1, BLINK_BACKGROUND = 2 };
    enum { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2 };

    CLabelCtrl();
    ~CLabelCtrl() override;

    // Mode 0 fills with the colour; 2 blends from the colour to the second across the width,
    // any other value down the height.
    virtual CLabelCtrl& SetBkColor(COLORREF color, COLORREF second = 0, int gradientMode = GRADIENT_NONE);
    virtual CLabelCtrl& SetTextColor(COLORREF color);
    virtual CLabelCtrl& SetText(const CString& text);
    virtual CLabelCtrl& SetFontBold(bool bold);
    virtual CLabelCtrl& SetFontName(const CString& face, BYTE charSet = DEFAULT_CHARSET);
    virtual CLabelCtrl& SetFontUnderline(bool on);
    virtual CLabelCtrl& SetFontItalic(bool on);
    virtual CLabelCtrl& SetFontSize(int points);
    virtual CLabelCtrl& SetSunken(bool on);
    virtual CLabelCtrl& SetBorder(bool on);
    virtual CLabelCtrl& SetTransparent(bool on);
    virtual CLabelCtrl& SetBlinkText(bool on);
    virtual CLabelCtrl& SetBlinkBackground(bool on);
    virtual CLabelCtrl& SetLink(bool on, bool notify);
    virtual CLabelCtrl& SetLinkCursor(HCURSOR cursor);
    // Kind nonzero: the highlight one pixel down and right; 0: up and left.
    virtual CLabelCtrl& SetText3D(bool on, int kind = 1);
    virtual CLabelCtrl& SetRotation(int degrees, bool rotatedDrawing);
    virtual CLabelCtrl& SetHiliteColor(COLORREF color);
    virtual CLabelCtrl& SetLogFont(LOGFONTW font);
    virtual CLabelCtrl& SetMailLink(bool on, bool notify);
    virtual CLabelCtrl& SetLinkTarget(const CString& target);
    // Drawn at the right end, the transparent colour left out; the bitmap stays the caller's.
    virtual void SetBitmap(HBITMAP bitmap, COLORREF transparent = RGB(255, 255, 255));
    void SetAlignment(int alignment);

    // Draws the label as its paint does, into any DC (a memory DC, a print).
    void DrawTo(CDC* dc);

    const LOGFONTW& GetLogFontDesc() const { return m_logFont; }
    const CString& GetLinkTarget() const { return m_linkTarget; }
    // The address a click opens, or empty when the click opens nothing.
    CString GetOpenTarget() const;

protected:
    void PreSubclassWindow() override;
    // Hands an address to the system; the tests replace it so that nothing starts.
    virtual BOOL ShellOpen(LPCTSTR verb, LPCTSTR target);

    afx_msg void OnPaint();
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnSysColorChange();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    void Repaint();
    CLabelCtrl& Repainted();
    void RebuildFont();
    CLabelCtrl& FontChanged();
    void StartBlink(int mode);
    void StopBlink();
    UINT TextFormat(const CString& text, CRect& textRect, const CRect& client) const;
    void PaintGradient(CDC* dc, const CRect& rect) const;

    COLORREF m_textColor;
    COLORREF m_hiliteColor;
    HBRUSH m_defaultBrush;
    HBRUSH m_bkBrush;
    LOGFONTW m_logFont;
    CFont m_font;
    int m_blinkPhase;
    BOOL m_blinkTimer;
    int m_linkMode;
    BOOL m_transparent;
    BOOL m_text3D;
    BOOL m_notify;
    BOOL m_rotated;
    int m_blinkMode;
    HCURSOR m_linkCursor;
    int m_3DKind;
    int m_gradientMode;
    COLORREF m_secondColor;
    COLORREF m_color;
    CString m_linkTarget;
    HBITMAP m_bitmap;
    COLORREF m_bitmapTransparent;
};
