#pragma once
// Lists that the server sends in bulk ("list" replies), kept on the local disk: one file of
// 512-byte records per list in the folder lumbrel of the user's application-data folder, each
// record one received line followed by zero bytes.
#include "common/QuarvFile.h"

class CQuarvParse;

#define QV_DATA_RECORD_SIZE 512

class CQuarvDataFile : public CQuarvFile {
public:
    CQuarvDataFile();
    ~CQuarvDataFile() override;

    // Points the item at the file: ITEM_DOWNLOAD prepares writing (the list comes from the
    // server), any other direction reading. With reset the file is deleted first. A file still
    // open is closed. The done count is 0 afterwards.
    void SetFile(LPCWSTR name, DWORD direction, BOOL reset);
    void SetDept(DWORD direction, BOOL reset) { SetFile(L"db.dept", direction, reset); }
    void SetDuty(DWORD direction, BOOL reset) { SetFile(L"db.duty", direction, reset); }
    void SetUser(DWORD direction, BOOL reset) { SetFile(L"db.user", direction, reset); }
    void SetShared(DWORD direction, BOOL reset) { SetFile(L"db.shared", direction, reset); }
    void SetSUser(DWORD direction, BOOL reset) { SetFile(L"db.suser", direction, reset); }
    void SetBackup(DWORD direction, BOOL reset) { SetFile(L"db.backup", direction, reset); }

    CString GetDataPath() const { return GetLocalPath(); }

    // One step of a list by the reply's "status": "start" empties and opens the file of its
    // "option", "next" writes the reply's line as one record, "end" closes the file. 0, or -1 when
    // a record is refused (a line longer than a record is never cut) or could not be written.
    int OnProcList(const CQuarvParse* reply);

    int m_nListCount;  // lists started
};
