#pragma once
// The records that the remote tree and the remote file list both build: new folders, deletes,
// the properties and sharing pages, and the transfer items of their builders with the place each
// goes to. Message boxes of both controls too.
#include "control/explorer/FileItemData.h"
#include "common/QuarvParse.h"

class CQuarvBase;

// A message box of the remote controls: the message and the caption are language texts.
int ShowLangBox(CWnd* owner, int text, int caption, UINT type);

// "file"/"make": a folder of that name in the folder's place (its Path, ID and SP).
void BuildMakeRequest(CQuarvParse* request, const CString& name, const FILEITEMDATA& folder);
// "file"/"delete" of an item in its place; without a name the item is the folder its Path names.
void BuildDeleteRequest(CQuarvParse* request, LPCWSTR name, const FILEITEMDATA& item);
// The closing "file"/"delete" with "status" "end" and the folder the items were in.
void BuildDeleteEnd(CQuarvParse* request, const CString& path);

// "file" for the file-information page: the item's flags with the marker bit of the control that
// asks, its Path as "name", the path, size, rights, type text, date, id and alias, its nested record.
void BuildPropertyRecord(CQuarvParse* request, const FILEITEMDATA& item, DWORD marker, const CString& path,
                         const CString& type, const CString& id, const CString& alias);
// The type text a folder without a row of its own shows: the shell's for the program folder.
CString GetFolderTypeText();
// Only the user's own items are shared: another's writes the log line and is refused.
bool IsShareable(const FILEITEMDATA& item, LPCWSTR logLine);

// "file" for the sharing page: "option" "folder" or "file", the path and name, size, no rights.
void BuildShareRecord(CQuarvParse* request, bool folder, const CString& path, const CString& name, LONGLONG size);
// The properties dialog on one page (the file information or the sharing page) with the record,
// owned by the control's parent.
void ShowPropertyPage(CWnd* owner, CQuarvParse* record, int page);

// A transfer builder's target path: a folder target (local or server, 0x2200) joins its Path and
// Name, a server one with the server's separator; any other target is its Path.
CString GetTransferTargetPath(const FILEITEMDATA& target, bool server);

// Where a builder's items go: copies and moves (2104, 2105) to the active form, downloads in the
// embedded program types over the small transfer program's pipe, other downloads to the main
// control. The closing record follows the items: to the active form, or down the pipe, which is
// then closed; the main control gets none (the view asks it to show the transfer window).
class CTransferSink {
public:
    // small: the log line written when the pipe is taken (null: none).
    explicit CTransferSink(int code, LPCWSTR smallLog = nullptr);
    ~CTransferSink();
    CTransferSink(const CTransferSink&) = delete;
    CTransferSink& operator=(const CTransferSink&) = delete;

    // False for an embedded download without a link to the small transfer program: nothing goes.
    bool IsReady() const { return m_ready; }
    bool IsServerSide() const { return m_server; }
    int GetSubCode() const { return m_code; }
    // One item: "file" (sub-command "copy", "move" or none) with the keys of a builder's item.
    void Send(CQuarvParse* item, LPCWSTR name, LONGLONG size, int image, DWORD mode, LPCWSTR type, LPCWSTR path,
              const CString& target, const FILEITEMDATA& ids);
    // The closing record ("status" "end"; embedded: the login record as "info").
    void Finish(CQuarvParse* end);

private:
    void Deliver(CQuarvParse* record);
    int m_code;
    bool m_server;
    bool m_small;
    bool m_ready;
    CQuarvBase* m_outer;
};
