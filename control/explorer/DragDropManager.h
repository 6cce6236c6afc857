#pragma once
// The one mouse drag of the explorer view: between its four item controls (remote tree 209,
// remote list 210, local tree 211, local list 212) and from the server controls onto the desktop
// (213). It draws the drag image over the screen with mouse capture, shows the arrow or the "no"
// cursor while the mouse moves, and at the button's release decides from the two items' records
// whether the drop is a server move or copy, a download or an upload, or is refused with a
// message. It transfers nothing itself: it sends the explorer view one command (lParam
// DROP_COMMAND_ARGUMENT) and the view runs the focused control's builder with the drop's target.
//
// The manager keeps copies of both records, never the controls' own: a list refilled meanwhile
// cannot leave it pointing at a freed row. The records of a drop live while the view acts on its
// command (GetDropSource tells a builder that it runs for a drop) and are cleared right after it,
// after a refused drop, on a cancel and on Reset; SetTarget and SetSource fill them for the
// view's buttons, and the view clears the target with ClearTarget after the builder ran.
//
// Only the four controls are asked anything (MM_HITTEST); any other window under the mouse is a
// refused place. User-interface thread only.
#include "control/explorer/FileItemData.h"
#include "control/explorer/ExplorerIds.h"
#include "frame/Frame.h"
#include <memory>

class CDragDropManager {
public:
    // What a drop comes to: a command for the explorer view (0 for none) or a message number.
    struct Drop {
        WPARAM command = 0;  // MM_MOVE, MM_COPY, MM_DOWNLOAD or MM_UPLOAD
        int message = 0;     // 9941, 9945, 9947, 9948 or 9949
    };
    // One side of a drag: a control (or the desktop) and an item of it.
    struct Block {
        int control = 0;       // 209-212, 213 for the desktop; 0 when empty
        DWORD flags = 0;
        DWORD_PTR item = 0;    // row index or tree node
        FILEITEMDATA record;   // a copy
        BOOL hasRecord = FALSE;
        HWND window = nullptr;
    };

    CDragDropManager();
    virtual ~CDragDropManager();

    // The process's manager.
    static CDragDropManager Global;

    // Finds the four controls in the explorer view (GetViewDisk) and the desktop shell window
    // ("Progman"), loads the cursors and forgets any drag and both records.
    void Reset();

    // A control's begin-drag notification: the dragged item's record (copied), the row or node,
    // and the drag point in the control's client coordinates. 1 when the drag started: a file or
    // folder (local or server), not a share entry or a drive, that may be read.
    int BeginDrag(int control, const FILEITEMDATA* record, DWORD_PTR item, int x, int y);
    // The source control's mouse moves and its left button's release, in its client coordinates;
    // nothing when no drag runs.
    void OnMouseMove(int x, int y);
    void OnButtonUp(int x, int y);
    // The source control's key: Esc ends a running drag without a drop. TRUE when it was taken.
    BOOL OnKeyDown(UINT key);
    // The source control's WM_CAPTURECHANGED: a drag that loses the mouse ends without a drop.
    void OnCaptureChanged(HWND newCapture);
    // Ends a running drag without a drop and forgets both records.
    void Cancel();
    // The four calls above in one: a source control passes every message through it (from its
    // WindowProc, before its own handling), which then goes on as usual.
    void Watch(UINT message, WPARAM wParam, LPARAM lParam);

    // The view's buttons when no drop target is remembered: the control's current folder
    // (MM_HITTEST 3) and item (MM_HITTEST 4) become the target, or the source.
    void SetTarget(int control);
    void SetSource(int control);
    void ClearTarget();

    BOOL IsDragging() const { return m_dragging; }
    // The control the drop being acted on comes from; 0 outside a drop's command.
    int GetDropSource() const { return m_dropSource; }
    // The remembered records (copies), or null.
    FILEITEMDATA* GetTargetRecord() { return m_target.hasRecord ? &m_target.record : nullptr; }
    FILEITEMDATA* GetSourceRecord() { return m_source.hasRecord ? &m_source.record : nullptr; }
    const Block& GetTarget() const { return m_target; }
    const Block& GetSource() const { return m_source; }
    // The message number of the last drop's rule (0 for none).
    int GetMessageNumber() const { return m_message; }
    // The control of that id in the explorer view (after Reset), or null.
    HWND GetControl(int control) const;
    HWND GetDesktopWindow() const { return m_desktop; }

    // The cursor rule: may S be dropped on T of that control (213 the desktop, 0 any other)?
    static BOOL CanDrop(int target, DWORD sourceFlags, DWORD targetFlags);
    // The drop rule of the source control, with the check that nothing is moved or copied into
    // itself or one of its sub-folders.
    static Drop DecideDrop(int source, const FILEITEMDATA& sourceRecord, DWORD sourceFlags, int target,
                           const FILEITEMDATA& targetRecord, DWORD targetFlags);

private:
    CDragDropManager(const CDragDropManager&) = delete;
    CDragDropManager& operator=(const CDragDropManager&) = delete;

    // Which of the four controls a window is (0 for none).
    int ControlOf(HWND window) const;
    LRESULT Ask(HWND control, LPARAM question) const;
    void FillFromControl(Block& block, int control);
    // Ends the drag image and the capture; the records stay.
    void EndDragImage();
    void Unhighlight();
    void ClearBlocks();

    HWND m_controls[4] = {};  // 209, 210, 211, 212
    HWND m_view = nullptr;
    HWND m_desktop = nullptr;
    HCURSOR m_arrow = nullptr;
    HCURSOR m_no = nullptr;
    Block m_source;
    Block m_target;
    int m_message = 0;
    int m_dropSource = 0;
    BOOL m_dragging = FALSE;
    HWND m_hovered = nullptr;  // the control last asked while the mouse moved
    std::unique_ptr<CImageList> m_image;
};
