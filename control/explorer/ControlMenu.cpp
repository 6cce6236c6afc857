/*
 * Loads one menu for the process, lets each object wrap a pop-up of it and enables the entries by
 * what was clicked. The constructor calls AddRef before Init, because Init takes its pop-up from
 * the shared menu that AddRef loads. UpdateMenu has to run before Track for the grey states to fit
 * the item. Objects of the same kind wrap the same pop-up, so labels and states set through one
 * show in the others.
 */
#include "control/explorer/ControlMenu.h"
#include "control/explorer/FileItemData.h"
#include "control/main/WindowRegistry.h"
#include "common/CommandCodes.h"
#include "common/QuarvText.h"
#include <new>

CMenu CControlMenu::s_menu;
int CControlMenu::s_refs = 0;

namespace {

const struct {
    UINT id;
    int text;
} kLabels[] = {
    {ID_CONTROLMENU_NEWFOLDER, 9509}, {ID_CONTROLMENU_RENAME, 9514}, {ID_CONTROLMENU_DELETE, 9515},
    {ID_CONTROLMENU_RELOAD, 9513},    {ID_CONTROLMENU_SHARE, 9510},  {ID_CONTROLMENU_DOWNLOAD, 9511},
    {ID_CONTROLMENU_UPLOAD, 9512},    {ID_CONTROLMENU_SENDMAIL, 9516}, {ID_CONTROLMENU_PROPERTY, 9506},
};

// The current-folder record a list answers to the drop query 3; null without one.
const FILEITEMDATA* CurrentFolderOf(CWnd* list) {
    if (!list || !list->GetSafeHwnd()) return nullptr;
    return reinterpret_cast<const FILEITEMDATA*>(list->SendMessage(WM_QUARV_COMMAND, MM_HITTEST, 3));
}

CWnd* ViewChild(int id) {
    CWnd* view = GetViewDisk();
    return view && view->GetSafeHwnd() ? view->GetDlgItem(id) : nullptr;
}

}

CControlMenu* CControlMenu::Create(int kind) { return new (std::nothrow) CControlMenu(kind); }

CControlMenu::CControlMenu(int kind) : m_pSubMenu(nullptr), m_nKind(kind) {
    AddRef();
    Init(kind);
}

CControlMenu::~CControlMenu() {
    // A CMenu destroys the menu it still holds, and this pop-up belongs to s_menu, so it is let go
    // first.
    m_subMenu.Detach();
    if (s_refs > 0) --s_refs;
}

void CControlMenu::AddRef() {
    // The menu stays loaded when the count falls to 0; the handle test keeps the next first
    // reference from loading it again.
    if (s_refs == 0 && !s_menu.GetSafeHmenu()) s_menu.LoadMenu(IDR_CONTROL_MENU);
    ++s_refs;
}

void CControlMenu::Init(int kind) {
    m_subMenu.Detach();
    HMENU popup = s_menu.GetSafeHmenu() ? ::GetSubMenu(s_menu.GetSafeHmenu(), kind) : nullptr;
    // An index without a pop-up leaves the pointer null, and Localize, UpdateMenu and Track then
    // do nothing.
    m_pSubMenu = popup && m_subMenu.Attach(popup) ? &m_subMenu : nullptr;
    m_nKind = kind;
    Localize();
}

void CControlMenu::Localize() {
    if (m_nKind != 0 || !m_pSubMenu) return;
    for (const auto& label : kLabels) {
        CString text = GetLangText(label.text);
        m_pSubMenu->ModifyMenu(label.id, MF_BYCOMMAND | MF_STRING, label.id, text);
    }
}

void CControlMenu::UpdateMenu(DWORD status, DWORD flags, DWORD rights) {
    if (!m_pSubMenu) return;
    const FILEITEMDATA* remote = CurrentFolderOf(GetRemoteList());
    const FILEITEMDATA* local = CurrentFolderOf(GetLocalList());
    // Without a current remote folder the rights are 0 and Upload is greyed; without a local one
    // the flags are 0 and do not block Download.
    const DWORD remoteRights = remote ? remote->Rights : 0;
    const DWORD localFlags = local ? local->Flags : 0;
    // One of the three bits is enough: 0x20 alone passes, 0x1D does not.
    const bool logged = (status & 0x62) != 0;
    const bool changeable = !(flags & FIF_SHARED) && (flags & FIF_ANY_ITEM) && !(flags & FIF_CURRENT_FOLDER);
    // A mask of several bits passes when one of them is set. With rights 0x08, a changeable item
    // can be renamed (0x28) but not deleted (0x10). New folder takes either the personal area or
    // the right 0x08, while Upload needs the write right on both the item and the current remote
    // folder.
    const struct {
        UINT id;
        bool on;
    } states[] = {
        {ID_CONTROLMENU_PROPERTY, true},
        {ID_CONTROLMENU_NEWFOLDER,
         logged && (flags & 0x1002200) && ((flags & FIF_AREA_PERSONAL) || (rights & 8))},
        {ID_CONTROLMENU_SHARE, logged && (flags & 0x2200) && (flags & FIF_AREA_PERSONAL)},
        {ID_CONTROLMENU_DOWNLOAD, logged && (flags & 0x300) && (rights & FIR_READ) && !(localFlags & FIF_LOCAL_OTHER)},
        {ID_CONTROLMENU_DELETE, logged && changeable && (rights & 0x10)},
        {ID_CONTROLMENU_RENAME, logged && changeable && (rights & 0x28)},
        {ID_CONTROLMENU_UPLOAD, logged && (flags & 0x3000) && (rights & FIR_WRITE) && (remoteRights & FIR_WRITE)},
        {ID_CONTROLMENU_RELOAD, logged && (flags & FIF_ANY_ITEM)},
        {ID_CONTROLMENU_SENDMAIL, logged && (flags & 0x300) && (rights & FIR_READ) && !(flags & FIF_SHARED)},
    };
    for (const auto& state : states)
        m_pSubMenu->EnableMenuItem(state.id, MF_BYCOMMAND | (state.on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
}

BOOL CControlMenu::Track(CWnd* owner, int x, int y) {
    if (!m_pSubMenu || !owner) return FALSE;
    // Returns after the menu has closed. Without TPM_RETURNCMD the choice arrives at the owner as
    // a message, not in this result.
    return m_pSubMenu->TrackPopupMenu(TPM_RIGHTBUTTON, x, y, owner);
}

CWnd* CControlMenu::GetRemoteList() { return ViewChild(210); }
CWnd* CControlMenu::GetLocalList() { return ViewChild(212); }
