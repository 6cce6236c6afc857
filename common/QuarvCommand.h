#pragma once
// A request record in a binary layout: a 6-byte header (command code, option, the body length
// as four decimal digits) and a body of zero-ended fields: the procedure name, then sub-fields
// "name value". Texts go in as UTF-8 and come out read as UTF-8.
#include "frame/Object.h"
#include "frame/String.h"
#include <memory>
#include <string>

class CQuarvCommand : public CObject {
    DECLARE_DYNAMIC(CQuarvCommand)
public:
    enum { DEFAULT_CAPACITY = 8192, HEADER_SIZE = 6, PROC_MAX = 10, INFO_MAX = 1024 };

    CQuarvCommand();
    explicit CQuarvCommand(int capacity);
    ~CQuarvCommand() override;

    void Clear();        // empty body, found position 0, both buffers zeroed
    void ClearTmp();     // zeroes the work buffer
    void ClearHeader();  // zeroes the header

    // Clear, then the procedure name and its zero byte.
    void SetProc(LPCWSTR name);
    // The body's first bytes up to a zero byte, at most PROC_MAX; empty for an empty body.
    CString GetProc() const;

    // A present sub-field is replaced in place, else the sub-field is appended. Nothing is
    // written when the body would outgrow the capacity.
    void SetSub(LPCWSTR name, LPCWSTR text);
    // Always appends: name, blank, the bytes unchanged, a zero byte.
    void SetSub(LPCWSTR name, const BYTE* bytes, int count);
    void SetSub(LPCWSTR name, int value);
    void SetSub(LPCWSTR name, UINT value);
    void SetSub(LPCWSTR name, __int64 value);

    void SetFlag(DWORD flag);  // "FLAG" as "0x%08x"
    DWORD GetFlag();           // 0 when absent or empty
    // "INFO": base64 of the other record's body (refused above 765 bytes of body).
    void SetInfo(const CQuarvCommand* other);
    // A new record owned by the caller, decoded from "INFO" (at most 1024 bytes); none when
    // the sub-field is absent or holds no data.
    CQuarvCommand* GetInfo();

    // Looks for the bytes zero, name, blank in the body. When found, copies the value into the
    // work buffer (count bytes, or up to its zero byte when count is 0), records the position of
    // the name and returns TRUE.
    BOOL IsSub(LPCWSTR name, int count = 0);
    CString GetSub(LPCWSTR name);
    // The work buffer after IsSub (zeroed when the sub-field is absent).
    const BYTE* GetSub(LPCWSTR name, int count);
    int GetSubInt(LPCWSTR name);
    __int64 GetSubLong(LPCWSTR name);
    // Removes the sub-field from its name through its zero byte; FALSE when absent.
    BOOL DeleteSub(LPCWSTR name);
    // Resizes the sub-field's place to the new value and writes it; appends when absent. FALSE
    // when the body would outgrow the capacity.
    BOOL ReplaceSub(LPCWSTR name, LPCWSTR text);

    BOOL Check(LPCWSTR proc) const;
    BOOL Check(LPCWSTR name, LPCWSTR text);
    BOOL Check(LPCWSTR name, int value);
    BOOL Check(LPCWSTR name, __int64 value);

    // The body as one text, each zero byte shown as a blank, up to a zero byte followed by DATA.
    CString GetString() const;
    int Length() const { return m_nLength; }
    BOOL IsEmpty() const { return m_nLength == 0 ? TRUE : FALSE; }
    const BYTE* GetCommand() const { return m_pBody.get(); }
    int GetCapacity() const { return m_nCapacity; }
    int GetFoundPosition() const { return m_nFound; }

    // Clear, then the bytes (at most the capacity) become the body.
    void Load(const BYTE* bytes, int count);
    void Load(LPCWSTR) {}
    // Loads the other's body, at most the capacity.
    void Copy(const CQuarvCommand* other);
    // Copies one sub-field of the other by SetSub; the UTF-8 length of the name.
    int Copy(CQuarvCommand* other, LPCWSTR name);
    // A new record, owned by the caller, with capacity Length() + 30.
    CQuarvCommand* Clone() const;

    static CString MAKESUB(LPCWSTR first, LPCWSTR second, LPCWSTR third = nullptr);

    // The header with the body length as four digits; none (a zeroed header) for a body of
    // 10000 bytes or more, which four digits cannot hold.
    const BYTE* SetHeader(BYTE code, BYTE option);
    void SetHeader(const BYTE* header);
    BYTE GetHeader() const { return m_header[0]; }
    BYTE GetHeaderOption() const { return m_header[1]; }
    int GetHeaderSize() const { return HEADER_SIZE; }
    const BYTE* GetHeaderBuffer() const { return m_header; }
    int GetBodySize() const;
    // The six header bytes as text, zero bytes shown as '?' and blanks as '_'.
    CString GetHeaderString() const;

private:
    CQuarvCommand(const CQuarvCommand&) = delete;
    CQuarvCommand& operator=(const CQuarvCommand&) = delete;

    // The place of a sub-field: the start of its name and the index just past its zero byte.
    bool FindSub(const std::string& name, int& start, int& end) const;
    bool Append(const std::string& name, const BYTE* value, int count);

    int m_nFound;
    std::unique_ptr<BYTE[]> m_pWork;
    std::unique_ptr<BYTE[]> m_pBody;
    int m_nLength;
    int m_nCapacity;
    BYTE m_header[HEADER_SIZE + 1];
};
