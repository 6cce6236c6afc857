/*
 * Puts typed values on top of the record: each setter turns its value into text bytes with a mark,
 * and the getters choose the decoding from that mark or from the type asked for. Whole records can
 * travel inside another one as hex under "info", and copies are made by building one record's line
 * and parsing it into the other. For logs a separate text is put together in which secret values
 * are masked, so the line itself should not be logged in its place.
 */
#include "common/QuarvParse.h"
#include "common/Base64.h"
#include "common/FileInfo.h"
#include "common/HexText.h"
#include "common/MD5.h"
#include "common/TextConvert.h"
#include "common/TextScrambler.h"
#include <cstring>
#include <string>
#include <vector>

namespace {

// Decimal text as the C runtime's atoi reads it: blanks, an optional sign, leading digits.
__int64 ReadDecimal(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Unsigned arithmetic wraps instead of overflowing, which also makes the negation work: "-12"
    // collects 12, and 0 - 12 cast back to signed is -12. Reading stops at the first other
    // character, so "42x" gives 42.
    unsigned __int64 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<unsigned>(*p - '0');
    return static_cast<__int64>(negative ? 0 - value : value);
}

const char kMask[] = "****";

}  // namespace

CQuarvParse::CQuarvParse() = default;

CQuarvParse::~CQuarvParse() = default;

// The words are set with CopyWord because SetCommand calls Reset, which calls this method again
// and would never end. After SetCommand the sub-command is therefore "none" until SetSubCommand is
// called.
void CQuarvParse::Init() {
    CQuarvPacket::Init();
    SetHost(GetDefaultRecordHost());
    CopyWord(m_szCommand, sizeof(m_szCommand), "connect", 7);
    CopyWord(m_szSubCommand, sizeof(m_szSubCommand), "none", 4);
    m_nPort = 0;
}

void CQuarvParse::SetString(const char* key, const wchar_t* text) {
    CTextConvert utf8(text ? text : L"");
    SetValue(key, utf8.GetUtf8(), utf8.GetUtf8Length(), VALUE_TEXT);
}

void CQuarvParse::SetInt(const char* key, int value) {
    SetValue(key, std::to_string(value).c_str());
}

void CQuarvParse::SetInt64(const char* key, __int64 value) {
    SetValue(key, std::to_string(static_cast<long long>(value)).c_str());
}

void CQuarvParse::SetFlag(DWORD bits) {
    char text[16];
    _snprintf(text, sizeof(text), "0x%08lx", static_cast<unsigned long>(bits));
    text[sizeof(text) - 1] = 0;
    SetValue("flag", text);
}

void CQuarvParse::SetScrambled(const char* key, const wchar_t* text, const wchar_t* secondKey) {
    CTextConvert hex(EncodeText(text, secondKey));
    SetValue(key, hex.GetAnsi(), hex.GetResultLength(), VALUE_SCRAMBLED);
}

// Takes the record's line as it stands, so Build or Parse must have run on it before; otherwise
// the length is 0 and an empty value is stored. Hex doubles the size, so more than (8192 - 2) / 2
// = 4095 bytes are refused and an earlier "info" stays in place.
void CQuarvParse::SetInfo(CQuarvPacket* record) {
    if (!record) return;
    int length = record->GetLength();
    if (length < 0) length = 0;
    if (length > (QV_LINE_SIZE - 2) / 2) return;
    std::vector<char> hex(2 * static_cast<size_t>(length) + 1);
    BytesToHex(reinterpret_cast<const BYTE*>(record->GetText()), hex.data(), length);
    SetValue("info", hex.data(), 2 * length, VALUE_HEX);
}

void CQuarvParse::SetHex(const char* key, const BYTE* bytes, int length) {
    if (!bytes || length < 0) length = 0;
    std::vector<char> hex(2 * static_cast<size_t>(length) + 1);
    BytesToHex(bytes, hex.data(), length);
    SetValue(key, hex.data(), 2 * length, VALUE_HEX);
}

void CQuarvParse::SetBase64(const char* key, const wchar_t* text) {
    CTextConvert utf8(text ? text : L"");
    char encoded[CBase64::BUFFER_SIZE];
    int count = sizeof(encoded);
    CBase64 codec;
    // An empty text is stored as a value of no bytes and goes out as "key=$", which Parse reads
    // back as present but empty. An empty text from SetString goes out as "key=" and no longer
    // counts for IsKey after parsing.
    if (utf8.GetUtf8Length() == 0) {
        SetValue(key, "", 0, VALUE_BASE64);
        return;
    }
    // When encoding fails nothing is stored, and a value the key already had remains.
    if (codec.Encode(reinterpret_cast<const BYTE*>(utf8.GetUtf8()), encoded, utf8.GetUtf8Length(), count) <= 0)
        return;
    SetValue(key, encoded, count - 1, VALUE_BASE64);
}

void CQuarvParse::SetDigest(const char* key, const wchar_t* text) {
    CTextConvert utf8(text ? text : L"");
    CMD5 md5(utf8.GetUtf8());
    SetValue(key, md5.GetDigest(), VALUE_DIGEST);
}

CString CQuarvParse::GetString(const char* key) const {
    return GetString(key, L"");
}

// The fallback is returned only for an absent key; a key without a value gives the empty text. For
// a scrambled value it is also handed to DecodeText, in the place where SetScrambled gives
// secondKey to EncodeText, so callers must pass the matching text there.
CString CQuarvParse::GetString(const char* key, const wchar_t* fallback) const {
    const CQuarvPacketItem* item = FindItem(key);
    if (!item) return CString(fallback);
    if (!item->HasValue()) return CString();
    switch (item->m_cMark) {
    case VALUE_SCRAMBLED:
        return DecodeText(CTextConvert(item->GetValue()).GetWide(), fallback);
    case VALUE_BASE64: {
        // Refused beyond the 1024-byte buffer: the empty text.
        CString text;
        CBase64 codec;
        codec.DecodeToString(item->GetValue(), text, item->m_nLength);
        return text;
    }
    case VALUE_DIGEST:
        return CString(CTextConvert(item->GetValue()).GetWide());
    // Hex stands for bytes, not text; GetBytes and GetInfo read it.
    case VALUE_HEX:
        return CString();
    default:
        return CString(CTextConvert(item->GetValue(), TEXT_FORM_UTF8).GetWide());
    }
}

int CQuarvParse::GetInt(const char* key) const {
    return GetInt(key, 0);
}

// The fallback also serves a key without a value, but a value that is no number gives 0. The cast
// keeps the low 32 bits, so "4294967298" reads as 2; GetInt64 returns it whole.
int CQuarvParse::GetInt(const char* key, int fallback) const {
    if (!IsKey(key)) return fallback;
    return static_cast<int>(ReadDecimal(GetValue(key, "")));
}

__int64 CQuarvParse::GetInt64(const char* key) const {
    return GetInt64(key, 0);
}

__int64 CQuarvParse::GetInt64(const char* key, __int64 fallback) const {
    if (!IsKey(key)) return fallback;
    return ReadDecimal(GetValue(key, ""));
}

// Reads what SetFlag writes: "0x0000001f" gives 1 * 16 + 15 = 31. Without a lower-case "0x" in
// front the result is 0, and with more than eight digits only the last eight count.
DWORD CQuarvParse::GetFlag() const {
    const char* text = GetValue("flag", "");
    if (text[0] != '0' || text[1] != 'x') return 0;
    DWORD bits = 0;
    const char* p = text + 2;
    for (;; ++p) {
        int d;
        if (*p >= '0' && *p <= '9') d = *p - '0';
        else if (*p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
        else break;
        bits = (bits << 4) | static_cast<DWORD>(d);
    }
    return p == text + 2 ? 0 : bits;
}

// The caller owns the returned object. Null means only that the key is absent: the result of Parse
// is not passed on, so an empty or unreadable value still yields an object.
CQuarvParse* CQuarvParse::GetInfo() const {
    const CQuarvPacketItem* item = FindItem("info");
    if (!item) return nullptr;
    int count = item->HasValue() ? item->m_nLength / 2 : 0;
    std::vector<BYTE> bytes(static_cast<size_t>(count) + 1, 0);
    if (count) HexToBytes(item->GetValue(), bytes.data(), count);
    CFileInfo* info = new CFileInfo;
    info->Reset();
    info->Parse(reinterpret_cast<const char*>(bytes.data()), count);
    return info;
}

int CQuarvParse::GetBytes(const char* key, BYTE* buffer, int size) const {
    const CQuarvPacketItem* item = FindItem(key);
    if (!item || !item->HasValue() || !buffer || size <= 0) return 0;
    // Two digits make a byte, so an odd last digit is dropped. The mark is not looked at; the key
    // must be one that holds hex.
    int count = item->m_nLength / 2;
    if (count > size) count = size;
    HexToBytes(item->GetValue(), buffer, count);
    return count;
}

BOOL CQuarvParse::IsKey(const char* key) const {
    const CQuarvPacketItem* item = FindItem(key);
    return item && item->HasValue();
}

// Compares the stored bytes without decoding, so the match must be exact: a stored "07" fails
// Check with 7, although GetInt reads it as 7.
BOOL CQuarvParse::CheckBytes(const char* key, const char* bytes, size_t length) const {
    const CQuarvPacketItem* item = FindItem(key);
    if (!item || !item->HasValue()) return FALSE;
    return static_cast<size_t>(item->m_nLength) == length && memcmp(item->GetValue(), bytes, length) == 0;
}

BOOL CQuarvParse::Check(const char* key, int value) const {
    std::string text = std::to_string(value);
    return CheckBytes(key, text.data(), text.size());
}

BOOL CQuarvParse::Check(const char* key, __int64 value) const {
    std::string text = std::to_string(static_cast<long long>(value));
    return CheckBytes(key, text.data(), text.size());
}

BOOL CQuarvParse::Check(const char* key, const wchar_t* text) const {
    CTextConvert utf8(text ? text : L"");
    return CheckBytes(key, utf8.GetUtf8(), static_cast<size_t>(utf8.GetUtf8Length()));
}

BOOL CQuarvParse::IsCommand(const char* word) const {
    return word && strcmp(m_szCommand, word) == 0;
}

BOOL CQuarvParse::IsSubCommand(const char* word) const {
    return word && strcmp(m_szSubCommand, word) == 0;
}

// The caller owns the copy. The source cannot be const, because Copy rebuilds its line.
CQuarvParse* CQuarvParse::Clone() {
    CQuarvParse* copy = new CQuarvParse;
    copy->Copy(this);
    return copy;
}

void CQuarvParse::Copy(CQuarvPacket* other) {
    if (!other) return;
    // Going on would call Reset and clear the very record that is to be copied.
    if (other == this) {
        Build();
        return;
    }
    // Items pass through the line, so if it does not fit, Build leaves it empty and the copy gets
    // the head without items.
    other->Build();
    Reset();
    Parse(other->GetText(), other->GetLength());
    // The head is taken from the record itself: a line without items carries no command
    // for the parser, and a word may hold characters the line gives another meaning.
    SetHost(other->GetHost());
    m_nPort = other->GetPort();
    // SetCommand would reset the record here and lose the items just parsed.
    CopyWord(m_szCommand, sizeof(m_szCommand), other->GetCommand(), strlen(other->GetCommand()));
    CopyWord(m_szSubCommand, sizeof(m_szSubCommand), other->GetSubCommand(), strlen(other->GetSubCommand()));
    Build();
}

// Bytes and mark move over still encoded. If other lacks the key, the own value stays; if it has
// the key without a value, the own value is replaced by none.
void CQuarvParse::CopyKey(CQuarvPacket* other, const char* key) {
    if (!other) return;
    const CQuarvPacketItem* item = other->FindItem(key);
    if (item) SetValue(key, item->GetValue(), item->m_nLength, item->m_cMark);
}

// Passwords go out as "pw" (plain or scrambled), every scrambled value is a password, and a
// nested record can carry either; a nested login record is the user's credentials as a whole.
bool CQuarvParse::IsSecret(const CQuarvPacketItem& item, int depth) {
    if (strcmp(item.m_szKey, "pw") == 0 || item.m_cMark == VALUE_SCRAMBLED) return true;
    // depth is 0 for an item of the record itself and grows by one with each nested record, so hex
    // is opened at depths 0 to 4 and the recursion ends.
    if (item.m_cMark != VALUE_HEX || !item.HasValue() || depth > 4) return false;
    int count = item.m_nLength / 2;
    std::vector<BYTE> bytes(static_cast<size_t>(count) + 1, 0);
    HexToBytes(item.GetValue(), bytes.data(), count);
    // Kept on the heap because a record holds two 8192-byte buffers and up to five can be open at
    // once here.
    std::unique_ptr<CQuarvParse> nested(new CQuarvParse);
    if (nested->Parse(reinterpret_cast<const char*>(bytes.data()), count) != PARSE_OK) return false;
    if (nested->IsCommand("login")) return true;
    for (int i = 0; i < QV_MAX_ITEMS && nested->m_pItems[i]; ++i)
        if (nested->m_pItems[i]->HasValue() && IsSecret(*nested->m_pItems[i], depth + 1)) return true;
    return false;
}

// Values appear as stored, without marks or escapes, so the result is for reading and cannot be
// parsed back. An item without a value shows as "key=" even when its key is "pw", since there is
// nothing to mask.
CString CQuarvParse::GetLogText() const {
    std::string text(GetPrefix());
    text += m_szHost;
    if (m_nPort != 0) text += ":" + std::to_string(m_nPort);
    text += "/";
    text += m_szCommand;
    text += ".";
    text += m_szSubCommand;
    for (int i = 0; i < QV_MAX_ITEMS && m_pItems[i]; ++i) {
        const CQuarvPacketItem& item = *m_pItems[i];
        text += i == 0 ? '?' : '&';
        text += item.m_szKey;
        text += '=';
        if (!item.HasValue()) continue;
        text += IsSecret(item, 0) ? kMask : item.GetValue();
    }
    // Text values are UTF-8 on the line: shown as the text they are.
    return CString(CTextConvert(text.c_str(), TEXT_FORM_UTF8).GetWide());
}
