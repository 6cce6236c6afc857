#pragma once
// Fixtures of the drag-and-drop tests: windows in the place of the item controls, file item
// records made in one line, and a person's mouse held by one test at a time, since every test
// program of the run shares the pointer.
#include "tests/control/ControlFixtures.h"
#include "control/explorer/FileItemData.h"
#include "control/explorer/ExplorerIds.h"
#include <string>
#include <vector>

namespace qvctl {

// A record of the given kind, rights, path and name (and share path).
FILEITEMDATA Record(DWORD flags, DWORD rights, const wchar_t* path, const wchar_t* name = L"", const wchar_t* sp = L"");

// A window in the place of an item control (a remote control before it exists, or any of the four
// in the drop tests): a bordered child with the control's id that answers MM_HITTEST from its
// fields, notes each question, shows a drop highlight as the controls do, and hands its mouse
// and keys to the drag-and-drop manager. A press starts a drag of its record when draggable.
class CItemStandIn : public CWnd {
public:
    CItemStandIn(CWnd* parent, int id, const CRect& rect);
    ~CItemStandIn() override;

    DWORD flags = 0;            // answer 1
    FILEITEMDATA record;        // answer 2 (null when !hasRecord)
    bool hasRecord = true;
    FILEITEMDATA folder;        // answer 3 (null when !hasFolder)
    bool hasFolder = true;
    LRESULT item = 0;           // answer 4
    bool draggable = false;     // a press starts a drag of record
    bool highlighted = false;   // the drop highlight, as a folder under the cursor has it
    std::vector<LPARAM> questions;

    int Asked(LPARAM question) const;

protected:
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnCaptureChanged(CWnd* wnd);
    DECLARE_MESSAGE_MAP()
};

// A top-level window of the desktop shell's class ("Progman"), as Wine has none.
class CDesktopStandIn {
public:
    explicit CDesktopStandIn(const CRect& rect);
    ~CDesktopStandIn();
    HWND Window() const { return m_window; }
private:
    HWND m_window = nullptr;
};

// Held by a test while it moves the pointer: one test program at a time.
class PointerLock {
public:
    PointerLock();
    ~PointerLock();
private:
    HANDLE m_mutex = nullptr;
};

// The screen point of a window's client point.
POINT ScreenPoint(HWND window, int x, int y);
// A person's mouse: the pointer to a screen point (in steps from where it was), the left button.
// Posted to the window the system would give each step to, or real input (SendInput) when the
// run sets QV_REAL_INPUT=1: other test programs of a parallel run take the mouse for their menus.
void MouseMoveTo(POINT screen, int steps = 4);
void MouseDown();
void MouseUp();
// A key pressed and released through the input queue, to the focus window of the window in
// front: the window is brought to the front and the control given the focus first.
void PressKey(WORD key);
void PressKeyOn(HWND control, WORD key);
// Keeps a top-level window above the windows of the other test programs on the screen, or, for a
// test that uses no pointer, below them, out of the way of their clicks.
void KeepInFront(HWND window);
void KeepBehind(HWND window);

}
