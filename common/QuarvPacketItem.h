#pragma once
// One keyed value of a text record: its key, the key's hash, the type mark and the value bytes.
#include <windows.h>
#include <memory>

#define QV_KEY_SIZE 20  // a key holds at most 19 bytes

class CQuarvPacketItem {
public:
    // value may be none: the item then has no value. A key longer than 19 bytes is cut; the
    // record refuses such keys before it makes an item.
    CQuarvPacketItem(const char* key, int hash, const void* value, int length, char mark);
    virtual ~CQuarvPacketItem();

    CQuarvPacketItem(const CQuarvPacketItem&) = delete;
    CQuarvPacketItem& operator=(const CQuarvPacketItem&) = delete;

    bool HasValue() const { return m_pValue != nullptr; }
    // The value bytes followed by a zero byte; none when the item has no value.
    const char* GetValue() const { return m_pValue.get(); }

    int m_nHash;
    char m_szKey[QV_KEY_SIZE];
    int m_nLength;
    char m_cMark;
    std::unique_ptr<char[]> m_pValue;
};
