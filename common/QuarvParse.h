#pragma once
// The request and reply record: typed setters and getters over the text record line.
#include "common/QuarvPacket.h"

class CQuarvParse : public CQuarvPacket {
public:
    CQuarvParse();  // empty until reset or parsed
    ~CQuarvParse() override;

    // Defaults of a reset record: the default host, "connect", "none", port 0.
    void Init() override;

    void SetString(const char* key, const wchar_t* text);
    void SetInt(const char* key, int value);
    void SetInt64(const char* key, __int64 value);
    void SetFlag(DWORD bits);
    void SetScrambled(const char* key, const wchar_t* text, const wchar_t* secondKey);
    // The other record's line as it stands, in hex; refused for a line longer than 4095 bytes,
    // whose hex would not fit a line.
    void SetInfo(CQuarvPacket* record);
    void SetHex(const char* key, const BYTE* bytes, int length);
    // Refused when the UTF-8 text is longer than 765 bytes (the base64 buffer).
    void SetBase64(const char* key, const wchar_t* text);
    void SetDigest(const char* key, const wchar_t* text);

    CString GetString(const char* key) const;
    CString GetString(const char* key, const wchar_t* fallback) const;
    int GetInt(const char* key) const;
    int GetInt(const char* key, int fallback) const;
    __int64 GetInt64(const char* key) const;
    __int64 GetInt64(const char* key, __int64 fallback) const;
    DWORD GetFlag() const;
    // A new record owned by the caller (a CFileInfo); none when "info" is absent.
    CQuarvParse* GetInfo() const;
    // Hex-decodes the value into buffer (at most size bytes); the byte count.
    int GetBytes(const char* key, BYTE* buffer, int size) const;

    BOOL IsKey(const char* key) const;
    BOOL Check(const char* key, int value) const;
    BOOL Check(const char* key, __int64 value) const;
    BOOL Check(const char* key, const wchar_t* text) const;
    BOOL IsCommand(const char* word) const;
    BOOL IsSubCommand(const char* word) const;

    CQuarvParse* Clone();
    void Copy(CQuarvPacket* other);
    void CopyKey(CQuarvPacket* other, const char* key);

    // The record as one readable line for the log; passwords and scrambled values are masked.
    CString GetLogText() const;

private:
    static bool IsSecret(const CQuarvPacketItem& item, int depth);
    BOOL CheckBytes(const char* key, const char* bytes, size_t length) const;
};
