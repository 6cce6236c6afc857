/*
 * Describes one transfer item and does its local reads and writes. Init turns the words of a reply
 * into a flag word, whose direction bits decide which folder is local and whether Open prepares
 * writing or reading. Open starts at the done count; after that each read or write advances an
 * offset of its own, while the done count changes only through SetDone and AddDone. Failures leave
 * a system error code in m_dwIoError.
 */
#include "common/QuarvFile.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/QuarvParse.h"
#include "common/SafePath.h"
#include "common/TextConvert.h"
#include "common/TextUtil.h"
#include <cstring>
#include <cwchar>

namespace {

CString WideOf(const char* utf8) {
    CTextConvert text(utf8 ? utf8 : "", TEXT_FORM_UTF8);
    return CString(text.GetWide() ? text.GetWide() : L"");
}

// A null text matches no word, so Init treats a missing status like any status other than "no".
bool Equals(LPCWSTR text, LPCWSTR word) { return text && wcscmp(text, word) == 0; }

// Whether the path names an existing file: opening with no access touches no data, and
// ERROR_ALREADY_EXISTS after OPEN_ALWAYS tells a file that was there from one this call made.
int ExistsQuietly(LPCWSTR path) {
    if (!path || !*path) return 0;
    HANDLE file = CreateFileW(path, 0, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Read at once, because CloseHandle or DeleteFileW could replace the code.
    DWORD error = GetLastError();
    // A file that cannot be opened counts as absent, and so does a folder, which CreateFileW
    // refuses without backup semantics.
    if (file == INVALID_HANDLE_VALUE) return 0;
    CloseHandle(file);
    if (error == ERROR_ALREADY_EXISTS) return 1;
    DeleteFileW(path);
    return 0;
}

}  // namespace

CQuarvFile::CQuarvFile()
    : m_nIndex(0), m_nCount(0), m_nFlags(0), m_nSize(0), m_nSeconds(0), m_nNum(0), m_szPath(), m_szName(),
      m_szTarget(), m_szSPath(), m_szSID(), m_nSequence(0), m_nFlag(0), m_buffer(), m_nDone(0), m_dwIoError(0) {}

// The texts stay in locals until Init has copied them into the item's arrays. A null reply leaves
// a zeroed item.
CQuarvFile::CQuarvFile(int index, const CQuarvParse* reply) : CQuarvFile() {
    if (!reply) return;
    int num = reply->GetInt("num");
    CString sid = reply->GetString("sid");
    CString spath = reply->GetString("spath");
    CString target = reply->GetString("target");
    LONGLONG size = reply->GetInt64("size");
    CString subCommand = WideOf(reply->GetSubCommand());
    CString status = reply->GetString("status");
    CString type = reply->GetString("type");
    CString name = reply->GetString("name");
    CString path = reply->GetString("path");
    DWORD flag = reply->GetFlag();
    Init(index, path, name, type, status, subCommand, size, target, spath, sid, 0, num, flag);
}

CQuarvFile::CQuarvFile(int index, LPCWSTR path, LPCWSTR name, LPCWSTR type, LPCWSTR status, LPCWSTR subCommand,
                       LONGLONG size, LPCWSTR target, LPCWSTR spath, LPCWSTR sid, int seconds, int num, DWORD flag)
    : CQuarvFile() {
    Init(index, path, name, type, status, subCommand, size, target, spath, sid, seconds, num, flag);
}

CQuarvFile::~CQuarvFile() = default;

// The size counts the ending zero and must be at least 1: with size 4, "ABCDE" is stored as "ABC".
// The rest of the field is zeroed, so nothing of a longer old text remains.
void CQuarvFile::CopyText(wchar_t* field, size_t size, LPCWSTR text) {
    size_t n = text ? wcsnlen(text, size) : 0;
    if (n > size - 1) {
        n = size - 1;
        // Never keep half of a surrogate pair.
        if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    }
    if (n) wmemcpy(field, text, n);
    wmemset(field + n, 0, size - n);
}

// Fills an item anew but does not touch an open handle, so an item in use has to be closed first,
// as SetFile does. The done count returns to 0, which makes the next Open for a download empty the
// file.
void CQuarvFile::Init(int index, LPCWSTR path, LPCWSTR name, LPCWSTR type, LPCWSTR status, LPCWSTR subCommand,
                      LONGLONG size, LPCWSTR target, LPCWSTR spath, LPCWSTR sid, int seconds, int num,
                      DWORD flag) {
    m_nIndex = index;
    m_nCount = 0;
    m_nSize = size;
    SetDone(0);
    m_nSeconds = seconds;
    m_nNum = num;
    m_nSequence = 0;
    m_nFlag = flag;

    // Status "no" leaves only this flag, without kind or direction, and Open then refuses the
    // item.
    DWORD flags = ITEM_EXPIRE;
    if (!Equals(status, L"no")) {
        DWORD direction;
        // Status matters only for "none": "client" uploads, any other word downloads. Type "F"
        // with "none" and "client" gives ITEM_UPLOAD, ITEM_FILE and ITEM_WAITING. Other
        // sub-commands than "none" and "move", null included, mean copy.
        if (Equals(subCommand, L"none")) direction = Equals(status, L"client") ? ITEM_UPLOAD : ITEM_DOWNLOAD;
        else if (Equals(subCommand, L"move")) direction = ITEM_MOVE;
        else direction = ITEM_COPY;
        DWORD kind = Equals(type, L"F") ? (ITEM_FILE | ITEM_WAITING) : (ITEM_FOLDER | ITEM_MAKE | ITEM_WAITING);
        flags = direction | kind;
    }
    ChangeFlags(0, flags);
    CopyText(m_szPath, QV_FILE_TEXT_SIZE, path);
    CopyText(m_szName, QV_FILE_TEXT_SIZE, name);
    CopyText(m_szTarget, QV_FILE_TEXT_SIZE, target);
    CopyText(m_szSPath, QV_FILE_TEXT_SIZE, spath);
    CopyText(m_szSID, QV_FILE_SID_SIZE, sid);
}

// Retries until no other thread has changed the word between the read and the exchange, so no
// concurrent change through here is lost. With keep 0xF0 and set 0x01, 0x35 becomes 0x31.
DWORD CQuarvFile::ChangeFlags(DWORD keep, DWORD set) {
    volatile LONG* word = reinterpret_cast<volatile LONG*>(&m_nFlags);
    LONG old, now;
    do {
        old = *word;
        now = static_cast<LONG>((static_cast<DWORD>(old) & keep) | set);
    } while (InterlockedCompareExchange(word, now, old) != old);
    return static_cast<DWORD>(now);
}

void CQuarvFile::SetStatus(DWORD status) {
    // Kind and direction bits in the argument are dropped and the item's own kept, so a status
    // change cannot swap the local and remote folders. The remaining bits are replaced, not added
    // to.
    const DWORD fixed = ITEM_KIND_MASK | ITEM_DIRECTION_MASK;
    ChangeFlags(fixed, status & ~fixed);
}

long CQuarvFile::SendMessage(UINT, WPARAM, LPARAM) { return 0; }

int CQuarvFile::GetSequence() { return m_nSequence; }

int CQuarvFile::Start(int sequence, CQuarvFile*, int) {
    m_nSequence = sequence;
    return 0;
}

LONGLONG CQuarvFile::GetDone() const {
    // Exchanging 0 for 0 changes nothing but reads all 64 bits at once, which a plain read in a
    // 32-bit build does not ensure.
    return InterlockedCompareExchange64(const_cast<LONGLONG*>(&m_nDone), 0, 0);
}

void CQuarvFile::SetDone(LONGLONG done) { InterlockedExchange64(&m_nDone, done); }

// The system call returns the old value, so the bytes are added again: from 100, adding 20 returns
// 120.
LONGLONG CQuarvFile::AddDone(LONGLONG bytes) { return InterlockedExchangeAdd64(&m_nDone, bytes) + bytes; }

CString CQuarvFile::GetLocalPath() const {
    // For a download the target is the local folder and the path the remote one; otherwise the
    // roles are reversed, and GetRemotePath mirrors this. Callers must expect an empty result.
    return MakeSafeLocalPath((m_nFlags & ITEM_DOWNLOAD) ? m_szTarget : m_szPath, m_szName);
}

CString CQuarvFile::GetRemotePath() const {
    return MakePath(PATH_SERVER, (m_nFlags & ITEM_DOWNLOAD) ? m_szPath : m_szTarget, m_szName);
}

int CQuarvFile::IsExist() const { return ExistsQuietly(GetLocalPath()); }

int CQuarvFile::IsExist(LPCWSTR path) { return ExistsQuietly(path); }

LONGLONG CQuarvFile::GetFileSize() const {
    CString path = GetLocalPath();
    return path.IsEmpty() ? 0 : GetFileSize64(path);
}

CString CQuarvFile::GetStatusText() const {
    static const struct { DWORD bit; const wchar_t* word; } kWords[] = {
        {ITEM_FILE, L"File "},         {ITEM_FOLDER, L"Folder "},     {ITEM_MAKE, L"make "},
        {ITEM_COPY, L"copy "},         {ITEM_MOVE, L"move "},         {ITEM_DOWNLOAD, L"download "},
        {ITEM_UPLOAD, L"upload "},     {ITEM_WAITING, L"Waiting "},   {ITEM_RUNNING, L"Ing "},
        {ITEM_COMPLETE, L"Complete "}, {ITEM_ERROR, L"ERROR "},       {ITEM_CANCEL, L"CANCEL "},
        {ITEM_EXPIRE, L"Expire "},
    };
    CString text;
    // Table order sets word order: a waiting file upload reads "File upload Waiting ".
    for (const auto& entry : kWords)
        if (m_nFlags & entry.bit) text += entry.word;
    return text;
}

int CQuarvFile::Open() {
    // A file still open from an earlier run is let go first, so no handle leaks.
    m_pOverlapped.reset();
    m_hFile.Reset();
    m_dwIoError = 0;

    const bool download = (m_nFlags & ITEM_DOWNLOAD) != 0;
    const bool upload = !download && (m_nFlags & ITEM_UPLOAD) != 0;
    CString path = GetLocalPath();
    WriteLog(0x4200, download ? L"[M] Open the file for WRITE, %s" : L"[M] Open the file for READ, %s",
             path.IsEmpty() ? m_szName : path.GetString());

    // To resume, set the done count before Open; it becomes the first offset.
    const LONGLONG offset = GetDone();
    DWORD error = 0;
    if (!download && !upload) error = ERROR_INVALID_FUNCTION;  // nothing local moves for it
    else if (path.IsEmpty()) error = ERROR_INVALID_NAME;       // a name that would leave its folder
    else if (offset < 0) error = ERROR_NEGATIVE_SEEK;
    // The share mode lets others read the file while it is open, but not write to it.
    if (!error) {
        // Plain handles: a read or write at a position is done when the call returns, with no
        // completion to wait for (each such wait costs a round trip to the system).
        HANDLE file = download
            ? CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)
            : CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (file == INVALID_HANDLE_VALUE) error = GetLastError();
        else m_hFile.Reset(file);
    }
    // Only the end of a file kept for a resume may stay; a write from 0 replaces the whole file.
    if (!error && download && offset == 0) {
        // OPEN_ALWAYS keeps old content, so a shorter new file would otherwise end in remains of
        // the old one.
        LARGE_INTEGER zero = {};
        if (!SetFilePointerEx(m_hFile.Get(), zero, nullptr, FILE_BEGIN) || !SetEndOfFile(m_hFile.Get()))
            error = GetLastError();
    }
    if (error) {
        m_hFile.Reset();
        m_dwIoError = error;
        WriteLog(0x4200, L"[E] File Handle is Invalid, %s.", GetErrorText(error).GetString());
        return 0;
    }
    m_pOverlapped.reset(new OVERLAPPED());
    // The 64-bit offset is split in two halves: 5368709120 gives OffsetHigh 1 and Offset
    // 0x40000000.
    m_pOverlapped->Offset = static_cast<DWORD>(static_cast<ULONGLONG>(offset) & 0xFFFFFFFFu);
    m_pOverlapped->OffsetHigh = static_cast<DWORD>(static_cast<ULONGLONG>(offset) >> 32);
    return 1;
}

// Moves bytes at the record's offset without advancing it; the callers do that with the count in
// moved. They must have checked the handle and m_pOverlapped, which is used here untested.
bool CQuarvFile::Positioned(bool write, void* bytes, DWORD count, DWORD& moved, DWORD& error) {
    // The record carries only the offset: with no event, the call itself reports the result.
    OVERLAPPED& at = *m_pOverlapped;
    at.Internal = 0;
    at.InternalHigh = 0;
    at.hEvent = nullptr;
    moved = 0;
    BOOL done = write ? WriteFile(m_hFile.Get(), bytes, count, &moved, &at)
                      : ReadFile(m_hFile.Get(), bytes, count, &moved, &at);
    if (done) {
        error = 0;
        return true;
    }
    error = GetLastError();
    if (error != ERROR_IO_PENDING) return false;
    // A handle opened for overlapped access (not one of Open's) finishes here all the same.
    if (GetOverlappedResult(m_hFile.Get(), &at, &moved, TRUE)) {
        error = 0;
        return true;
    }
    error = GetLastError();
    // A false result has to carry a nonzero code, because callers store it in m_dwIoError, where 0
    // means no error.
    if (error == 0) error = ERROR_GEN_FAILURE;
    return false;
}

void CQuarvFile::AdvanceOffset(DWORD bytes) {
    // Joined to 64 bits so that a carry reaches the high half: Offset 0xFFFFFFF0 plus 0x20 becomes
    // 0x10 with OffsetHigh one more.
    ULONGLONG offset = (static_cast<ULONGLONG>(m_pOverlapped->OffsetHigh) << 32) | m_pOverlapped->Offset;
    offset += bytes;
    m_pOverlapped->Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    m_pOverlapped->OffsetHigh = static_cast<DWORD>(offset >> 32);
}

UINT CQuarvFile::Read(UINT count) {
    // Zero or too large a count means a full piece. The next Read overwrites m_buffer.
    if (count == 0 || count > QV_FILE_PIECE) count = QV_FILE_PIECE;
    return ReadInto(m_buffer, count);
}

// A result of 0 can be an empty request, the end of the file or a failure; only the failure leaves
// m_dwIoError nonzero.
UINT CQuarvFile::ReadInto(void* bytes, UINT count) {
    m_dwIoError = 0;
    if (!bytes || !IsOpen() || !m_pOverlapped) {
        m_dwIoError = bytes ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER;
        WriteLog(0x4200, L"ReadFile %s %s", GetLocalPath().GetString(), GetErrorText(m_dwIoError).GetString());
        return 0;
    }
    if (count == 0) return 0;
    DWORD got = 0, error = 0;
    if (!Positioned(false, bytes, count, got, error)) {
        // A read at an explicit offset reports the end of the file as an error, not as a success
        // with 0 bytes.
        if (error == ERROR_HANDLE_EOF) return 0;  // at or past the end of the file
        m_dwIoError = error;
        WriteLog(0x4200, L"ReadFile %s %s", GetLocalPath().GetString(), GetErrorText(error).GetString());
        return 0;
    }
    // Moves by what arrived: at 900 in a file of 1000 bytes, a request for 512 gets 100, and the
    // next call finds the end.
    AdvanceOffset(got);
    return got;
}

UINT CQuarvFile::Write(const void* bytes, UINT count) {
    m_dwIoError = 0;
    // An empty write succeeds even without an open file, as this test comes before the handle's.
    if (count == 0) return 0;
    if (!bytes || !IsOpen() || !m_pOverlapped) {
        m_dwIoError = bytes ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER;
        WriteLog(0x4200, L"WriteFile %s %s", GetLocalPath().GetString(), GetErrorText(m_dwIoError).GetString());
        return 0;
    }
    DWORD written = 0, error = 0;
    if (!Positioned(true, const_cast<void*>(bytes), count, written, error)) {
        m_dwIoError = error;
        WriteLog(0x4200, L"WriteFile %s %s", GetLocalPath().GetString(), GetErrorText(error).GetString());
        return 0;
    }
    // Advanced before the test for a short write, so the offset matches what reached the disk.
    // Callers detect a short write by comparing the result with their count.
    AdvanceOffset(written);
    if (written < count) {
        // A disk file takes all of a write or reports why; a short one means the disk is full.
        m_dwIoError = ERROR_DISK_FULL;
        WriteLog(0x4200, L"WriteFile %s %s", GetLocalPath().GetString(), GetErrorText(m_dwIoError).GetString());
    }
    return written;
}

// Flags and done count stay, so a later Open continues at GetDone, or empties a download's file if
// that is still 0.
void CQuarvFile::Close() {
    WriteLog(0x4200, L"CQuarvFile::Close %s", GetLocalPath().GetString());
    m_pOverlapped.reset();
    m_hFile.Reset();
}
