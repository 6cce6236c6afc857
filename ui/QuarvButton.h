#pragma once
// The skinned button of every window: an owner-drawn push, toggle, check, radio, drop-down and
// split button with its own frame, face picture, caption, focus cue and default-button border, an
// optional vertical gradient and an optional see-through background. Subclass a dialog button with
// it (SubclassDlgItem), then configure it; clicks reach the parent as ordinary BN_CLICKED.
#include "frame/Frame.h"

class CQuarvButton : public CButton {
    DECLARE_DYNAMIC(CQuarvButton)
public:
    enum Type {
        TYPE_FRAMELESS = 0,   // no frame, no pressed offset, no focus rectangle
        TYPE_PUSH = 1,        // standard push frame
        TYPE_HOT = 2,         // flat until the mouse is over it
        TYPE_DROPDOWN = 3,    // with a drop-down arrow
        TYPE_HOT_DROPDOWN = 4,
        TYPE_SPLIT = 5,       // drop-down part at the right (isMultiClicked)
        TYPE_HOT_SPLIT = 6,
        TYPE_TOGGLE = 7,      // drawn pushed in while checked
        TYPE_HOT_TOGGLE = 8,
        TYPE_CHECK = 9,       // check-box glyph
        TYPE_RADIO = 10,      // radio glyph; a click always checks
        TYPE_LINK = 11        // caption blue and underlined
    };
    enum Text {
        TEXT_NONE = 0,
        TEXT_LEFT = 1,        // single line after the picture
        TEXT_CENTER = 2,      // single line centred in the room right of the picture
        TEXT_WRAP = 3,        // wrapped, after the picture
        TEXT_UNDER = 4        // wrapped and centred under the picture
    };
    enum Focus { FOCUS_NONE = 0, FOCUS_RECT = 1, FOCUS_DEFAULT = 2 };

    CQuarvButton();
    ~CQuarvButton() override;

    // A value above 11 (4 for the text style) switches the derived look off and keeps the stored value.
    void setType(Type type);
    Type getType() const { return m_type; }
    void setTextStyle(Text style);
    Text getTextStyle() const { return m_textStyle; }
    void setFocusStyle(Focus style);
    Focus getFocusStyle() const { return m_focusStyle; }
    void setTextColor(COLORREF color) { m_textColor = color; }
    COLORREF getTextColor() const { return m_textColor; }

    // The button loads the bitmap resource and frees it again.
    void setBitmapId(int id, COLORREF transparent = RGB(255, 255, 255));
    int getBitmapId() const { return m_bitmapId; }
    // The face and the disabled picture (or null) stay the caller's.
    void setBitmapHandle(HBITMAP face, HBITMAP disabled = nullptr, COLORREF transparent = RGB(255, 255, 255));
    HBITMAP getBitmapHandle() const { return m_hBitmap; }

    void setGradient(bool on) { m_gradient = on; }
    void setGradient(bool on, COLORREF start, COLORREF end);
    void setGradient(bool on, COLORREF start, COLORREF end, COLORREF hoverStart, COLORREF hoverEnd);
    bool isGradient() const { return m_gradient; }

    // Types 7 to 10 only. Checking a button of a named group unchecks the others.
    void check(bool checked);
    bool isChecked() const { return m_checked; }
    // The last press of a split button landed on its drop-down part.
    bool isMultiClicked() const { return m_multiPressed; }
    void clearMultiClick();
    // Tracks the menu under the button; the chosen command id, 0 for none or no menu.
    int displayPopupMenu(CMenu* menu);
    void enable(bool on);

    bool addToGroup(const CString& name);
    bool removeFromGroup();
    const CString& getGroupName() const { return m_groupName; }

    void setBGTransparent(bool on) { m_bgTransparent = on; }

    // The check state kept as "yes"/"no" in the settings (a missing value is written as "no").
    int GetValue(LPCWSTR subKey, LPCWSTR name);
    int GetValue(LPCWSTR name) { return GetValue(L"", name); }
    int SetValue(LPCWSTR subKey, LPCWSTR name);
    int SetValue(LPCWSTR name) { return SetValue(L"", name); }

    // Vertical or horizontal gradient: the system's GradientFill when it is there, else 255 bands.
    static void drawGradientRect(CDC* dc, CRect rect, COLORREF start, COLORREF end, bool vertical);
    // Copies the bitmap leaving out one colour (the target shows through there).
    static void TransparentBlt(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, int srcX, int srcY,
                               COLORREF transparent, HPALETTE palette = nullptr);
    // The bitmap as a greyed shape: RGB(208,208,208) where it is not white, ANDed onto the target.
    static void DisabledBlt(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, int srcX, int srcY);

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

    typedef BOOL(WINAPI* GradientFillFunc)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);
    static CMapStringToPtr m_btnGroups;  // group name -> CPtrArray of the members' window handles
    static int m_nRefs;
    static HMODULE m_hMsimg32;
    static GradientFillFunc m_dllGradientFillFunc;

protected:
    void PreSubclassWindow() override;

    // Drawing steps; x runs from the left as the picture, glyph and caption are placed.
    void drawFrame(CDC* dc, const CRect& item, UINT state);
    void drawHotButtonFrame(CDC* dc, const CRect& item, UINT state);
    int drawBitmap(CDC* dc, const CRect& item, UINT state);
    int drawRadioCheckFrame(CDC* dc, const CRect& item, UINT state, int x);
    void drawDropDown(CDC* dc, const CRect& item, UINT state);
    void drawDropDownIndicator(CDC* dc, int x, int y, int width, int rows);
    void drawMultiDropDownRegion(CDC* dc, const CRect& item);
    int drawCaption(CDC* dc, const CRect& item, UINT state, int x);
    void drawFocus(CDC* dc, const CRect& item, UINT state, int x, int limit);
    void drawDefaultBorder(CDC* dc, const CRect& item, UINT state);
    void drawTransparent(CDC* dc);
    void multiHitTest(CPoint point);
    static CPtrArray* getButtonGroup(const CString& name);
    static void reset();

    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnKeyUp(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    bool isCheckType() const { return m_type >= TYPE_TOGGLE && m_type <= TYPE_RADIO; }
    bool isGlyphType() const { return m_type == TYPE_CHECK || m_type == TYPE_RADIO; }
    bool hasPressedOffset(UINT state) const;
    void applyClick();
    void repaint();

    Type m_type;
    Text m_textStyle;
    Focus m_focusStyle;
    COLORREF m_textColor;
    BOOL m_mouseInside;
    int m_bitmapId;
    bool m_captionCentred;
    bool m_captionWrapped;
    bool m_captionUnder;
    bool m_checked;
    bool m_caption;
    bool m_dropDown;
    bool m_split;
    bool m_multiPressed;
    bool m_frameless;
    bool m_bgTransparent;
    bool m_hot;
    bool m_link;
    bool m_gradient;
    COLORREF m_transparentColor;
    bool m_defaultButton;
    CString m_groupName;
    HWND m_groupMember;  // the handle entered in the group: still known after the window is gone
    COLORREF m_gradientStart;
    COLORREF m_hoverGradientStart;
    COLORREF m_gradientEnd;
    COLORREF m_hoverGradientEnd;
    CBitmap m_background;  // the parent's pixels under a see-through button, taken once
    HBITMAP m_hBitmap;     // face picture: the caller's, or m_loadedBitmap's
    HBITMAP m_hDisabledBitmap;
    CBitmap m_loadedBitmap;  // the one setBitmapId loaded; freed by the button
};
