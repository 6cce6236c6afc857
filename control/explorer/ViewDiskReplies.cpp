// The server replies that the main control hands to the explorer view, and its status line.
#include "control/explorer/ViewDisk.h"
#include "control/explorer/CopyMove.h"
#include "control/explorer/ViewDiskRes.h"
#include "control/dialogs/HelpWindow.h"
#include "control/main/LoginInfo.h"
#include "control/main/UserNotice.h"
#include "control/main/WindowRegistry.h"
#include "control/pages/FormCapacity.h"
#include "common/CommandCodes.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/QuarvParse.h"
#include "common/QuarvSettings.h"
#include "common/QuarvText.h"
#include "frame/WebAddress.h"

namespace {
const UINT kLogLevel = 0x4200;
const UINT_PTR kAfterLoginTimer = 1;
const UINT kAfterLoginDelay = 500;

// A null record and one of length 0 are treated alike. Each reply handler tests this itself, as it
// can be called without going through OnReceive.
bool IsEmptyRecord(const CQuarvParse* record) { return !record || record->GetLength() < 1; }

// A command name is plain ASCII.
CString CommandText(const CQuarvParse* record) {
    CString text;
    // The step through unsigned char prevents sign extension: where char is signed, byte 0xE9
    // would otherwise become 0xFFE9 instead of 0x00E9. A null command gives an empty text.
    for (const char* c = record->GetCommand(); c && *c; ++c) text += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    return text;
}

// Only a web page may open in the window shown after a login.
bool IsWebPage(const CString& address) {
    // Lowered on a copy so that capitals in the scheme are accepted too. The scheme must stand at
    // the very start, so a leading blank or another scheme fails the test.
    CString lower = address;
    lower.MakeLower();
    return lower.Find(L"http://") == 0 || lower.Find(L"https://") == 0;
}
}

void CViewDisk::ShowErrorText(const CString& first, const CString& second) {
    CString text;
    text.Format(L"%s : %s", first.GetString(), second.GetString());
    m_labelError.SetText(text);
}

// The form receives a pointer to m_pReply, which the next reply overwrites, so it must copy
// whatever it wants to keep. The form is the one last made active, for example by OnSelectCtrl or
// OnServerCopyMove.
void CViewDisk::PassOn(WPARAM code) {
    CWnd* form = GetActiveForm();
    if (form && form->GetSafeHwnd()) form->SendMessage(WM_QUARV_COMMAND, code, reinterpret_cast<LPARAM>(m_pReply.get()));
}

// Picks the handler by the command alone; the handlers then go by the subcommand. An unknown
// command is named on the status line.
LRESULT CViewDisk::OnReceive(CQuarvParse* reply) {
    if (IsEmptyRecord(reply)) return 0;
    if (reply->IsCommand("file")) return OnFileReply(reply);
    if (reply->IsCommand("login")) return OnLoginReply(reply);
    if (reply->IsCommand("user")) return OnUserReply(reply);
    if (reply->IsCommand("share")) return OnShareReply(reply);
    if (reply->IsCommand("board")) return OnBoardReply(reply);
    ShowErrorText(GetLangText(9870), CommandText(reply));
    return 0;
}

// A listing arrives as one reply per item, followed by one with the status "end". Rows are added
// as they come, and the work that needs the complete listing waits for the end.
LRESULT CViewDisk::OnFileReply(CQuarvParse* reply) {
    if (IsEmptyRecord(reply)) return 0;
    // The reply's own copy: requests are built in m_pRequest, never in it.
    m_pReply->Copy(reply);
    CQuarvParse* r = m_pReply.get();
    if (r->IsSubCommand("list")) {
        // Sorting and counting run once here instead of after each item.
        if (r->Check("status", L"end")) {
            m_treeRemote.CountChildren();
            m_treeRemote.Invalidate();
            m_listRemote.Sort();
            const __int64 size = r->GetInt64("size");
            // A size of 0 or less leaves the login record's value as it was.
            if (size > 0) g_LoginInfo.SetInt64("size", size);
            if (r->IsKey("info")) {
                m_listRemote.SendMessage(WM_QUARV_COMMAND, MM_RECEIVE, reinterpret_cast<LPARAM>(r));
                m_treeRemote.SendMessage(WM_QUARV_COMMAND, MM_RECEIVE, reinterpret_cast<LPARAM>(r));
            }
            return 0;
        }
        // The list shows the items of its own listing only, not those of a tree's expansion.
        const BOOL shown = m_treeRemote.IsShownListing();
        m_treeRemote.AddNode(r);
        // An item becomes a row only if both hold: the reply does not belong to a "folder"
        // listing, and the listing is the one shown.
        if (!r->Check("option", L"folder") && shown) m_listRemote.AddRow(r);
    } else if (r->IsSubCommand("make")) {
        // No new listing is needed: the reply itself becomes the tree node and the row, and the
        // list is sorted again at once. On an error, "num" is the number of the text to show.
        if (r->Check("status", L"ok")) {
            m_treeRemote.AddNode(r);
            m_listRemote.AddRow(r);
            m_listRemote.Sort();
        } else if (r->Check("status", L"error")) {
            ShowErrorText(GetLangText(9870), GetLangText(r->GetInt("num")));
        }
    } else if (r->IsSubCommand("delete") || r->IsSubCommand("update")) {
        if (r->Check("status", L"error")) {
            // The controls took the change at once: the folder is listed again to show what the
            // server kept, and the refusal is shown as a refused "make" is.
            ShowErrorText(GetLangText(9870), GetLangText(r->GetInt("num")));
            // Bit 4 lists the server files again and leaves both the tree's children and the local
            // side alone.
            OnRefresh(4);
        } else if (r->IsSubCommand("update") && r->Check("option", L"file")) {
            // An accepted rename finds the node by its old name among the selected node's
            // children. If there is no such node, the tree needs no change.
            if (HTREEITEM node = m_treeRemote.FindChild(m_treeRemote.GetSelectedItem(), r->GetString("oldname")))
                m_treeRemote.RenameNode(node, r);
        }
    } else if (r->IsSubCommand("move")) {
        PassOn(MM_MOVE);
    } else if (r->IsSubCommand("copy")) {
        PassOn(MM_COPY);
    } else if (r->IsSubCommand("view") || r->IsSubCommand("check")) {
        PassOn(MM_RECEIVE);
    } else if (r->IsSubCommand("search")) {
        m_listRemote.AddRow(r);
    }
    return 0;
}

// Empties what the earlier login left, then opens the personal root. The slower steps are left to
// the timer.
LRESULT CViewDisk::OnLoginReply(CQuarvParse* reply) {
    if (IsEmptyRecord(reply)) return 0;
    EmptyServerSide();
    m_listBoard.DeleteAllItems();
    m_pReply->Copy(reply);
    HTREEITEM personal = m_treeRemote.GetRootOfKind(FIF_AREA_PERSONAL);
    m_listRemote.SetParentItem(m_treeRemote.GetNodeRecord(personal));
    // A tree control reports no change when the selected item is selected again, so in that case
    // the listing is requested by hand. Otherwise selecting the root is enough.
    if (personal && personal == m_treeRemote.GetSelectedItem()) {
        CQuarvParse* request = m_treeRemote.PrepareListing(personal, TRUE);
        if (request) {
            m_pRequest->Copy(request);
        } else {
            m_pRequest->Reset();
            m_pRequest->SetCommand("file");
            m_pRequest->SetSubCommand("list");
            m_pRequest->SetString("option", L"all");
            m_pRequest->SetString("path", MakePath(PATH_SERVER, CString(GetPathSeparator(PATH_SERVER)), CString()));
        }
        m_pRequest->Build();
        // Goes through the view's own MM_USERINFO, so OnListingRequest adds the id, prepares the
        // file list and posts a copy, as for any other listing.
        SendMessage(WM_QUARV_COMMAND, MM_USERINFO, reinterpret_cast<LPARAM>(m_pRequest));
    } else if (personal) {
        m_treeRemote.SelectItem(personal);
    }
    // The rest waits a moment on a timer: the user-interface thread is not held up.
    SetTimer(kAfterLoginTimer, kAfterLoginDelay, nullptr);
    return 0;
}

void CViewDisk::OnTimer(UINT_PTR id) {
    if (id != kAfterLoginTimer) {
        CHostedFormView::OnTimer(id);
        return;
    }
    // Stopped before AfterLogin, which can open a modal window: its message loop would otherwise
    // deliver this timer again every 500 ms and start AfterLogin anew.
    KillTimer(kAfterLoginTimer);
    AfterLogin();
}

void CViewDisk::AfterLogin() {
    m_btnManager.ShowWindow(g_LoginInfo.GetAuthor() == 1 ? SW_SHOW : SW_HIDE);
    SetTexts({{IDC_VIEWDISK_CONNECT, 9102}});
    // No control counts as focused after a login, so the transfer buttons stay off until one is
    // chosen.
    OnSelectCtrl(0);
    UpdateLoginLine();
    if (m_pCapacityView && m_pCapacityView->GetSafeHwnd()) m_pCapacityView->SendMessage(WM_QUARV_COMMAND, MM_REFRESH, 0);
    UpdateFolderInfo(nullptr);
    m_listBoard.SendMessage(WM_QUARV_COMMAND, MM_REFRESH, 10);
    const CString address = CQuarvSettings::ReadAdURL();
    if (address.IsEmpty()) return;
    if (!IsWebPage(address)) {
        WriteLog(kLogLevel, L"[M] The page after the login is not a web address, not shown.");
        return;
    }
    // Kept for the end, because DoModal returns only when the user closes the window and anything
    // after it would wait.
    CHelpWindow window(address, this);
    window.DoModal();
}

LRESULT CViewDisk::OnUserReply(CQuarvParse* reply) {
    if (IsEmptyRecord(reply)) return 0;
    m_pReply->Copy(reply);
    CQuarvParse* r = m_pReply.get();
    if (r->IsSubCommand("list")) {
        // The closing "end" of a user list is not passed on; the form gets the entries only.
        if (!r->Check("status", L"end")) PassOn(MM_RECEIVE);
    } else if (r->IsSubCommand("update")) {
        // Password changes are handled apart: "ok" and "no" are logged and passed on, and any
        // other status is dropped. Other updates go to the form whatever their status.
        if (!r->Check("option", L"pw")) {
            PassOn(MM_RECEIVE);
        } else if (r->Check("status", L"ok")) {
            WriteLog(USER_TEXT_LEVEL, L"%s", GetLangText(1703).GetString());
            PassOn(MM_RECEIVE);
        } else if (r->Check("status", L"no")) {
            WriteLog(USER_TEXT_LEVEL, L"%s", GetLangText(r->GetInt("num")).GetString());
            PassOn(MM_RECEIVE);
        }
    } else if (r->IsSubCommand("make") || r->IsSubCommand("delete")) {
        // The text number for success: a "make" that went well logs text 1702 and a "delete" text
        // 9952. For any other status the reply's "num" picks the text.
        const int done = r->IsSubCommand("make") ? 1702 : 9952;
        WriteLog(USER_TEXT_LEVEL, L"%s", GetLangText(r->Check("status", L"ok") ? done : r->GetInt("num")).GetString());
        PassOn(MM_RECEIVE);
    } else if (r->IsSubCommand("view")) {
        // Only the logged-in user's own record joins the login record, which keeps its id,
        // domain and password.
        if (r->GetString("id") == g_LoginInfo.GetID() && r->GetString("domain") == g_LoginInfo.GetDomain())
            g_LoginInfo.TakeUserKeys(r);
    }
    return 0;
}

// Every share reply goes to the active form, whatever its subcommand or status.
LRESULT CViewDisk::OnShareReply(CQuarvParse* reply) {
    if (IsEmptyRecord(reply)) return 0;
    m_pReply->Copy(reply);
    PassOn(MM_RECEIVE);
    return 0;
}

// List entries go straight into the notice list, one row per reply, and a list error adds nothing.
// Replies to the other four subcommands go to the active form; anything else is ignored.
LRESULT CViewDisk::OnBoardReply(CQuarvParse* reply) {
    if (IsEmptyRecord(reply)) return 0;
    m_pReply->Copy(reply);
    CQuarvParse* r = m_pReply.get();
    if (r->IsSubCommand("list")) {
        if (!r->Check("status", L"error")) m_listBoard.AddRow(r);
    }
    else if (r->IsSubCommand("check") || r->IsSubCommand("insert") || r->IsSubCommand("update") ||
             r->IsSubCommand("delete"))
        PassOn(MM_RECEIVE);
    return 0;
}
