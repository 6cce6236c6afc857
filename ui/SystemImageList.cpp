/*
 * Asks SHGetFileInfo for the shell's system image list, for icon indexes in it and for type names.
 * SetListCtrl and SetTreeCtrl fetch the list's handle and post it to the control; the icon getters
 * all end in IconIndex, whose result is a position in that same list. The getters for special
 * folders go through the CSIDL overload of GetIcon, GetFolderIcon through the path overload. The
 * member list has no handle until InitGlobalList has run.
 */
#include "ui/SystemImageList.h"
#include "ui/ItemIDList.h"
#include <shellapi.h>
#include <shlobj.h>

CSystemImageList CSystemImageList::Global;

namespace {

// With SHGFI_SYSICONINDEX the return value is the list's handle. The item does not matter for
// that, so the desktop serves as one that exists.
HIMAGELIST ShellList(LPCITEMIDLIST desktop, BOOL small) {
    SHFILEINFOW info{};
    UINT flags = SHGFI_SYSICONINDEX | SHGFI_PIDL | (small ? SHGFI_SMALLICON : 0);
    return reinterpret_cast<HIMAGELIST>(
        ::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(desktop), 0, &info, sizeof(info), flags));
}

// The icon index SHGetFileInfo reports with SHGFI_ICON; the icon it made is destroyed at once.
int IconIndex(LPCWSTR pathOrPidl, UINT flags, DWORD attributes = 0) {
    SHFILEINFOW info{};
    if (!::SHGetFileInfoW(pathOrPidl, attributes, &info, sizeof(info), flags | SHGFI_ICON)) return 0;
    // SHGFI_ICON makes an icon that belongs to the caller; without this call each lookup would
    // leak a handle.
    if (info.hIcon) ::DestroyIcon(info.hIcon);
    return info.iIcon;
}

}

// The CImageList member would destroy an attached handle in its own destructor, so it has to be
// detached first.
CSystemImageList::~CSystemImageList() { DestroyGlobalList(); }

int CSystemImageList::SetListCtrl(CWnd* list, BOOL small) {
    if (!list || !list->GetSafeHwnd()) return 0;
    CItemIDList desktop(CSIDL_DESKTOP, list->GetSafeHwnd());
    HIMAGELIST images = ShellList(desktop, small);
    // A list view destroys its image lists with itself unless it shares them.
    list->ModifyStyle(0, LVS_SHAREIMAGELISTS);
    // Posted after the style is set, so the control already shares its lists when it takes this
    // one.
    list->PostMessage(LVM_SETIMAGELIST, small ? LVSIL_SMALL : LVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    return 0;
}

// A tree view never destroys the image lists it is given, so it needs no style to share one.
int CSystemImageList::SetTreeCtrl(CWnd* tree) {
    if (!tree || !tree->GetSafeHwnd()) return 0;
    CItemIDList desktop(CSIDL_DESKTOP, tree->GetSafeHwnd());
    tree->PostMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(ShellList(desktop, TRUE)));
    return 0;
}

int CSystemImageList::GetIcon(const CString& path, BOOL folder, BOOL open) {
    CString asked(path);
    UINT flags = SHGFI_SMALLICON;
    if (folder) {
        // "C:\docs" becomes "C:\docs\" and an empty path becomes "\". The empty test comes first
        // because there is no last character to look at.
        if (asked.IsEmpty() || asked[asked.GetLength() - 1] != L'\\') asked += L'\\';
        if (open) flags |= SHGFI_OPENICON;
    }
    return IconIndex(asked, flags);
}

int CSystemImageList::GetIcon(int csidl) {
    CItemIDList folder(csidl, nullptr);
    if (folder.IsEmpty()) return 0;
    // SHGFI_PIDL makes the shell read the first argument as an item-ID list, which is why the
    // pointer is cast.
    return IconIndex(reinterpret_cast<LPCWSTR>(folder.Get()), SHGFI_PIDL | SHGFI_SMALLICON);
}

CString CSystemImageList::GetType(const CString& path, int) {
    SHFILEINFOW info{};
    if (!::SHGetFileInfoW(path, 0, &info, sizeof(info), SHGFI_TYPENAME)) return CString();
    return CString(info.szTypeName);
}

int CSystemImageList::GetIconOfName(const CString& name, BOOL folder, BOOL open) {
    // The open flag counts for folders only; for a file it is ignored.
    UINT flags = SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON | (folder && open ? SHGFI_OPENICON : 0);
    return IconIndex(name, flags, folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL);
}

CString CSystemImageList::GetTypeOfName(const CString& name, BOOL folder) {
    SHFILEINFOW info{};
    if (!::SHGetFileInfoW(name, folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                          SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME))
        return CString();
    return CString(info.szTypeName);
}

int CSystemImageList::GetFolderIcon(BOOL open) {
    wchar_t path[MAX_PATH] = {};
    // Without the folder the path is empty, which GetIcon turns into "\", so the icon asked for is
    // that of the current drive's root.
    if (!::SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE)) path[0] = L'\0';
    return GetIcon(CString(path), TRUE, open);
}

int CSystemImageList::GetDriverIcon(int) { return GetIcon(CSIDL_NETWORK); }
int CSystemImageList::GetControlIcon(int) { return GetIcon(CSIDL_CONTROLS); }
int CSystemImageList::GetMyComputerIcon(int) { return GetIcon(CSIDL_DRIVES); }
int CSystemImageList::GetNetHoodIcon(int) { return GetIcon(CSIDL_NETHOOD); }
int CSystemImageList::GetPersonal(int) { return GetIcon(CSIDL_PERSONAL); }

int CSystemImageList::InitGlobalList() {
    // Attach expects a CImageList without a handle, so a repeated call must let go of the earlier
    // one first.
    DestroyGlobalList();
    SHFILEINFOW info{};
    auto images = reinterpret_cast<HIMAGELIST>(
        ::SHGetFileInfoW(L"C:\\", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    if (!images) {
        AfxMessageBox(L"Cannot retrieve the Handle of SystemImageList!", MB_OK);
        return 0;
    }
    m_list.Attach(images);
    return 1;
}

void CSystemImageList::DestroyGlobalList() { m_list.Detach(); }
