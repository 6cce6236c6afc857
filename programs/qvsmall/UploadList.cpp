/*
 * Turns the INI upload list into the kind of records that also arrive on the pipe.
 * ReadUploadListFile reads the user, the target and then the numbered sources, in that order
 * because each row carries the target. CLumbrelDlg::ReadUploadList copies the login first, then
 * passes the rows and a closing end record to OnPipeReceive. A bad source costs only its own row,
 * while a refused target stops the reading with the login kept.
 */
#include "programs/qvsmall/UploadList.h"
#include "programs/qvsmall/LumbrelDlg.h"
#include "common/Log.h"
#include "frame/UniqueHandle.h"
#include <shellapi.h>
#include <string>

namespace {

// Missing covers an absent key and an empty value alike; with TooLong the output string stays
// empty.
enum class Value { Missing, Read, TooLong };

// One value of the list; a value that does not fit its limit is reported, not cut.
Value ReadValue(const CString& path, const wchar_t* section, const wchar_t* key, int limit, CString& out) {
    out.Empty();
    // The call returns at most the buffer size less one, so one spare character tells a cut value
    // from one that just fits. With limit 59 the buffer has 61: a value of 59 returns 59 and
    // passes, one of 60 or more returns 60 and is too long.
    std::wstring buffer(static_cast<size_t>(limit) + 2, L'\0');
    DWORD length = ::GetPrivateProfileStringW(section, key, L"", &buffer[0], static_cast<DWORD>(buffer.size()), path);
    if (length > static_cast<DWORD>(limit)) return Value::TooLong;
    buffer.resize(length);
    out = buffer.c_str();
    return out.IsEmpty() ? Value::Missing : Value::Read;
}

// Falls back to index 0 when the shell gives no icon, so a missing icon does not cost the row.
int SmallIconIndex(const CString& path) {
    SHFILEINFOW info{};
    if (!::SHGetFileInfoW(path, 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON)) return 0;
    return info.iIcon;
}

// The row of a source, or null when the source cannot be read.
std::unique_ptr<CQuarvParse> SourceRow(CString source, const CString& target, const CString& key) {
    while (source.GetLength() > 3 && source[source.GetLength() - 1] == L'\\') source = source.Left(source.GetLength() - 1);
    // Trailing backslashes are gone by now, so "C:\data\" is looked up as "C:\data"; the length
    // test above keeps "C:\" whole, since "C:" would not name the root.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(source, GetFileExInfoStandard, &data)) {
        // Fetched before logging, which may change the thread's last error.
        DWORD error = ::GetLastError();
        WriteLog(LOG_LEVEL, L"[QVSMALL:SOURCE] %s is left out: it cannot be read (%lu).", key.GetString(), error);
        return nullptr;
    }
    const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    LONGLONG size = 0;
    if (!folder) {
        // A file the list names must be readable now; a row that fails later helps no one.
        CKernelHandle file(::CreateFileW(source, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            DWORD error = ::GetLastError();
            WriteLog(LOG_LEVEL, L"[QVSMALL:SOURCE] %s is left out: it cannot be opened for reading (%lu).",
                     key.GetString(), error);
            return nullptr;
        }
        // The size comes from the opened file; a folder's row keeps 0.
        LARGE_INTEGER length{};
        if (!::GetFileSizeEx(file.Get(), &length)) return nullptr;
        size = length.QuadPart;
    }
    // "C:\docs\a.txt" has its last backslash at 7: the name is "a.txt" and the path "C:\docs".
    // Without a backslash the whole source is the name and the path is empty.
    const int slash = source.ReverseFind(L'\\');
    std::unique_ptr<CQuarvParse> row(new CQuarvParse());
    row->Reset();
    row->SetCommand("file");
    row->SetString("name", slash >= 0 ? source.Mid(slash + 1).GetString() : source.GetString());
    row->SetInt64("size", size);
    row->SetInt("num", SmallIconIndex(source));
    row->SetString("status", L"client");
    row->SetString("type", folder ? L"D" : L"F");
    row->SetString("path", slash >= 0 ? source.Left(slash).GetString() : L"");
    row->SetString("target", target);
    row->Build();
    return row;
}

}

void ReadUploadListFile(const CString& path, UploadList& list) {
    // Cleared first, so that an early return leaves no values from a previous reading.
    list.login.Reset();
    list.rows.clear();

    CString domain, id, password;
    const Value domainRead = ReadValue(path, L"USER", L"domain", UPLOAD_USER_VALUE_SIZE, domain);
    const Value idRead = ReadValue(path, L"USER", L"id", UPLOAD_USER_VALUE_SIZE, id);
    const Value passwordRead = ReadValue(path, L"USER", L"pw", UPLOAD_USER_VALUE_SIZE, password);
    // One value over the limit refuses the whole user. A missing id or password does not: the
    // domain alone decides whether a login is built.
    if (domainRead == Value::TooLong || idRead == Value::TooLong || passwordRead == Value::TooLong) {
        WriteLog(LOG_LEVEL, L"[QVSMALL:USER] The user is refused: a value is longer than %d characters.",
                 UPLOAD_USER_VALUE_SIZE);
    } else if (!domain.IsEmpty()) {
        list.login.SetCommand("login");
        list.login.SetString("domain", domain);
        list.login.SetString("id", id);
        list.login.SetScrambled("pw", password, id);
        list.login.Build();
    }
    ::SecureZeroMemory(password.GetBuffer(), static_cast<size_t>(password.GetLength()) * sizeof(wchar_t));
    password.ReleaseBuffer(0);

    CString target;
    // Only a target that is too long ends the reading; a missing one leaves the target empty and
    // the sources are still queued.
    if (ReadValue(path, L"TARGET", L"target", UPLOAD_PATH_VALUE_SIZE, target) == Value::TooLong) {
        WriteLog(LOG_LEVEL, L"[QVSMALL:TARGET] The target is refused: longer than %d characters; nothing is queued.",
                 UPLOAD_PATH_VALUE_SIZE);
        return;
    }
    WriteLog(LOG_LEVEL, L"[QVSMALL:TARGET] %s", target.GetString());

    for (int n = 1;; ++n) {
        CString key;
        key.Format(L"source%d", n);
        CString source;
        const Value read = ReadValue(path, L"SOURCE", key, UPLOAD_PATH_VALUE_SIZE, source);
        // The numbers must run without a gap: with source1 and source3 only, the missing source2
        // ends the list. A refused source uses up its number and the loop goes on.
        if (read == Value::Missing || source.CompareNoCase(L"___END___") == 0) break;
        if (read == Value::TooLong) {
            WriteLog(LOG_LEVEL, L"[QVSMALL:SOURCE] %s is refused: longer than %d characters.", key.GetString(),
                     UPLOAD_PATH_VALUE_SIZE);
            continue;
        }
        WriteLog(LOG_LEVEL, L"[QVSMALL:SOURCE] %s ==> %s", key.GetString(), source.GetString());
        if (std::unique_ptr<CQuarvParse> row = SourceRow(source, target, key)) list.rows.push_back(std::move(row));
    }
}

void CLumbrelDlg::ReadUploadList() {
    UploadList list;
    ReadUploadListFile(m_strUploadList, list);
    // A zero length means that no login was built; m_login then keeps what it held.
    if (list.login.GetLength() > 0) m_login.Copy(&list.login);
    // The list still owns the rows and frees them on return, so the receiver may use the pointer
    // only during the call.
    for (auto& row : list.rows) OnPipeReceive(MM_RECEIVE, reinterpret_cast<LPARAM>(row.get()));
    // Sent even when no row was queued, so that the receiver learns in each case that the list is
    // over.
    CQuarvParse end;
    end.Reset();
    end.SetCommand("file");
    end.SetString("status", L"end");
    end.Build();
    OnPipeReceive(MM_RECEIVE, reinterpret_cast<LPARAM>(&end));
}
