/*
 * Fills a request record from one item and the duplicate policy, then builds it after the last
 * field is set.
 */
#include "control/transfer/ServerCopyRequest.h"
#include "control/transfer/FileExistsDialog.h"

bool BuildServerCopyRequest(CQuarvParse& request, const CQuarvFile& item, bool move, DWORD policy) {
    request.SetCommand("file");
    request.SetSubCommand(move ? "move" : "copy");
    if (!move) request.SetFlag(item.m_nFlag);
    // Overwrite is tested first and wins if both bits are set: 0x5 gives "over". Skip, save-as and
    // a zero action leave option null, which yields "start" and a false return.
    const wchar_t* option = (policy & DUP_OVERWRITE) ? L"over" : (policy & DUP_RESUME) ? L"join" : nullptr;
    request.SetString("status", option ? L"exist" : L"start");
    if (option) request.SetString("option", option);
    request.SetString("name", item.m_szName);
    request.SetInt64("size", item.m_nSize);
    request.SetString("path", item.m_szPath);
    request.SetString("target", item.m_szTarget);
    request.SetString("type", (item.m_nFlags & ITEM_FILE) ? L"F" : L"D");
    request.SetString("spath", item.m_szSPath);
    request.SetString("sid", item.m_szSID);
    request.Build();
    return option != nullptr;
}
