#pragma once
// The bar over the remote folder tree: a caption and the Back, Next and Up buttons (Search and
// Folder made hidden), on a vertical gradient of the skin. It keeps the history of the folders
// opened in the tree (node handles, 1000 slots); its buttons only send commands to the parent,
// the explorer view, which selects the node in the tree.
#include "frame/Frame.h"
#include "ui/LabelCtrl.h"
#include "ui/Picture.h"
#include "ui/QuarvButton.h"
#include <memory>

#define IDC_REMOTEPANE_BACK 9991
#define IDC_REMOTEPANE_NEXT 9992
#define IDC_REMOTEPANE_UP 9993
#define IDC_REMOTEPANE_SEARCH 9994
#define IDC_REMOTEPANE_FOLDER 9995

// The bars over the remote tree and list: a plain child window on the skin's vertical gradient.
class CPaneBar : public CWnd {
protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnFontChange();
    DECLARE_MESSAGE_MAP()
};

class CRemotePane : public CPaneBar {
public:
    enum { HISTORY_SIZE = 1000, HISTORY_KEPT = 100 };

    CRemotePane();
    ~CRemotePane() override;

    void SetTitle(const CString& text);

    // Records a newly opened folder after the current entry; the entries Next could return to go.
    void AddHistory(HTREEITEM node);
    // The entry before the current one (the position moves back), or null.
    HTREEITEM HistoryBack();
    // The entry after the current one (the position moves on), or null.
    HTREEITEM HistoryNext();
    void EnableButtons();
    // Empties the history (position -1).
    void ClearHistory();
    // The current entry, or null.
    HTREEITEM GetHistoryEntry() const;
    // Takes every entry of a node out of the history (the node is being deleted); the entries
    // around it close up and the position stays on the entry it was on, or the one before.
    void PurgeNode(HTREEITEM node);

    int GetHistoryPosition() const { return m_nPosition; }
    HTREEITEM GetHistorySlot(int index) const { return index >= 0 && index < HISTORY_SIZE ? m_history[index] : nullptr; }
    CQuarvButton* GetButton(int id) const;
    CLabelCtrl* GetLabel() const { return m_pLabel.get(); }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    LRESULT OnQuarvCommand(WPARAM, LPARAM);
    afx_msg void OnBack();
    afx_msg void OnNext();
    afx_msg void OnUp();
    afx_msg void OnSearch();
    afx_msg void OnFolder();
    DECLARE_MESSAGE_MAP()

private:
    enum { BUTTON_COUNT = 5 };
    LRESULT SendToParent(WPARAM code, LPARAM argument);

    std::unique_ptr<CQuarvButton> m_pButtons[BUTTON_COUNT];
    std::unique_ptr<CPicture> m_pPictures[BUTTON_COUNT];
    std::unique_ptr<CLabelCtrl> m_pLabel;
    HTREEITEM m_history[HISTORY_SIZE];
    int m_nPosition;
};

// The folder of the skin's pictures ("system.ProgramFolder" joined with "program.Skin") and one
// picture of it; the pane bars load theirs from there.
CString GetPanePicturePath(LPCWSTR file);
// Fills the rectangle with the pane bars' gradient (skin colours 2241 to 2242, top to bottom).
void DrawPaneGradient(CDC* dc, const CRect& rect);
// The description of a window's font (the system's message font when it has none).
LOGFONTW GetWindowLogFont(CWnd* wnd);
// A button of the pane bars: visible, its caption drawn in the style, its picture with white as
// the see-through colour, a hot frame and a see-through background. Null when it cannot be made.
std::unique_ptr<CQuarvButton> CreatePaneButton(CWnd* parent, int id, const CString& caption, CQuarvButton::Text style,
                                               const CPicture* picture, const CRect& rect);
// The caption of the pane bars: "Folder" until it is set, see-through, left-aligned, in the font.
std::unique_ptr<CLabelCtrl> CreatePaneLabel(CWnd* parent, const LOGFONTW& font);
