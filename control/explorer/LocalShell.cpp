/*
 * Answers questions about shell items and carries out a few commands on them. Facts of a single
 * item come from its IShellFolder or its item-ID list, while facts of a kind are asked for with a
 * made-up name that has the item's extension, and CKindCache keeps those answers under KindKey.
 * CFolderScan reads a folder when it is built and then answers by folded name from memory. The
 * rest judges a path by its form, or passes a request on to the shell or to a parent window.
 */
#include "control/explorer/LocalShell.h"
#include "common/Log.h"
#include <shellapi.h>
#include <windowsx.h>
#include <algorithm>
#include <cwctype>

namespace {

const int kLogLevel = 256;

bool IsDriveLetter(const CString& path) { return path.GetLength() >= 2 && path[1] == L':' && iswalpha(path[0]); }

// The shell's answer for a name's kind alone: "*" and the name's extension, a name no file can
// have, so that a kind whose icon is the file itself (icons, shortcuts) reads nothing.
DWORD_PTR ShellInfoByKind(const CString& name, DWORD attributes, UINT flags, SHFILEINFOW* info) {
    const int dot = name.ReverseFind(L'.');
    // A dot starts an extension just when it follows the last separator: "C:\a.b\readme" has its
    // dot at 4 and its separator at 6 and asks for "*", while "notes.txt" (5 against -1) asks for
    // "*.txt".
    const int separator = std::max(name.ReverseFind(L'\\'), name.ReverseFind(L'/'));
    CString asked(L"*");
    if (dot > separator) asked += name.Mid(dot);
    return ::SHGetFileInfoW(asked, attributes ? attributes : FILE_ATTRIBUTE_NORMAL, info, sizeof(*info),
                            flags | SHGFI_USEFILEATTRIBUTES);
}

}

CString GetShellDisplayName(IShellFolder* folder, LPCITEMIDLIST child, SHGDNF flags) {
    if (!folder || !child) return CString();
    CShellString name;
    if (FAILED(folder->GetDisplayNameOf(child, flags, name.GetPointer(child)))) return CString();
    CString text = name;
    return text.GetLength() > MAX_PATH - 1 ? text.Left(MAX_PATH - 1) : text;
}

bool GetShownAttributes(IShellFolder* parent, LPCITEMIDLIST child, bool parentIsDesktop, const CString& path,
                        DWORD* attributes, DWORD extra) {
    *attributes = 0;
    if (!parent || !child) return false;
    const bool askDropTarget = !parentIsDesktop && !IsFloppyPath(path);
    SFGAOF asked = LOCAL_ASKED_ATTRIBUTES | extra | (askDropTarget ? SFGAO_DROPTARGET : 0);
    // On failure *attributes stays 0, and InsertNode goes on with that 0 when it keeps a desktop
    // item all the same.
    if (FAILED(parent->GetAttributesOf(1, &child, &asked))) return false;
    *attributes = asked;
    return !askDropTarget || (asked & SFGAO_DROPTARGET) != 0;
}

UINT GetShellItemState(DWORD attributes, UINT cutState) {
    UINT state = 0;
    if (attributes & SFGAO_HIDDEN) state |= cutState;
    // A state holds one overlay index, in bits 8 to 11, so a shared link shows as shared. A hidden
    // shared node of the tree gets TVIS_CUT (0x4) and 0x100, together 0x104.
    if (attributes & SFGAO_SHARE) state |= INDEXTOOVERLAYMASK(1);
    else if (attributes & SFGAO_LINK) state |= INDEXTOOVERLAYMASK(2);
    return state;
}

namespace {

// Names must be stored and looked up through this same folding, or "Readme.TXT" would not find
// "readme.txt".
std::wstring Folded(const CString& text) {
    std::wstring key(text.GetString());
    for (wchar_t& c : key) c = static_cast<wchar_t>(towlower(c));
    return key;
}

// The part of a name that decides its kind, with the attributes and flags asked.
std::wstring KindKey(const CString& name, DWORD attributes, UINT flags) {
    const int dot = name.ReverseFind(L'.');
    const int separator = std::max(name.ReverseFind(L'\\'), name.ReverseFind(L'/'));
    std::wstring key = Folded(dot > separator ? name.Mid(dot) : CString());
    // "photo.JPG" with attributes 32 and flags 1 gives ".jpg|32|1". A Windows file name cannot
    // hold the bar, so the parts do not run together.
    key += L'|' + std::to_wstring(attributes) + L'|' + std::to_wstring(flags);
    return key;
}

}

CFolderScan::CFolderScan(const CString& folder) {
    if (folder.IsEmpty() || IsFloppyPath(folder)) return;
    CString pattern = folder;
    if (pattern.Right(1) != L"\\") pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    CFindHandle search(::FindFirstFileW(pattern, &found));
    if (!search) return;
    // FindFirstFileW has already delivered the first entry, so it is stored before the next is
    // fetched. "." and ".." are stored like other entries.
    do {
        m_entries.emplace(Folded(found.cFileName), found);
    } while (::FindNextFileW(search.Get(), &found));
}

bool CFolderScan::Find(const CString& name, WIN32_FIND_DATAW* found) const {
    auto it = m_entries.find(Folded(name));
    if (it == m_entries.end()) return false;
    *found = it->second;
    return true;
}

int CKindCache::Icon(const CString& name, DWORD attributes, UINT flags) {
    const std::wstring key = KindKey(name, attributes, flags);
    auto it = m_icons.find(key);
    // A failed question is stored too, as icon 0, and not asked again while this cache lives.
    if (it == m_icons.end()) it = m_icons.emplace(key, GetIconByKind(name, attributes, flags)).first;
    return it->second;
}

CString CKindCache::Type(const CString& name, DWORD attributes) {
    const std::wstring key = KindKey(name, attributes, 0);
    auto it = m_types.find(key);
    if (it == m_types.end()) it = m_types.emplace(key, GetTypeByKind(name, attributes)).first;
    return it->second;
}

bool FindLocalFile(const CString& path, WIN32_FIND_DATAW* found) {
    if (path.IsEmpty() || IsFloppyPath(path)) return false;
    CFindHandle search(::FindFirstFileW(path, found));
    return static_cast<bool>(search);
}

// The data is looked at after the found flag, so it may be unfilled when the search had no match.
bool IsPlainFile(const CString& path, bool found, const WIN32_FIND_DATAW& data) {
    return found && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsDriveRoot(path);
}

CString GetListTypeName(const LOCALITEMDATA& item) {
    SHFILEINFOW info{};
    if (item.IDList.IsEmpty() ||
        !::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(item.IDList.Get()), 0, &info, sizeof(info), SHGFI_TYPENAME | SHGFI_PIDL))
        return CString();
    return CString(info.szTypeName);
}

int GetIconByKind(const CString& name, DWORD attributes, UINT flags) {
    SHFILEINFOW info{};
    return ShellInfoByKind(name, attributes, SHGFI_SYSICONINDEX | flags, &info) ? info.iIcon : 0;
}

CString GetTypeByKind(const CString& name, DWORD attributes) {
    SHFILEINFOW info{};
    return ShellInfoByKind(name, attributes, SHGFI_TYPENAME, &info) ? CString(info.szTypeName) : CString();
}

int CALLBACK CompareLocalItems(LPARAM first, LPARAM second, LPARAM folder) {
    auto* a = reinterpret_cast<const LOCALITEMDATA*>(first);
    auto* b = reinterpret_cast<const LOCALITEMDATA*>(second);
    auto* shell = reinterpret_cast<IShellFolder*>(folder);
    if (!a || !b || !shell) return 0;
    // CompareIDs takes lists relative to its folder, so both items must be direct children of the
    // folder passed.
    const HRESULT result = shell->CompareIDs(0, a->IDList.GetLastChild(), b->IDList.GetLastChild());
    if (FAILED(result)) return 0;
    // The order sits in the low 16 bits of the result as a signed number: 0xFFFF read as a short
    // is -1, so the first item comes before the second.
    const short order = static_cast<short>(HRESULT_CODE(result));
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

BOOL ShowShellProperties(const CString& path) {
    if (path.IsEmpty()) return FALSE;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // A refusal is only logged: the shell is not to put up a box of its own.
    info.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_FLAG_DDEWAIT | SEE_MASK_DOENVSUBST | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"properties";
    info.lpFile = path;
    info.lpParameters = L"";
    info.lpDirectory = path;
    info.nShow = SW_SHOWNORMAL;
    if (::ShellExecuteExW(&info)) return TRUE;
    WriteLog(kLogLevel, L"Cannot Display Property.");
    return FALSE;
}

CPoint GetMessagePoint(const CWnd& wnd) {
    const DWORD position = ::GetMessagePos();
    // The coordinates are signed, as on a monitor left of the main one; -5 would be 65531 if read
    // as an unsigned word.
    CPoint point(GET_X_LPARAM(position), GET_Y_LPARAM(position));
    wnd.ScreenToClient(&point);
    return point;
}

void PressParentButton(CWnd* control, int id) {
    CWnd* parent = control ? control->GetParent() : nullptr;
    if (!parent) return;
    HWND button = ::GetDlgItem(parent->GetSafeHwnd(), id);
    parent->PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

bool IsDriveRoot(const CString& path) {
    if (IsDriveLetter(path)) return path.GetLength() == 2 || (path.GetLength() == 3 && (path[2] == L'\\' || path[2] == L'/'));
    if (path.GetLength() < 3 || path[0] != L'\\' || path[1] != L'\\') return false;
    // "\\server\share" with at most a trailing separator.
    CString rest = path.Mid(2);
    rest.TrimRight(L'\\');
    // "\\server\share\" is now "server\share", with its one separator at 6, so it is a root; a
    // bare "server" has none, and "server\share\dir" has a second.
    const int slash = rest.Find(L'\\');
    return slash > 0 && rest.Find(L'\\', slash + 1) < 0;
}

bool IsLocalFolderPath(const CString& path) {
    // "C:data" is refused, since it depends on the drive's current folder. Just the form is
    // checked, not whether the folder exists.
    if (IsDriveLetter(path)) return path.GetLength() == 2 || path[2] == L'\\';
    return path.GetLength() > 2 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'\\';
}
