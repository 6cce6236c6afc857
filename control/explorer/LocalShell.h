#pragma once
// What the local file list and the local folder tree share: the shell's facts about an item of a
// folder (display name, attributes, icon, type text, file-system data), their sort rule, the
// shell's property sheet and the checks of the local commands.
//
// No file is opened to learn about it: a file's icon and type text come from its name and
// attributes; folders, drives and the shell's own items come from their item-ID lists.
#include "ui/LocalItemData.h"
#include "ui/ShellString.h"
#include <string>
#include <unordered_map>

// Option bits of a LOCALITEMDATA (its Attributes word), handed from a folder to its children.
#define LOCAL_OPTION_FILES 0x1        // a tree node lists files too
#define LOCAL_OPTION_TREE_HIDDEN 0x2  // a tree node lists hidden items
#define LOCAL_OPTION_LIST_HIDDEN 0x4  // the file list lists hidden items
#define LOCAL_OPTION_MASK 0xF

// The shell attributes asked of every listed item: folder, hidden, share and link.
#define LOCAL_ASKED_ATTRIBUTES (SFGAO_FOLDER | SFGAO_HIDDEN | SFGAO_SHARE | SFGAO_LINK)

// The item's name in the shell (SHGDN flags), cut to 259 characters; empty when it has none.
CString GetShellDisplayName(IShellFolder* folder, LPCITEMIDLIST child, SHGDNF flags);

// The attributes the list and the tree show an item with (and the extra ones asked). An item of a
// folder other than the desktop, off the floppy drives, is shown only when the shell takes drops
// on it. False when the item is not shown.
bool GetShownAttributes(IShellFolder* parent, LPCITEMIDLIST child, bool parentIsDesktop, const CString& path,
                        DWORD* attributes, DWORD extra = 0);
// Overlay of the attributes: 1 for a shared item, else 2 for a link; cut (the given state bit)
// for a hidden one.
UINT GetShellItemState(DWORD attributes, UINT cutState);

// The file-system data of a folder's entries, read with one search and found by name (case
// ignored): a search per item would read the folder again for each.
class CFolderScan {
public:
    // Nothing is read for an empty path or one on the floppy drives.
    explicit CFolderScan(const CString& folder);
    // The entry's data; false for a name the folder does not hold.
    bool Find(const CString& name, WIN32_FIND_DATAW* found) const;

private:
    std::unordered_map<std::wstring, WIN32_FIND_DATAW> m_entries;
};

// Icons and type texts of kinds (extension and attributes), each asked of the shell once.
class CKindCache {
public:
    int Icon(const CString& name, DWORD attributes, UINT flags);
    CString Type(const CString& name, DWORD attributes);

private:
    std::unordered_map<std::wstring, int> m_icons;
    std::unordered_map<std::wstring, CString> m_types;
};

// The first match of a file search on the path; false for none and for the floppy drives.
bool FindLocalFile(const CString& path, WIN32_FIND_DATAW* found);
// A found file (not a folder, a drive or one of the shell's own items), by its find data.
bool IsPlainFile(const CString& path, bool found, const WIN32_FIND_DATAW& data);
// The shell's type text of an item by its item-ID list (folders, drives, the shell's own items).
CString GetListTypeName(const LOCALITEMDATA& item);

// The icon index and type text of a name's kind (its extension and the attributes): the name
// may be a path or come from a server, nothing of that name is opened.
int GetIconByKind(const CString& name, DWORD attributes, UINT flags);
CString GetTypeByKind(const CString& name, DWORD attributes);

// Orders two items of one folder (their LOCALITEMDATA) by the folder's own comparison of
// column 0; a failed comparison counts as equal.
int CALLBACK CompareLocalItems(LPARAM first, LPARAM second, LPARAM folder);

// The shell's property sheet of a path; a refusal is logged ("Cannot Display Property."). An
// empty path (an item without a file-system path) shows nothing. TRUE when shown.
BOOL ShowShellProperties(const CString& path);

// Where the last message the thread took was, in a window's client coordinates: the drop
// query asks about that place.
CPoint GetMessagePoint(const CWnd& wnd);

// Presses a button of a control's parent (the explorer view's Upload, 1004) as a click does: a
// posted WM_COMMAND with the button's window.
void PressParentButton(CWnd* control, int id);

// A drive's or a share's root: "C:", "C:\", "\\server\share".
bool IsDriveRoot(const CString& path);
// A folder the local commands may work in: an absolute path of the file system. Items without a
// file-system path have none, and a command there would work on a relative path.
bool IsLocalFolderPath(const CString& path);
