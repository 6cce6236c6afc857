/*
 * Handles the button's configuration, check state, groups, stored value and input. Mouse and
 * space-bar releases change the check state through applyClick before the default processing
 * notifies the parent, so the parent's handler reads the new state. Groups live in a static map
 * from name to window handles, which check walks to uncheck the other members. The first button
 * constructed loads the gradient library; the last one destroyed frees it together with the map.
 */
#include "ui/QuarvButton.h"
#include "common/QuarvSettings.h"

IMPLEMENT_DYNAMIC(CQuarvButton, CButton)

CMapStringToPtr CQuarvButton::m_btnGroups(10);
// Number of live buttons. When it returns to 0 the shared data is released, and the next button
// constructed loads the library again.
int CQuarvButton::m_nRefs = 0;
HMODULE CQuarvButton::m_hMsimg32 = nullptr;
// Stays null when the library or the function cannot be loaded, so test it before calling.
CQuarvButton::GradientFillFunc CQuarvButton::m_dllGradientFillFunc = nullptr;

BEGIN_MESSAGE_MAP(CQuarvButton, CButton)
    ON_WM_DRAWITEM_REFLECT()
    ON_WM_ERASEBKGND()
    ON_WM_KILLFOCUS()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_KEYUP()
    ON_WM_MOUSEMOVE()
    ON_WM_SETCURSOR()
    ON_WM_SETFOCUS()
    ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CQuarvButton::CQuarvButton()
    : m_type(TYPE_PUSH), m_textStyle(TEXT_CENTER), m_focusStyle(FOCUS_NONE), m_textColor(::GetSysColor(COLOR_BTNTEXT)),
      m_mouseInside(FALSE), m_bitmapId(0), m_captionCentred(false), m_captionWrapped(false), m_captionUnder(false),
      m_checked(false), m_caption(false), m_dropDown(false), m_split(false), m_multiPressed(false),
      m_frameless(false), m_bgTransparent(false), m_hot(false), m_link(false), m_gradient(false),
      m_transparentColor(RGB(255, 255, 255)), m_defaultButton(false), m_groupMember(nullptr), m_gradientStart(RGB(244, 250, 255)),
      m_hoverGradientStart(RGB(244, 250, 255)), m_gradientEnd(RGB(213, 232, 255)),
      m_hoverGradientEnd(RGB(240, 245, 250)), m_hBitmap(nullptr), m_hDisabledBitmap(nullptr) {
    if (m_nRefs == 0) {
        m_hMsimg32 = ::LoadLibraryW(L"msimg32.dll");
        m_dllGradientFillFunc =
            m_hMsimg32 ? reinterpret_cast<GradientFillFunc>(reinterpret_cast<void*>(::GetProcAddress(m_hMsimg32, "GradientFill")))
                       : nullptr;
    }
    ++m_nRefs;
    // The flags of the default type and text style.
    setType(TYPE_PUSH);
    setTextStyle(TEXT_CENTER);
}

CQuarvButton::~CQuarvButton() {
    // Leaving the group looks it up in the shared map, so it must come before reset deletes the
    // arrays.
    removeFromGroup();
    if (--m_nRefs == 0) {
        reset();
        if (m_hMsimg32) ::FreeLibrary(m_hMsimg32);
        m_hMsimg32 = nullptr;
        m_dllGradientFillFunc = nullptr;
    }
}

// Does nothing without a window, which lets the constructor and the setters run before the button
// is subclassed.
void CQuarvButton::repaint() {
    if (::IsWindow(GetSafeHwnd())) Invalidate();
}

void CQuarvButton::PreSubclassWindow() {
    // A dialog's default push button (or any other kind of button) carries type bits; owner
    // drawing replaces them.
    if (GetStyle() & 0xF) m_defaultButton = true;
    // BS_PUSHBUTTON is 0, so a plain push button does not set m_defaultButton. The test above must
    // come first, because this call writes BS_OWNERDRAW into the same four bits.
    ModifyStyle(0xF, BS_OWNERDRAW, SWP_FRAMECHANGED);
    CButton::PreSubclassWindow();
}

// ---- configuration ----

void CQuarvButton::setType(Type type) {
    m_dropDown = m_split = m_frameless = m_hot = m_link = false;
    // The cast turns negative values into large ones, so they are rejected too. The flags are
    // already cleared here: a TYPE_SPLIT button given 12 loses m_split, but getType still returns
    // TYPE_SPLIT.
    if (static_cast<unsigned>(type) > TYPE_LINK) return;
    m_type = type;
    switch (type) {
    case TYPE_FRAMELESS: m_frameless = true; break;
    case TYPE_HOT: case TYPE_HOT_TOGGLE: m_hot = true; break;
    case TYPE_DROPDOWN: m_dropDown = true; break;
    case TYPE_HOT_DROPDOWN: m_dropDown = m_hot = true; break;
    case TYPE_SPLIT: m_split = true; break;
    case TYPE_HOT_SPLIT: m_split = m_hot = true; break;
    case TYPE_LINK: m_link = true; break;
    default: break;
    }
    // Only the two toggle types keep the check state. Switching to TYPE_CHECK or TYPE_RADIO clears
    // it as well, so set the type before calling check or GetValue.
    if (type != TYPE_TOGGLE && type != TYPE_HOT_TOGGLE) m_checked = false;
    repaint();
}

void CQuarvButton::setTextStyle(Text style) {
    m_captionCentred = m_captionWrapped = m_captionUnder = m_caption = false;
    if (static_cast<unsigned>(style) > TEXT_UNDER) return;
    m_textStyle = style;
    // TEXT_LEFT sets this flag alone; the centred, wrapped and under styles each add one of their
    // own.
    m_caption = style != TEXT_NONE;
    m_captionCentred = style == TEXT_CENTER;
    m_captionWrapped = style == TEXT_WRAP;
    m_captionUnder = style == TEXT_UNDER;
    repaint();
}

void CQuarvButton::setFocusStyle(Focus style) {
    m_focusStyle = style;
    repaint();
}

void CQuarvButton::setBitmapId(int id, COLORREF transparent) {
    m_bitmapId = id;
    // The old bitmap must be released before the CBitmap can take another. With id 0 or a failed
    // load the handle stays null, and so does m_hBitmap.
    m_loadedBitmap.DeleteObject();
    if (id) m_loadedBitmap.LoadBitmap(static_cast<UINT>(id));
    m_hBitmap = static_cast<HBITMAP>(m_loadedBitmap.m_hObject);
    m_transparentColor = transparent;
    repaint();
}

void CQuarvButton::setBitmapHandle(HBITMAP face, HBITMAP disabled, COLORREF transparent) {
    // Frees only a bitmap that setBitmapId loaded. The handles passed in are never deleted here,
    // so they must stay valid for as long as the button uses them.
    m_loadedBitmap.DeleteObject();
    m_hBitmap = face;
    m_hDisabledBitmap = disabled;
    m_bitmapId = 0;
    m_transparentColor = transparent;
    repaint();
}

void CQuarvButton::setGradient(bool on, COLORREF start, COLORREF end) { setGradient(on, start, end, start, end); }

// Nothing is repainted here; the new colours show at the next paint.
void CQuarvButton::setGradient(bool on, COLORREF start, COLORREF end, COLORREF hoverStart, COLORREF hoverEnd) {
    m_gradient = on;
    m_gradientStart = start;
    m_gradientEnd = end;
    m_hoverGradientStart = hoverStart;
    m_hoverGradientEnd = hoverEnd;
}

void CQuarvButton::check(bool checked) {
    if (!isCheckType()) return;
    m_checked = checked;
    repaint();
    // Unchecking ends here, so the check(false) calls made below on other members do not walk the
    // group again.
    if (!checked || m_groupName.IsEmpty()) return;
    CPtrArray* group = getButtonGroup(m_groupName);
    if (!group) return;
    for (INT_PTR i = 0; i < group->GetSize(); ++i) {
        HWND member = static_cast<HWND>(group->GetAt(i));
        if (!member || member == m_hWnd || !::IsWindow(member)) continue;
        // A handle the system gave to another window since is not one of ours.
        auto* other = dynamic_cast<CQuarvButton*>(CWnd::FromHandlePermanent(member));
        // The group name is compared as well, because a reused handle may now belong to a button
        // of another group.
        if (other && other != this && other->m_groupName == m_groupName && other->m_checked) other->check(false);
    }
}

void CQuarvButton::clearMultiClick() {
    if (!m_split) return;
    m_multiPressed = false;
    repaint();
}

int CQuarvButton::displayPopupMenu(CMenu* menu) {
    repaint();
    if (!menu || !menu->GetSafeHmenu()) return 0;
    CRect rect;
    GetWindowRect(&rect);
    // With TPM_RETURNCMD the chosen id comes back as the result and no WM_COMMAND is sent, so the
    // caller has to act on it.
    return menu->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, rect.left, rect.bottom, GetParent());
}

void CQuarvButton::enable(bool on) {
    EnableWindow(on);
    repaint();
}

// ---- groups ----

CPtrArray* CQuarvButton::getButtonGroup(const CString& name) {
    void* group = nullptr;
    return m_btnGroups.Lookup(name, group) ? static_cast<CPtrArray*>(group) : nullptr;
}

// The map holds plain pointers and does not free the arrays, so each is deleted before the map is
// emptied. The window handles inside are not owned.
void CQuarvButton::reset() {
    for (POSITION pos = m_btnGroups.GetStartPosition(); pos;) {
        CString name;
        void* group = nullptr;
        m_btnGroups.GetNextAssoc(pos, name, group);
        delete static_cast<CPtrArray*>(group);
    }
    m_btnGroups.RemoveAll();
}

bool CQuarvButton::addToGroup(const CString& name) {
    if (name.IsEmpty()) return false;
    CPtrArray* group = getButtonGroup(name);
    if (!group) {
        group = new CPtrArray;
        m_btnGroups.SetAt(name, group);
    }
    // Joining the same group again first removes the old entry, so the handle is not listed twice.
    // The array found above stays valid because removeFromGroup never deletes it, even when it
    // becomes empty.
    removeFromGroup();
    m_groupName = name;
    // Records the handle of this moment. Without a window that is null, which check skips, so
    // subclass the button before adding it.
    m_groupMember = m_hWnd;
    group->Add(m_hWnd);
    return true;
}

bool CQuarvButton::removeFromGroup() {
    if (m_groupName.IsEmpty()) return false;
    CPtrArray* group = getButtonGroup(m_groupName);
    if (!group) return false;
    for (INT_PTR i = 0; i < group->GetSize(); ++i) {
        // Compares the recorded handle, since m_hWnd may already be null when the destructor gets
        // here.
        if (group->GetAt(i) == m_groupMember) {
            group->RemoveAt(i);
            m_groupName.Empty();
            m_groupMember = nullptr;
            return true;
        }
    }
    return false;
}

// ---- the check state in the settings ----

int CQuarvButton::GetValue(LPCWSTR subKey, LPCWSTR name) {
    CQuarvSettings settings;
    CString value;
    if (!settings.GetRegistry(subKey, name, value)) {
        settings.SetRegistry(subKey, name, L"no");
        value = L"no";
    }
    // The comparison is case-sensitive, so "YES" counts as unchecked. Going through check means
    // that a "yes" also unchecks the rest of the group, and that types without a check state
    // ignore the value.
    check(value == L"yes");
    return 1;
}

int CQuarvButton::SetValue(LPCWSTR subKey, LPCWSTR name) {
    CQuarvSettings settings;
    return settings.SetRegistry(subKey, name, m_checked ? L"yes" : L"no");
}

// ---- messages ----

BOOL CQuarvButton::OnEraseBkgnd(CDC* dc) {
    if (m_bgTransparent) {
        drawTransparent(dc);
        return FALSE;
    }
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    return static_cast<BOOL>(Default());
}

void CQuarvButton::OnSetFocus(CWnd*) {
    repaint();
    Default();
}

void CQuarvButton::OnKillFocus(CWnd*) {
    repaint();
    Default();
}

void CQuarvButton::OnMouseMove(UINT, CPoint) {
    // TrackMouseEvent reports a single leave and then stops, so it is requested once per entry. If
    // the request fails, m_mouseInside stays FALSE and the next move tries again.
    if (m_hot && !m_mouseInside) {
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        tme.dwHoverTime = HOVER_DEFAULT;
        m_mouseInside = ::TrackMouseEvent(&tme);
        repaint();
    }
    Default();
}

void CQuarvButton::OnMouseLeave() {
    // Lets the next mouse move request leave tracking again.
    m_mouseInside = FALSE;
    m_multiPressed = false;
    repaint();
}

void CQuarvButton::multiHitTest(CPoint point) {
    m_multiPressed = false;
    if (!m_split) return;
    CRect window;
    GetWindowRect(&window);
    CPoint screen = point;
    ClientToScreen(&screen);
    // The drop-down part is the rightmost 18 pixels: with a right edge of 300 it covers 282 to
    // 299, as PtInRect leaves out the right edge.
    window.left = window.right - 18;
    if (window.PtInRect(screen)) m_multiPressed = true;
}

void CQuarvButton::OnLButtonDown(UINT, CPoint point) {
    // Recorded at the press and kept through the release, so the parent can ask isMultiClicked
    // while it handles the click.
    multiHitTest(point);
    Default();
}

// The button control takes a quick second press for a double click and would not press; users
// mean two clicks.
void CQuarvButton::OnLButtonDblClk(UINT flags, CPoint point) {
    multiHitTest(point);
    // Sends a button-down message in place of the current one; Default() would pass on the double
    // click itself.
    DefWindowProc(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
}

void CQuarvButton::applyClick() {
    if (!isCheckType()) return;
    // A radio button or group member can only be checked by a click: clicking the checked one
    // leaves it checked, and clicking another moves the check there. An ungrouped toggle or check
    // box flips.
    if (m_type == TYPE_RADIO || !m_groupName.IsEmpty()) check(true);
    else check(!m_checked);
}

void CQuarvButton::OnLButtonUp(UINT, CPoint point) {
    CRect client;
    GetClientRect(&client);
    // Only a release that the control turns into a click changes the state (a press it has
    // dropped, through a lost focus, does not).
    if (client.PtInRect(point) && (GetState() & BST_PUSHED)) applyClick();
    // The parent's click notification comes out of the default processing and sees the new state.
    Default();
    // Cleared only after Default, because the parent's click handler runs inside it and may still
    // need the flag.
    m_multiPressed = false;
    repaint();
}

// The space bar clicks a pressed button inside the control, without a mouse release.
void CQuarvButton::OnKeyUp(UINT ch, UINT, UINT) {
    // The pushed state has to be read before Default, which releases the button.
    if (ch == VK_SPACE && (GetState() & BST_PUSHED)) applyClick();
    Default();
}

BOOL CQuarvButton::OnSetCursor(CWnd*, UINT, UINT) {
    HCURSOR cursor = GetCursor();
    // A cursor set on the button itself wins; the hand is the fallback.
    if (!cursor) cursor = ::LoadCursorW(nullptr, IDC_HAND);
    ::SetCursor(cursor);
    // Default is not called, since it would put the window class's cursor back.
    return FALSE;
}
