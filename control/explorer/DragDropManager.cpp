/*
 * Runs one mouse drag between four tree and list controls and the desktop, and turns its release
 * into a single command to the view, a message box or nothing. BeginDrag copies the dragged record
 * and takes the capture; Watch then feeds in the source control's messages, so OnMouseMove picks
 * the cursor with CanDrop, and OnButtonUp collects the target and lets DecideDrop choose. The
 * blocks m_source and m_target are the shared state and must stay filled until the view has
 * handled the command. EndDragImage needs the source window to release the capture, so it runs
 * before the blocks are cleared.
 */
#include "control/explorer/DragDropManager.h"
#include "control/main/WindowRegistry.h"
#include "common/CommandCodes.h"
#include "common/QuarvText.h"
#include <commctrl.h>
#include <windowsx.h>

CDragDropManager CDragDropManager::Global;

namespace {

// Masks of the drop rules.
const DWORD kShareEntry = FIF_NUM_ZERO | FIF_NUM_SET | FIF_RESERVED | FIF_NO_NUM;  // 0xF0000
// This mask and kShareClosed split kShareEntry without overlap: 0xA0000 | 0x50000 = 0xF0000. An
// entry with just one of these bits is therefore either writable or closed.
const DWORD kShareWritable = FIF_NUM_SET | FIF_NO_NUM;                            // 0xA0000
const DWORD kShareClosed = FIF_NUM_ZERO | FIF_RESERVED;                            // 0x50000
const DWORD kLocalItem = FIF_LOCAL_FILE | FIF_LOCAL_FOLDER | FIF_LOCAL_OTHER;      // 0x7000
const DWORD kNotDraggable = FIF_LOCAL_OTHER | kShareClosed;                         // 0x54000
const DWORD kListFolder = FIF_CURRENT_FOLDER | FIF_SERVER_FOLDER;                  // 0x80000200
const DWORD kLocalFolderOrList = FIF_CURRENT_FOLDER | FIF_LOCAL_FOLDER;            // 0x80002000

// True when at least one of the bits is set, not all of them: Has(0x2000, 0x7000) is true.
bool Has(DWORD flags, DWORD bits) { return (flags & bits) != 0; }
bool IsLocal(int control) { return control == IDC_LOCAL_TREE || control == IDC_LOCAL_FILE; }
bool IsRemote(int control) { return control == IDC_REMOTE_TREE || control == IDC_REMOTE_FILE; }

// Carries the wanted id into FindById and the window out; found stays null when no window matches.
struct ControlSearch {
    int id;
    HWND found;
};

BOOL CALLBACK FindById(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<ControlSearch*>(context);
    if (::GetDlgCtrlID(window) != search->id) return TRUE;
    search->found = window;
    return FALSE;
}

// A control of the view: a direct child first, else the first descendant with that id (the
// view may keep a control inside a splitter pane).
HWND FindControl(HWND view, int id) {
    // Needed because EnumChildWindows with a null parent walks the top-level windows, where an
    // unrelated window could carry the same id.
    if (!view) return nullptr;
    if (HWND child = ::GetDlgItem(view, id)) return child;
    ControlSearch search{id, nullptr};
    ::EnumChildWindows(view, FindById, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A server item's own path, with '/' between its parts: a tree node's and a list's current
// folder's Path name the folder itself, a list row's Path the folder that holds it.
CString ItemPath(int control, const FILEITEMDATA& record) {
    CString joined(record.Path);
    if (control != IDC_REMOTE_TREE && !Has(record.Flags, FIF_CURRENT_FOLDER) && record.Name[0]) {
        joined += L'/';
        joined += record.Name;
    }
    CString path;
    for (int i = 0; i < joined.GetLength(); ++i) {
        const wchar_t c = joined[i] == L'\\' ? L'/' : joined[i];
        if (c == L'/' && !path.IsEmpty() && path[path.GetLength() - 1] == L'/') continue;
        path += c;
    }
    // The length test keeps a lone "/" whole, so the root does not become the empty path that
    // IsInsideSource treats as unknown.
    if (path.GetLength() > 1 && path[path.GetLength() - 1] == L'/') path = path.Left(path.GetLength() - 1);
    return path;
}

// True when the target lies in the source's own area at the source itself or below it. Areas are
// told apart by their bits and share path; a server that ignores case may be behind the paths,
// so they are compared without it (a refused drop is the safe mistake).
bool IsInsideSource(int source, const FILEITEMDATA& sourceRecord, int target, const FILEITEMDATA& targetRecord) {
    if ((sourceRecord.Flags & FIF_AREA_MASK) != (targetRecord.Flags & FIF_AREA_MASK)) return false;
    if (_wcsicmp(sourceRecord.SP, targetRecord.SP) != 0) return false;
    const CString from = ItemPath(source, sourceRecord), into = ItemPath(target, targetRecord);
    if (from.IsEmpty() || into.IsEmpty()) return false;
    if (into.CompareNoCase(from) == 0) return true;
    // The closing slash keeps siblings apart: from /docs the prefix is /docs/, which matches
    // /docs/x but not /docs2/x. The root already ends in a slash; a second one would match
    // nothing, since ItemPath removes doubles.
    const CString prefix = from == L"/" ? from : from + L"/";
    return into.GetLength() > prefix.GetLength() && into.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}

// Command and Message each fill one field, so a rule yields a command or a message number, not
// both. A default Drop has neither, and OnButtonUp then ends the drag silently.
CDragDropManager::Drop Command(WPARAM command) {
    CDragDropManager::Drop drop;
    drop.command = command;
    return drop;
}

CDragDropManager::Drop Message(int number) {
    CDragDropManager::Drop drop;
    drop.message = number;
    return drop;
}

// A server item dropped on a server folder: a share entry that takes writes gets a copy (any
// other share entry refuses it), a folder a move, unless the item is in that folder already.
CDragDropManager::Drop ServerToServer(DWORD targetFlags, DWORD folderBits, bool sameFolder, const FILEITEMDATA& targetRecord) {
    if (Has(targetFlags, kShareEntry))
        return Has(targetFlags, kShareWritable) && Has(targetRecord.Rights, FIR_WRITE) ? Command(MM_COPY) : Message(9945);
    // Share entries were settled above, so this concerns ordinary items; a target that is no
    // folder ends the drop without a message.
    if (!Has(targetFlags, folderBits)) return {};
    return sameFolder ? Message(9949) : Command(MM_MOVE);
}

}

CDragDropManager::CDragDropManager() = default;

CDragDropManager::~CDragDropManager() {
    // Nothing of a window is touched at unload: a drag cannot outlive the view.
    m_image.reset();
}

void CDragDropManager::Reset() {
    // Must come before ClearBlocks: EndDragImage releases the capture only through
    // m_source.window, which ClearBlocks wipes.
    if (m_dragging) EndDragImage();
    CWnd* view = GetViewDisk();
    m_view = view ? view->GetSafeHwnd() : nullptr;
    // Relies on the four control ids being consecutive from IDC_REMOTE_TREE: index 0 is 209 and
    // index 3 is 212. GetControl and ControlOf use the same arithmetic.
    for (int i = 0; i < 4; ++i) m_controls[i] = FindControl(m_view, IDC_REMOTE_TREE + i);
    m_arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    m_no = ::LoadCursorW(nullptr, IDC_NO);
    m_image.reset();
    m_hovered = nullptr;
    m_message = 0;
    m_dropSource = 0;
    ClearBlocks();
    // Null when no such window exists; the move and release handlers test for that and then treat
    // the desktop as a refused place.
    m_desktop = ::FindWindowW(L"Progman", nullptr);
}

HWND CDragDropManager::GetControl(int control) const {
    if (control < IDC_REMOTE_TREE || control > IDC_LOCAL_FILE) return nullptr;
    HWND known = m_controls[control - IDC_REMOTE_TREE];
    // A remembered handle may belong to a window destroyed since Reset, so it is checked, and the
    // view is searched again if it is gone.
    if (known && ::IsWindow(known)) return known;
    CWnd* view = GetViewDisk();
    return FindControl(view ? view->GetSafeHwnd() : nullptr, control);
}

int CDragDropManager::ControlOf(HWND window) const {
    // Entries of m_controls are null for controls that were not found, so a null window would
    // otherwise match one of them.
    if (!window) return 0;
    for (int i = 0; i < 4; ++i)
        if (m_controls[i] == window) return IDC_REMOTE_TREE + i;
    return 0;
}

LRESULT CDragDropManager::Ask(HWND control, LPARAM question) const {
    // A missing or destroyed control answers 0, which callers read as no record, no flags or item
    // 0.
    return control && ::IsWindow(control) ? ::SendMessageW(control, WM_QUARV_COMMAND, MM_HITTEST, question) : 0;
}

void CDragDropManager::ClearBlocks() {
    m_source = Block();
    m_target = Block();
}

void CDragDropManager::ClearTarget() { m_target = Block(); }

void CDragDropManager::FillFromControl(Block& block, int control) {
    block = Block();
    HWND window = GetControl(control);
    if (!window) return;
    block.control = control;
    block.window = window;
    // The returned pointer belongs to the control, so the record is copied at once, before
    // anything else is asked. Without an answer hasRecord stays FALSE and GetTargetRecord or
    // GetSourceRecord gives null.
    if (auto* record = reinterpret_cast<const FILEITEMDATA*>(Ask(window, HITTEST_FOLDER))) {
        block.record = *record;
        block.hasRecord = TRUE;
        block.flags = record->Flags;
    }
    block.item = static_cast<DWORD_PTR>(Ask(window, HITTEST_ITEM));
}

void CDragDropManager::SetTarget(int control) { FillFromControl(m_target, control); }
void CDragDropManager::SetSource(int control) { FillFromControl(m_source, control); }

int CDragDropManager::BeginDrag(int control, const FILEITEMDATA* record, DWORD_PTR item, int x, int y) {
    // Comes first because it clears both blocks and finds the controls afresh; a refused item
    // therefore leaves no record of an earlier drag behind.
    Reset();
    HWND source = GetControl(control);
    if (!record || !source) return 0;
    const DWORD flags = record->Flags;
    // A writable share entry is not stopped by kNotDraggable, which is why DecideDrop has separate
    // rules for a share source.
    if (!Has(flags, FIF_ANY_ITEM) || Has(flags, kNotDraggable) || !Has(record->Rights, FIR_READ)) return 0;
    m_source.control = control;
    m_source.flags = flags;
    m_source.item = item;
    m_source.record = *record;
    m_source.hasRecord = TRUE;
    m_source.window = source;

    HIMAGELIST image = nullptr;
    if (control == IDC_LOCAL_FILE || control == IDC_REMOTE_FILE) {
        POINT origin{-10, -10};
        // The list view takes the row in wParam and a point to fill in lParam, while the tree view
        // below takes its node in lParam.
        image = reinterpret_cast<HIMAGELIST>(::SendMessageW(source, LVM_CREATEDRAGIMAGE, item, reinterpret_cast<LPARAM>(&origin)));
    } else {
        image = reinterpret_cast<HIMAGELIST>(::SendMessageW(source, TVM_CREATEDRAGIMAGE, 0, static_cast<LPARAM>(item)));
    }
    // A control that cannot draw its item is still dragged, only without a picture.
    if (image) {
        m_image = std::make_unique<CImageList>();
        // Attach hands the image list over to m_image, whose reset later destroys it.
        m_image->Attach(image);
        // Drag image positions are relative to the window that was entered; with the desktop
        // window they are screen coordinates, hence the conversion here and in OnMouseMove.
        POINT screen{x, y};
        ::ClientToScreen(source, &screen);
        ::ImageList_BeginDrag(image, 0, -10, -14);
        ::ImageList_DragEnter(::GetDesktopWindow(), screen.x, screen.y);
    }
    ::SetCapture(source);
    // Set after the capture: a capture change that SetCapture itself causes is no lost drag.
    m_dragging = TRUE;
    return 1;
}

void CDragDropManager::EndDragImage() {
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once. With the flag still
    // set, OnCaptureChanged would call Cancel and wipe the records OnButtonUp is about to use.
    m_dragging = FALSE;
    if (m_source.window && ::GetCapture() == m_source.window) ::ReleaseCapture();
    if (m_image) {
        ::ImageList_DragLeave(::GetDesktopWindow());
        ::ImageList_EndDrag();
        m_image.reset();
    }
    ::SetCursor(m_arrow);
}

void CDragDropManager::Unhighlight() {
    if (m_hovered) Ask(m_hovered, HITTEST_UNHIGHLIGHT);
    m_hovered = nullptr;
}

void CDragDropManager::OnMouseMove(int x, int y) {
    if (!m_dragging) return;
    POINT screen{x, y};
    ::ClientToScreen(m_source.window, &screen);
    // The picture is moved and then hidden while controls are asked and may repaint; the last line
    // of this method shows it again.
    if (m_image) {
        ::ImageList_DragMove(screen.x, screen.y);
        ::ImageList_DragShowNolock(FALSE);
    }
    HWND under = ::WindowFromPoint(screen);
    const int control = ControlOf(under);
    if (m_hovered && m_hovered != under) Unhighlight();

    BOOL allowed = FALSE;
    RECT view{};
    // Only a point inside the view's rectangle can hit a control. Elsewhere the desktop branch
    // compares root windows, because the pointer is usually over a child of the shell window.
    if (m_view && ::GetWindowRect(m_view, &view) && ::PtInRect(&view, screen)) {
        if (control) {
            m_hovered = under;
            m_target.flags = static_cast<DWORD>(Ask(under, HITTEST_FLAGS));
            allowed = CanDrop(control, m_source.flags, m_target.flags);
        }
    } else if (m_desktop && under && ::GetAncestor(under, GA_ROOT) == m_desktop) {
        allowed = CanDrop(IDC_DESKTOP_TARGET, m_source.flags, FIF_DESKTOP);
    }
    ::SetCursor(allowed ? m_arrow : m_no);
    if (m_image) ::ImageList_DragShowNolock(TRUE);
}

void CDragDropManager::OnButtonUp(int x, int y) {
    if (!m_dragging) return;
    POINT screen{x, y};
    ::ClientToScreen(m_source.window, &screen);
    // The drag ends before anything is asked or shown, so the message box or the view's command
    // runs without the capture, the picture or a set m_dragging.
    EndDragImage();

    HWND under = ::WindowFromPoint(screen);
    const int control = ControlOf(under);
    m_target = Block();
    if (control) {
        // Asked again here: the place may have changed since the last move (a scroll, a refill).
        m_target.control = control;
        m_target.window = under;
        m_target.flags = static_cast<DWORD>(Ask(under, HITTEST_FLAGS));
        if (auto* record = reinterpret_cast<const FILEITEMDATA*>(Ask(under, HITTEST_RECORD))) {
            m_target.record = *record;
            m_target.hasRecord = TRUE;
        }
        m_target.item = static_cast<DWORD_PTR>(Ask(under, HITTEST_ITEM));
        // Moves the hover to the window asked last, so that the Unhighlight below reaches it even
        // if no mouse move preceded the release there.
        if (m_hovered != under) Unhighlight();
        m_hovered = under;
    } else if (m_desktop && under && ::GetAncestor(under, GA_ROOT) == m_desktop) {
        m_target.control = IDC_DESKTOP_TARGET;
        m_target.window = m_desktop;
        m_target.flags = FIF_DESKTOP;
        m_target.record = *GetDesktopItem(1);
        m_target.hasRecord = TRUE;
    }
    Unhighlight();
    if (!m_target.control) {
        ClearBlocks();
        return;
    }

    const Drop drop = DecideDrop(m_source.control, m_source.record, m_source.flags, m_target.control, m_target.record,
                                 m_target.flags);
    m_message = drop.message;
    if (drop.message) {
        frame::ShowMessageBox(m_source.window, GetLangText(drop.message), GetLangText(9874), MB_OK);
    } else if (drop.command && m_view && ::IsWindow(m_view)) {
        // Sent, not posted: the view runs the builder with these records before they are cleared.
        m_dropSource = m_source.control;
        ::SendMessageW(m_view, WM_QUARV_COMMAND, drop.command, DROP_COMMAND_ARGUMENT);
        // Back to 0 as soon as the view returns, so GetDropSource is non-zero only while the
        // command runs.
        m_dropSource = 0;
    }
    ClearBlocks();
}

BOOL CDragDropManager::OnKeyDown(UINT key) {
    if (!m_dragging || key != VK_ESCAPE) return FALSE;
    Cancel();
    return TRUE;
}

void CDragDropManager::OnCaptureChanged(HWND newCapture) {
    // Capture returning to the source itself is ignored, and so is the release made by
    // EndDragImage, since m_dragging is already off by then.
    if (m_dragging && newCapture != m_source.window) Cancel();
}

void CDragDropManager::Watch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEMOVE:
        // With the capture held, positions left of or above the control are negative. These macros
        // keep the sign: an x of -5 would read as 65531 through LOWORD.
        OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    case WM_LBUTTONUP:
        OnButtonUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam));
        break;
    case WM_CAPTURECHANGED:
        OnCaptureChanged(reinterpret_cast<HWND>(lParam));
        break;
    default:
        break;
    }
}

void CDragDropManager::Cancel() {
    if (m_dragging) EndDragImage();
    Unhighlight();
    ClearBlocks();
}

// Judges by flags alone, without rights or paths, so an arrow cursor can still end in a refusal. A
// local file over a server folder without FIR_WRITE gets TRUE here and message 9941 from
// DecideDrop.
BOOL CDragDropManager::CanDrop(int target, DWORD s, DWORD t) {
    switch (target) {
    case IDC_LOCAL_FILE:
    case IDC_LOCAL_TREE:
        // The order matters: the item's own kind decides before the current-folder bit, so a file
        // row that also carries that bit is still refused.
        if (Has(t, FIF_LOCAL_OTHER)) return FALSE;
        if (Has(t, FIF_LOCAL_FOLDER)) return TRUE;
        if (Has(t, FIF_LOCAL_FILE)) return FALSE;
        return Has(t, FIF_CURRENT_FOLDER);
    case IDC_REMOTE_TREE:
        if (Has(t, kShareEntry)) return !Has(s, kShareEntry) && Has(t, kShareWritable);
        return Has(t, FIF_SERVER_FOLDER);
    case IDC_REMOTE_FILE:
        if (Has(t, kShareEntry)) {
            if (Has(s, kShareEntry) || Has(t, kShareClosed)) return FALSE;
            return Has(t, kShareWritable) && Has(t, FIF_SERVER_FOLDER);
        }
        if (!Has(t, kListFolder)) return FALSE;
        // A server file cannot go onto the list's current folder, but other sources can, and a
        // folder row without that bit accepts the file.
        return !(Has(s, FIF_SERVER_FILE) && Has(t, FIF_CURRENT_FOLDER));
    case IDC_DESKTOP_TARGET:
        return !Has(s, kLocalItem);
    default:
        return FALSE;
    }
}

CDragDropManager::Drop CDragDropManager::DecideDrop(int source, const FILEITEMDATA& sr, DWORD s, int target,
                                                    const FILEITEMDATA& tr, DWORD t) {
    // In a tree only a folder node can receive; in a list the current folder itself counts as
    // well.
    const DWORD folderBits = target == IDC_REMOTE_TREE ? FIF_SERVER_FOLDER : kListFolder;
    // For a list row, Path is the holding folder; for a tree node, it is the folder itself. A file
    // in /a dropped on the tree node /a thus compares equal, and ServerToServer answers 9949
    // instead of moving it.
    const bool sameFolder = _wcsicmp(sr.Path, tr.Path) == 0;
    Drop drop;

    if (IsLocal(source)) {
        if (IsRemote(target)) {
            // A closed share or a non-folder ends silently; only a real folder goes on to the
            // rights check, which chooses between the upload and message 9941.
            if (Has(t, kShareClosed) || !Has(t, folderBits)) return {};
            return Has(tr.Rights, FIR_WRITE) ? Command(MM_UPLOAD) : Message(9941);
        }
        if (target == IDC_LOCAL_TREE && Has(t, FIF_LOCAL_FOLDER) && !Has(t, FIF_LOCAL_OTHER)) return Message(9948);
        if (target == IDC_LOCAL_FILE && Has(t, kLocalFolderOrList) && !Has(t, FIF_LOCAL_OTHER)) return Message(9948);
        return {};
    }

    const bool shareSource = Has(s, kShareEntry);
    if (source == IDC_REMOTE_FILE) {
        switch (target) {
        case IDC_REMOTE_TREE:
            // A share entry is copied, not moved, and only into an ordinary server folder: target
            // flags 0x200 give MM_COPY, while 0x80000 give message 9947.
            if (shareSource) drop = (Has(t, kShareEntry) || !Has(t, FIF_SERVER_FOLDER)) ? Message(9947) : Command(MM_COPY);
            else drop = ServerToServer(t, FIF_SERVER_FOLDER, sameFolder, tr);
            break;
        case IDC_REMOTE_FILE:
            // Within the list only a folder row receives, not the current folder. Equal path and
            // name mean the folder was dropped on itself.
            if (!shareSource && Has(t, FIF_SERVER_FOLDER) && !Has(t, FIF_CURRENT_FOLDER))
                drop = (sameFolder && _wcsicmp(sr.Name, tr.Name) == 0) ? Message(9949) : Command(MM_MOVE);
            break;
        case IDC_LOCAL_TREE:
            drop = (Has(t, FIF_LOCAL_OTHER) || !Has(t, FIF_LOCAL_FOLDER)) ? Message(9948) : Command(MM_DOWNLOAD);
            break;
        case IDC_LOCAL_FILE:
            if (shareSource) drop = (Has(t, FIF_LOCAL_OTHER) || !Has(t, kLocalFolderOrList)) ? Message(9948) : Command(MM_DOWNLOAD);
            else drop = Has(t, FIF_LOCAL_OTHER) ? Message(9948) : Command(MM_DOWNLOAD);
            break;
        case IDC_DESKTOP_TARGET:
            drop = Command(MM_DOWNLOAD);
            break;
        }
    } else if (source == IDC_REMOTE_TREE) {
        const bool localFolder = Has(t, kLocalFolderOrList) && !Has(t, FIF_LOCAL_OTHER);
        if (IsRemote(target)) {
            if (shareSource) drop = (Has(t, kShareEntry) || !Has(t, folderBits)) ? Message(9947) : Command(MM_COPY);
            else drop = ServerToServer(t, folderBits, sameFolder, tr);
        } else if (IsLocal(target)) {
            if (localFolder) drop = Command(MM_DOWNLOAD);
            else if (shareSource) drop = Message(9948);
        } else if (target == IDC_DESKTOP_TARGET) {
            drop = Command(MM_DOWNLOAD);
        }
    }

    // Nothing goes into itself or one of its own sub-folders.
    if ((drop.command == MM_MOVE || drop.command == MM_COPY) && IsRemote(target) && IsInsideSource(source, sr, target, tr))
        return Message(9949);
    // Pairs that no branch handles arrive here with the default Drop, so nothing happens.
    return drop;
}
