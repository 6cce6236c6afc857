/*
 * Stores server lists as fixed-size records, leaving the disk work to CQuarvFile. Replies must
 * arrive in order: "start" chooses and opens the file, each "next" writes at the offset the base
 * class advances, "end" closes it. With equal records, the fourth begins at byte 1536.
 */
#include "common/QuarvDataFile.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/QuarvParse.h"
#include <cstring>

CQuarvDataFile::CQuarvDataFile() : m_nListCount(0) {}

CQuarvDataFile::~CQuarvDataFile() = default;

void CQuarvDataFile::SetFile(LPCWSTR name, DWORD direction, BOOL reset) {
    // An open list (a "start" never ended) would keep the old file from being replaced.
    if (IsOpen()) Close();
    CString folder = GetAppDataFolder();
    // The folder is passed as both path and target, so either direction resolves to the same local
    // file. With "none", the word "client" makes an upload item, "server" a download item.
    Init(0, folder, name, L"F", direction == ITEM_DOWNLOAD ? L"server" : L"client", L"none", 0, folder, L"", L"",
         0, 0, 0);
    WriteLog(LOG_LEVEL, L"[M] App Path = %s", folder.GetString());
    if (reset) {
        CString path = GetLocalPath();
        if (!path.IsEmpty()) DeleteFileW(path);
    }
}

int CQuarvDataFile::OnProcList(const CQuarvParse* reply) {
    if (!reply) return 0;
    if (reply->Check("status", L"start")) {
        CString option = reply->GetString("option");
        if (option == L"dept") SetDept(ITEM_DOWNLOAD, TRUE);
        else if (option == L"id") SetUser(ITEM_DOWNLOAD, TRUE);
        else if (option == L"over" || option == L"new") SetBackup(ITEM_DOWNLOAD, TRUE);
        else SetDuty(ITEM_DOWNLOAD, TRUE);
        ++m_nListCount;
        // A failed Open is not reported here; the following "next" replies return -1.
        Open();
        return 0;
    }
    if (reply->Check("status", L"next")) {
        const char* line = reply->GetText();
        size_t length = strnlen(line, QV_LINE_SIZE);
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
        if (length > QV_DATA_RECORD_SIZE) {
            // A cut line would be read back as a different record.
            WriteLog(LOG_LEVEL, L"[E] List record of %d bytes is longer than %d, not stored.", static_cast<int>(length),
                     QV_DATA_RECORD_SIZE);
            return -1;
        }
        char record[QV_DATA_RECORD_SIZE] = {};
        memcpy(record, line, length);
        return Write(record, QV_DATA_RECORD_SIZE) == QV_DATA_RECORD_SIZE ? 0 : -1;
    }
    if (reply->Check("status", L"end")) Close();
    return 0;
}
