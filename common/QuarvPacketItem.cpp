/*
 * Builds one record item with its own copy of key and value; the zero byte added after the value
 * lets it be read as text, while m_nLength still counts any inner zero bytes.
 */
#include "common/QuarvPacketItem.h"
#include <cstring>

CQuarvPacketItem::CQuarvPacketItem(const char* key, int hash, const void* value, int length, char mark)
    : m_nHash(hash), m_nLength(0), m_cMark(mark) {
    memset(m_szKey, 0, sizeof(m_szKey));
    if (key) strncpy(m_szKey, key, sizeof(m_szKey) - 1);
    // A null value leaves m_pValue empty, whereas length 0 with a real pointer allocates one zero
    // byte, so HasValue tells the two apart.
    if (value) {
        if (length < 0) length = 0;
        m_pValue.reset(new char[static_cast<size_t>(length) + 1]);
        memcpy(m_pValue.get(), value, static_cast<size_t>(length));
        m_pValue[static_cast<size_t>(length)] = 0;
        m_nLength = length;
    }
}

CQuarvPacketItem::~CQuarvPacketItem() = default;
