#pragma once
// One entry of a transfer queue (a file or a folder, its direction, its local and server places,
// its size, the bytes done and its state) and its local file, read and written at positions that
// start from the bytes already done, which is how a transfer resumes.
#include "frame/Frame.h"
#include "common/KernelHandle.h"
#include <memory>

class CQuarvParse;

// The flag word. The low 16 bits hold the kind, the high 16 bits the direction and the state.
constexpr DWORD ITEM_FILE = 0x100;
constexpr DWORD ITEM_FOLDER = 0x200;
constexpr DWORD ITEM_PAUSED = 0x40000;
constexpr DWORD ITEM_UPLOAD = 0x100000;
constexpr DWORD ITEM_DOWNLOAD = 0x200000;
constexpr DWORD ITEM_COPY = 0x400000;
constexpr DWORD ITEM_MOVE = 0x800000;
constexpr DWORD ITEM_WAITING = 0x1000000;
constexpr DWORD ITEM_RUNNING = 0x2000000;
constexpr DWORD ITEM_COMPLETE = 0x4000000;
constexpr DWORD ITEM_CANCEL = 0x10000000;   // cancelled or skipped
constexpr DWORD ITEM_MAKE = 0x20000000;     // a folder to be made on the target side
constexpr DWORD ITEM_EXPIRE = 0x40000000;   // the server refused the entry
constexpr DWORD ITEM_ERROR = 0x80000000;

constexpr DWORD ITEM_KIND_MASK = 0xFFFF;
constexpr DWORD ITEM_DIRECTION_MASK = ITEM_UPLOAD | ITEM_DOWNLOAD | ITEM_COPY | ITEM_MOVE;

#define QV_FILE_TEXT_SIZE 260   // path, name, target, spath: at most 259 characters
#define QV_FILE_SID_SIZE 64     // sid: at most 63 characters
#define QV_FILE_PIECE 8000      // the most one Read asks for: one transfer frame
#define QV_FILE_BUFFER_SIZE 8004

class CQuarvFile : public CObject {
public:
    CQuarvFile();
    // Takes "num", "sid", "spath", "target", "size", the sub-command, "status", "type", "name",
    // "path" and "flag" of the reply; a null reply gives the empty item.
    CQuarvFile(int index, const CQuarvParse* reply);
    CQuarvFile(int index, LPCWSTR path, LPCWSTR name, LPCWSTR type, LPCWSTR status, LPCWSTR subCommand,
               LONGLONG size, LPCWSTR target, LPCWSTR spath, LPCWSTR sid, int seconds, int num, DWORD flag);
    // Does not close the file: the owner closes it.
    ~CQuarvFile() override;

    // Fills the fields (count, done and sequence 0) and derives the flag word: status "no" is
    // ITEM_EXPIRE alone; else sub-command "none" is an upload for status "client" and a download
    // for any other, "move" a move, anything else a copy; type "F" a file, any other a folder to make.
    // Texts longer than their fields are cut.
    void Init(int index, LPCWSTR path, LPCWSTR name, LPCWSTR type, LPCWSTR status, LPCWSTR subCommand,
              LONGLONG size, LPCWSTR target, LPCWSTR spath, LPCWSTR sid, int seconds, int num, DWORD flag);

    // Replaces the state bits of the flag word with the argument's. The kind and the direction are
    // the item's for its whole life and survive whatever the argument holds, so the local path and
    // the open mode never change with the state.
    void SetStatus(DWORD status);
    DWORD GetDirection() const { return m_nFlags & ITEM_DIRECTION_MASK; }
    int IsComplete() const { return (m_nFlags & ITEM_COMPLETE) != 0; }
    int IsRunning() const { return (m_nFlags & ITEM_RUNNING) != 0; }
    // Called before the counters are read; nothing to bring up to date here.
    int Update() { return 1; }

    // Hooks of the transfer workers; the plain item has none.
    virtual long SendMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual int GetSequence();
    virtual int Start(int sequence, CQuarvFile* total, int extra);

    // One write of any size at the current offset, done when it returns. Returns the bytes written;
    // fewer than count (0 included) means the write failed or was cut short, and GetIoError says why.
    virtual UINT Write(const void* bytes, UINT count);
    // Reads up to count bytes into m_buffer at the current offset (QV_FILE_PIECE for 0 or for more).
    // Returns the bytes read; 0 at the end of the file and on a failure, told apart by IsIoError.
    virtual UINT Read(UINT count);
    // Opens the local file: an upload for reading (it must exist), a download for writing (made
    // when missing). The offset starts at the done count; a download from 0 also empties the
    // file, so nothing of an older, longer file survives. 1 done, 0 failed (logged).
    virtual int Open();
    // Closes the file; a second Close only logs. Virtual, so that an item with a worker is
    // never closed under it.
    virtual void Close();
    // Read of any size into the caller's buffer at the current offset (Read's piece goes through
    // it too); the same results as Read. Uploads read their file ahead with it in large blocks.
    virtual UINT ReadInto(void* bytes, UINT count);

    BOOL IsOpen() const { return m_hFile ? TRUE : FALSE; }
    // The open file, or INVALID_HANDLE_VALUE.
    HANDLE GetFileHandle() const { return m_hFile ? m_hFile.Get() : INVALID_HANDLE_VALUE; }
    // The error of the last Read, Write or Open: 0 after a success and at the end of the file.
    DWORD GetIoError() const { return m_dwIoError; }
    BOOL IsIoError() const { return m_dwIoError != 0 ? TRUE : FALSE; }

    // The local folder (target for a download, path otherwise) joined with the name. Empty when
    // the name or the folder would lead anywhere else than into that folder; such an item opens
    // no file and reports no local file.
    CString GetLocalPath() const;
    // The server folder (path for a download, target otherwise) joined with the name.
    CString GetRemotePath() const;
    // Whether the local file exists (a file the test had to make is removed again).
    int IsExist() const;
    static int IsExist(LPCWSTR path);
    // Size of the local file as the file system lists it; 0 when it does not exist.
    LONGLONG GetFileSize() const;
    // The words of the set bits, kind first, each followed by a blank.
    CString GetStatusText() const;

    // The bytes done are read by the progress timer while a worker adds to them: whole 64-bit
    // accesses on every architecture.
    LONGLONG GetDone() const;
    void SetDone(LONGLONG done);
    LONGLONG AddDone(LONGLONG bytes);

    int m_nIndex;        // the queue row the item was made for
    int m_nCount;        // a counter of the owner (rows added, in a queue's total item)
    DWORD m_nFlags;      // the flag word
    LONGLONG m_nSize;    // bytes of the file; for a folder what the server reported
    int m_nSeconds;      // elapsed seconds, counted by the owner
    int m_nNum;          // the server's number of the entry ("num")
    wchar_t m_szPath[QV_FILE_TEXT_SIZE];    // upload: the local folder; download: the server folder
    wchar_t m_szName[QV_FILE_TEXT_SIZE];
    wchar_t m_szTarget[QV_FILE_TEXT_SIZE];  // upload: the server folder; download: the local folder
    wchar_t m_szSPath[QV_FILE_TEXT_SIZE];   // "spath"
    wchar_t m_szSID[QV_FILE_SID_SIZE];      // "sid"
    int m_nSequence;     // the number given to Start
    DWORD m_nFlag;       // the reply's "flag"
    BYTE m_buffer[QV_FILE_BUFFER_SIZE];

protected:
    // Every change of the flag word, as one atomic step: the bits of keep stay, set's are added.
    // The owner's thread changes the state while a worker marks the item paused.
    DWORD ChangeFlags(DWORD keep, DWORD set);
    // One read or write at the current offset, finished when it returns; false with the error.
    bool Positioned(bool write, void* bytes, DWORD count, DWORD& moved, DWORD& error);
    void AdvanceOffset(DWORD bytes);
    static void CopyText(wchar_t* field, size_t size, LPCWSTR text);

    alignas(8) volatile LONGLONG m_nDone;   // bytes moved; the resume offset at Open
    std::unique_ptr<OVERLAPPED> m_pOverlapped;  // the file offset; only while the file is open
    CKernelHandle m_hFile;
    DWORD m_dwIoError;
};
