/*
 * Gives the remote tree and list their common handling of server items. Records are reduced to
 * kind bits and an optional nested record, whose pointer an item carries in its Info field until
 * DeleteNested frees it. Icons and type names come from a cache of shell answers that lasts as
 * long as the program, and server paths are joined, split and compared as plain text. Outgoing
 * requests are built in a ring of reused records.
 */
#include "control/explorer/RemoteItem.h"
#include "control/explorer/DragDropManager.h"
#include "control/main/WindowRegistry.h"
#include "common/PathUtil.h"
#include "common/QuarvSocket.h"
#include "common/QuarvText.h"
#include "ui/Skin.h"
#include "ui/SystemImageList.h"
#include <shellapi.h>
#include <map>
#include <string>

DWORD GetRemoteKindBits(const CQuarvParse& record) {
    CString address = record.GetString("address");
    DWORD area = FIF_AREA_PERSONAL;
    if (address == L"group") area = FIF_AREA_GROUP;
    else if (address == L"user") area = FIF_AREA_USER;
    else if (address == L"admin") area = FIF_AREA_ADMIN;
    else if (address == L"pc") return FIF_AREA_PC;
    if (area == FIF_AREA_PERSONAL) return area;
    // The key is tested before the number is read, so that a missing "num" is kept apart from one
    // that is 0. A "group" record with "num" 0 gives FIF_AREA_GROUP with FIF_NUM_ZERO.
    if (!record.IsKey("num")) return area | FIF_NO_NUM;
    return area | (record.GetInt("num") == 0 ? FIF_NUM_ZERO : FIF_NUM_SET);
}

CQuarvParse* MakeNestedRecord(const CQuarvParse& record) {
    // The nested record is kept in hex: its text form reads as empty.
    const char* info = record.GetValue("info", "");
    if (info && *info) return record.GetInfo();
    // Reached only without an "info" value, so "info" wins when a record has both.
    if (!record.IsKey("pw")) return nullptr;
    auto* share = new CQuarvParse;
    share->Reset();
    share->SetCommand("share");
    share->SetSubCommand("none");
    share->SetString("status", L"no");
    share->SetString("pw", record.GetString("pw"));
    return share;
}

bool IsSharedNested(const CQuarvParse* nested) { return nested && nested->GetString("spath") == L"true"; }

void DeleteNested(FILEITEMDATA* item) {
    if (!item) return;
    delete NestedOf(item);
    // Cleared so that a second call deletes null, which does nothing, and the item can take
    // another nested record.
    item->Info = 0;
}

void DeleteServerItem(FILEITEMDATA* item) {
    // The nested record goes first because its pointer is read out of the item.
    DeleteNested(item);
    delete item;
}

namespace {

// What the shell says of a name by attributes depends on its extension and kind alone: asked
// once per extension (a listing of thousands of files would otherwise ask thousands of times).
struct ShellAnswer {
    int icon;
    CString type;
};
// Folders share the key "/", files use "." followed by their extension. "A.TXT" gives the key
// "..txt" and asks about "file.txt"; a name without an extension asks about "file". The map has no
// lock, so calls must come from one thread.
const ShellAnswer& AnswerFor(LPCWSTR name, BOOL folder) {
    static std::map<std::wstring, ShellAnswer> answers;
    std::wstring key = folder ? L"/" : L".";
    if (!folder && name) {
        const wchar_t* dot = wcsrchr(name, L'.');
        // A dot with a separator after it belongs to a folder name, as in "a.b/c", and is no
        // extension.
        if (dot && !wcspbrk(dot, L"\\/")) {
            std::wstring extension = dot;
            ::CharLowerBuffW(&extension[0], static_cast<DWORD>(extension.size()));
            key += extension;
        }
    }
    auto found = answers.find(key);
    if (found != answers.end()) return found->second;
    // A stand-in name with the extension: the name itself never reaches the shell.
    const CString asked = folder ? CString(L"folder") : CString(L"file") + CString(key.c_str() + 1);
    ShellAnswer answer{CSystemImageList::Global.GetIconOfName(asked, folder),
                       CSystemImageList::Global.GetTypeOfName(asked, folder)};
    // Entries of a std::map do not move when others are added, so the returned reference stays
    // good.
    return answers.emplace(key, answer).first->second;
}

}

int GetServerItemIcon(LPCWSTR name, BOOL folder) { return AnswerFor(name, folder).icon; }

CString GetServerItemType(LPCWSTR name, BOOL folder) { return AnswerFor(name, folder).type; }

int GetSkinIconIndex(int id) { return CSystemImageList::Global.GetIcon(g_skin.GetIconPath(id), FALSE, FALSE); }

CString GetItemLogText(const FILEITEMDATA& item) {
    CString text;
    text.Format(L"0x%08x 0x%08x ID=[%s] Name=[%s] Path=[%s] Alias=[%s] SP=[%s]", item.Flags, item.Rights, item.ID,
                item.Name, item.Path, item.Alias, item.SP);
    return text;
}

CString JoinServerPath(const CString& folder, const CString& name) {
    CString joined = MakePath(PATH_SERVER, folder, name);
    const wchar_t separator = GetPathSeparator(PATH_SERVER);
    // A separator is dropped when the character before it in the joined text is one too, so a run
    // of any length shrinks to its first: "/a//b" becomes "/a/b".
    CString out;
    for (int i = 0; i < joined.GetLength(); ++i)
        if (!(joined[i] == separator && i > 0 && joined[i - 1] == separator)) out += joined[i];
    return out;
}

CString GetServerFolder(const CString& path) {
    CString trimmed = path;
    const wchar_t separator = GetPathSeparator(PATH_SERVER);
    while (trimmed.GetLength() > 1 && trimmed[trimmed.GetLength() - 1] == separator) trimmed = trimmed.Left(trimmed.GetLength() - 1);
    int at = trimmed.ReverseFind(separator);
    // The root "/" has no parent and gives an empty text, as does a name without a separator.
    // "/a/b/" is first trimmed to "/a/b" and then gives "/a".
    if (at < 0 || trimmed.GetLength() == 1) return CString();
    return at == 0 ? CString(separator) : trimmed.Left(at);
}

bool IsSameServerPath(const CString& a, const CString& b) {
    const wchar_t separator = GetPathSeparator(PATH_SERVER);
    // Trimming stops at one character, so "/" does not become equal to an empty path. The
    // comparison is case-sensitive.
    CString x = a, y = b;
    while (x.GetLength() > 1 && x[x.GetLength() - 1] == separator) x = x.Left(x.GetLength() - 1);
    while (y.GetLength() > 1 && y[y.GetLength() - 1] == separator) y = y.Left(y.GetLength() - 1);
    return x == y;
}

void ForwardDragMessage(UINT message, WPARAM, LPARAM lParam) {
    CDragDropManager& drag = CDragDropManager::Global;
    switch (message) {
    // These macros keep the sign: with the mouse captured, a position left of or above the control
    // is negative.
    case WM_MOUSEMOVE: drag.OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); break;
    case WM_LBUTTONUP: drag.OnButtonUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); break;
    case WM_CAPTURECHANGED: drag.OnCaptureChanged(reinterpret_cast<HWND>(lParam)); break;
    default: break;
    }
}

DWORD GetMainStatus() {
    CQuarvSocket* socket = GetMainSocket();
    return socket ? socket->GetStatus() : 0;
}

BOOL IsMainConnected() {
    CQuarvSocket* socket = GetMainSocket();
    return socket && socket->IsConnection();
}

// The ring keeps ownership, so a receiver must not delete the record. Its contents last for the
// next 15 calls; the 16th call after it resets the same slot.
CQuarvParse* CRequestRing::Next() {
    std::unique_ptr<CQuarvParse>& slot = m_records[m_next];
    if (!slot) slot.reset(new CQuarvParse);
    slot->Reset();
    m_current = m_next;
    m_next = (m_next + 1) % SIZE;
    return slot.get();
}

CQuarvParse* CRequestRing::Current() { return m_current < 0 ? Next() : m_records[m_current].get(); }

// The text is put in place of the first "%s" by hand: a language file is data, not a format.
CString FormatLangText(int number, LPCWSTR text) {
    CString out = GetLangText(number);
    int at = out.Find(L"%s");
    // Only the first "%s" is replaced and the inserted text is not searched again. For "Delete
    // %s?" the mark is at 7 and the rest is taken from 9. A text without the mark comes back
    // unchanged.
    if (at >= 0) out = out.Left(at) + (text ? text : L"") + out.Mid(at + 2);
    return out;
}
