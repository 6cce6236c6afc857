/*
 * Builds and reads a request body kept as one flat run of zero-ended fields, with the header in an
 * array of its own. Text setters go through ReplaceSub and raw bytes through Append, and both
 * refuse growth past the capacity. Lookups go through FindSub, then IsSub copies the value into
 * one shared work buffer that the getters read, so each lookup overwrites the result of the one
 * before. SetProc clears the body and has to come before the sub-fields. SetHeader with a code
 * writes the length of that moment, so it belongs after the last change.
 */
#include "common/QuarvCommand.h"
#include "common/Base64.h"
#include "common/TextConvert.h"
#include <cstdio>
#include <cstring>

IMPLEMENT_DYNAMIC(CQuarvCommand, CObject)

namespace {

std::string Utf8Of(LPCWSTR text) {
    if (!text || !*text) return std::string();
    CTextConvert convert(text);
    return std::string(convert.GetUtf8(), static_cast<size_t>(convert.GetUtf8Length()));
}

// The converter gets a pointer without a length, so the bytes are first copied into a zero-ended
// string.
CString WideOf(const char* utf8, size_t length) {
    std::string bytes(utf8, length);
    CTextConvert convert(bytes.c_str(), TEXT_FORM_UTF8);
    return CString(convert.GetWide() ? convert.GetWide() : L"");
}

// Stops at the first character that is no digit: "12ab" gives 12 and an empty text 0. The sum is
// unsigned, so too many digits wrap around instead of being undefined.
__int64 ReadDecimal(const BYTE* text) {
    const char* p = reinterpret_cast<const char*>(text);
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    unsigned __int64 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<unsigned>(*p - '0');
    return static_cast<__int64>(negative ? 0 - value : value);
}

}  // namespace

CQuarvCommand::CQuarvCommand() : CQuarvCommand(DEFAULT_CAPACITY) {}

// Both buffers keep one zero byte past the capacity, so a full body still ends in zero.
CQuarvCommand::CQuarvCommand(int capacity)
    : m_nFound(0), m_nLength(0), m_nCapacity(capacity > 0 ? capacity : 0), m_header() {
    // Allocated here and not in the initializer list: the buffers are declared before m_nCapacity
    // and would be initialized before it has a value.
    m_pWork.reset(new BYTE[static_cast<size_t>(m_nCapacity) + 1]());
    m_pBody.reset(new BYTE[static_cast<size_t>(m_nCapacity) + 1]());
    Clear();
}

CQuarvCommand::~CQuarvCommand() = default;

// The header is left alone, so its old code and length digits survive until SetHeader or
// ClearHeader.
void CQuarvCommand::Clear() {
    m_nLength = 0;
    m_nFound = 0;
    memset(m_pBody.get(), 0, static_cast<size_t>(m_nCapacity) + 1);
    ClearTmp();
}

void CQuarvCommand::ClearTmp() { memset(m_pWork.get(), 0, static_cast<size_t>(m_nCapacity) + 1); }

void CQuarvCommand::ClearHeader() { memset(m_header, 0, sizeof(m_header)); }

void CQuarvCommand::SetProc(LPCWSTR name) {
    Clear();
    std::string proc = Utf8Of(name);
    // The zero byte counts too: a capacity of 10 takes a name of 9 bytes. A longer one leaves the
    // body empty, since Clear has already run.
    if (static_cast<int>(proc.size()) + 1 > m_nCapacity) return;
    memcpy(m_pBody.get(), proc.data(), proc.size());
    m_nLength = static_cast<int>(proc.size()) + 1;
}

CString CQuarvCommand::GetProc() const {
    const char* body = reinterpret_cast<const char*>(m_pBody.get());
    // Also bounded by the length, so a loaded body without a zero byte is not read past its end.
    size_t limit = static_cast<size_t>(m_nLength < PROC_MAX ? m_nLength : PROC_MAX);
    return WideOf(body, strnlen(body, limit));
}

// The leading zero byte ties the match to the start of a field: "ID" is not found inside "USERID
// 5", nor is the procedure name ever found. In "P\0A 1\0" the name "A" matches at i = 1, giving
// start 2 and end 6. With duplicates the first one wins.
bool CQuarvCommand::FindSub(const std::string& name, int& start, int& end) const {
    std::string pattern(1, '\0');
    pattern += name;
    pattern += ' ';
    const BYTE* body = m_pBody.get();
    const int n = static_cast<int>(pattern.size());
    for (int i = 0; i + n <= m_nLength; ++i) {
        if (memcmp(body + i, pattern.data(), static_cast<size_t>(n)) != 0) continue;
        start = i + 1;
        int at = i + n;
        while (at < m_nLength && body[at] != 0) ++at;
        // A body cut by Load may end without a zero byte; the field then ends at the body's
        // length.
        end = at < m_nLength ? at + 1 : m_nLength;
        return true;
    }
    return false;
}

bool CQuarvCommand::Append(const std::string& name, const BYTE* value, int count) {
    if (count < 0 || (count > 0 && !value)) return false;
    // Name, blank, value, zero byte: "ID" with three bytes needs 2 + 1 + 3 + 1 = 7. The room is
    // checked before anything is written, so a refusal leaves the body as it was.
    const int needed = static_cast<int>(name.size()) + 1 + count + 1;
    if (m_nLength + needed > m_nCapacity) return false;
    BYTE* at = m_pBody.get() + m_nLength;
    memcpy(at, name.data(), name.size());
    at[name.size()] = ' ';
    if (count) memcpy(at + name.size() + 1, value, static_cast<size_t>(count));
    at[needed - 1] = 0;
    m_nLength += needed;
    return true;
}

void CQuarvCommand::SetSub(LPCWSTR name, LPCWSTR text) { ReplaceSub(name, text); }

// Calling this twice with one name leaves two fields, of which lookups see the first.
void CQuarvCommand::SetSub(LPCWSTR name, const BYTE* bytes, int count) { Append(Utf8Of(name), bytes, count); }

void CQuarvCommand::SetSub(LPCWSTR name, int value) {
    SetSub(name, CString(std::to_wstring(value)).GetString());
}

void CQuarvCommand::SetSub(LPCWSTR name, UINT value) {
    SetSub(name, CString(std::to_wstring(value)).GetString());
}

void CQuarvCommand::SetSub(LPCWSTR name, __int64 value) {
    SetSub(name, CString(std::to_wstring(static_cast<long long>(value))).GetString());
}

void CQuarvCommand::SetFlag(DWORD flag) {
    wchar_t text[16];
    _snwprintf(text, 16, L"0x%08x", static_cast<unsigned>(flag));
    // _snwprintf adds no zero when the text fills the buffer; the ten characters written here
    // leave room.
    text[15] = 0;
    SetSub(L"FLAG", text);
}

DWORD CQuarvCommand::GetFlag() {
    CString text = GetSub(L"FLAG");
    if (text.IsEmpty()) return 0;
    return static_cast<DWORD>(wcstoul(text, nullptr, 16));
}

void CQuarvCommand::SetInfo(const CQuarvCommand* other) {
    if (!other || other->IsEmpty()) return;
    char text[CBase64::BUFFER_SIZE];
    int count = CBase64::BUFFER_SIZE;
    CBase64 codec;
    // A failed encoding returns before SetSub, so an INFO field already present stays.
    if (codec.Encode(other->GetCommand(), text, other->Length(), count) <= 0) return;
    SetSub(L"INFO", CString(CTextConvert(text, TEXT_FORM_UTF8).GetWide()).GetString());
}

CQuarvCommand* CQuarvCommand::GetInfo() {
    if (!IsSub(L"INFO")) return nullptr;
    const char* text = reinterpret_cast<const char*>(m_pWork.get());
    int length = static_cast<int>(strlen(text));
    BYTE bytes[INFO_MAX];
    int count = INFO_MAX;
    CBase64 codec;
    if (codec.Decode(text, bytes, length, count) <= 0) return nullptr;
    // Base64 text is longer than the bytes it stands for, so its length is capacity enough for
    // Load to keep them all.
    CQuarvCommand* info = new CQuarvCommand(length);
    info->Load(bytes, count);
    return info;
}

BOOL CQuarvCommand::IsSub(LPCWSTR name, int count) {
    ClearTmp();
    m_nFound = 0;
    int start = 0, end = 0;
    std::string key = Utf8Of(name);
    if (!FindSub(key, start, end)) return FALSE;
    // A match starts at 1 or later, because a zero byte precedes it, so position 0 can mean not
    // found.
    m_nFound = start;
    const int value = start + static_cast<int>(key.size()) + 1;
    int n;
    // A given count lets the value contain zero bytes. Only the body's end limits it, not the
    // field's: with the value at 10 and a length of 14, a count of 8 copies 4.
    if (count > 0) {
        n = count;
        if (n > m_nLength - value) n = m_nLength - value;
    } else {
        n = end - value;
        // The field's own zero byte is not copied; the work buffer was zeroed before and is one
        // byte longer than any body, so the text still ends.
        if (n > 0 && m_pBody[static_cast<size_t>(end - 1)] == 0) --n;
    }
    if (n > 0) memcpy(m_pWork.get(), m_pBody.get() + value, static_cast<size_t>(n));
    return TRUE;
}

CString CQuarvCommand::GetSub(LPCWSTR name) {
    if (!IsSub(name)) return CString();
    const char* value = reinterpret_cast<const char*>(m_pWork.get());
    return WideOf(value, strlen(value));
}

// The pointer is into the shared work buffer and its content lasts until the next lookup.
const BYTE* CQuarvCommand::GetSub(LPCWSTR name, int count) {
    IsSub(name, count);
    return m_pWork.get();
}

int CQuarvCommand::GetSubInt(LPCWSTR name) {
    if (!IsSub(name)) return 0;
    return static_cast<int>(ReadDecimal(m_pWork.get()));
}

__int64 CQuarvCommand::GetSubLong(LPCWSTR name) {
    if (!IsSub(name)) return 0;
    return ReadDecimal(m_pWork.get());
}

BOOL CQuarvCommand::DeleteSub(LPCWSTR name) {
    int start = 0, end = 0;
    if (!FindSub(Utf8Of(name), start, end)) return FALSE;
    BYTE* body = m_pBody.get();
    // With fields at 2 to 6 and 6 to 10, deleting the first moves 4 bytes down to 2, zeroes 6 to
    // 10 and leaves length 6.
    memmove(body + start, body + end, static_cast<size_t>(m_nLength - end));
    memset(body + m_nLength - (end - start), 0, static_cast<size_t>(end - start));
    m_nLength -= end - start;
    return TRUE;
}

BOOL CQuarvCommand::ReplaceSub(LPCWSTR name, LPCWSTR text) {
    std::string key = Utf8Of(name);
    std::string value = Utf8Of(text);
    int start = 0, end = 0;
    if (!FindSub(key, start, end))
        return Append(key, reinterpret_cast<const BYTE*>(value.data()), static_cast<int>(value.size())) ? TRUE : FALSE;

    std::string field = key;
    field += ' ';
    field += value;
    field += '\0';
    const int oldSize = end - start;
    const int newSize = static_cast<int>(field.size());
    // Tested before any byte moves, so a refusal keeps the old value. Changing "A 1" to "A 100"
    // turns 4 bytes into 6, and a length of 10 into 12.
    if (m_nLength - oldSize + newSize > m_nCapacity) return FALSE;
    BYTE* body = m_pBody.get();
    // The fields behind keep their order; the place grows or shrinks to the new field.
    memmove(body + start + newSize, body + end, static_cast<size_t>(m_nLength - end));
    // Has to follow the memmove, or a longer value would overwrite the start of the next field.
    memcpy(body + start, field.data(), static_cast<size_t>(newSize));
    const int length = m_nLength - oldSize + newSize;
    // After shrinking, leftovers of the moved fields lie past the new end; zeroing them keeps the
    // body followed by zeros.
    if (length < m_nLength) memset(body + length, 0, static_cast<size_t>(m_nLength - length));
    m_nLength = length;
    return TRUE;
}

BOOL CQuarvCommand::Check(LPCWSTR proc) const { return GetProc() == (proc ? proc : L"") ? TRUE : FALSE; }

// An absent sub-field reads as empty, so it equals an empty or null text.
BOOL CQuarvCommand::Check(LPCWSTR name, LPCWSTR text) { return GetSub(name) == (text ? text : L"") ? TRUE : FALSE; }

// Numbers are compared as text: a stored "007" does not equal 7.
BOOL CQuarvCommand::Check(LPCWSTR name, int value) {
    return Check(name, CString(std::to_wstring(value)).GetString());
}

BOOL CQuarvCommand::Check(LPCWSTR name, __int64 value) {
    return Check(name, CString(std::to_wstring(static_cast<long long>(value))).GetString());
}

// The last zero byte becomes a blank as well: "P\0A 1\0" reads "P A 1 ".
CString CQuarvCommand::GetString() const {
    std::string text;
    const BYTE* body = m_pBody.get();
    for (int i = 0; i < m_nLength; ++i) {
        if (body[i] != 0) {
            text += static_cast<char>(body[i]);
            continue;
        }
        // Raw data is not text: the view stops where it starts.
        if (i + 4 < m_nLength && memcmp(body + i + 1, "DATA", 4) == 0) break;
        text += ' ';
    }
    return WideOf(text.data(), text.size());
}

// The source must not be this record's own body, which Clear zeroes before the copy.
void CQuarvCommand::Load(const BYTE* bytes, int count) {
    Clear();
    if (!bytes || count <= 0) return;
    if (count > m_nCapacity) count = m_nCapacity;
    memcpy(m_pBody.get(), bytes, static_cast<size_t>(count));
    m_nLength = count;
}

void CQuarvCommand::Copy(const CQuarvCommand* other) {
    if (!other) return;
    Load(other->GetCommand(), other->Length());
}

int CQuarvCommand::Copy(CQuarvCommand* other, LPCWSTR name) {
    // The value travels as text, so raw bytes are cut at their first zero. The lookup also
    // overwrites the other record's work buffer and found position.
    if (other && other->IsSub(name)) SetSub(name, other->GetSub(name).GetString());
    return static_cast<int>(Utf8Of(name).size());
}

CQuarvCommand* CQuarvCommand::Clone() const {
    CQuarvCommand* copy = new CQuarvCommand(m_nLength + 30);
    copy->Load(m_pBody.get(), m_nLength);
    copy->SetHeader(m_header);
    return copy;
}

CString CQuarvCommand::MAKESUB(LPCWSTR first, LPCWSTR second, LPCWSTR third) {
    CString text;
    text.Format(L"%s%s%s", first ? first : L"", second ? second : L"", third ? third : L"");
    return text;
}

// A body of 42 bytes gives the digits "0042". The digits do not follow later changes of the body.
const BYTE* CQuarvCommand::SetHeader(BYTE code, BYTE option) {
    ClearHeader();
    if (m_nLength > 9999) return nullptr;
    m_header[0] = code;
    m_header[1] = option;
    char digits[8];
    _snprintf(digits, sizeof(digits), "%04d", m_nLength);
    memcpy(m_header + 2, digits, 4);
    return m_header;
}

void CQuarvCommand::SetHeader(const BYTE* header) {
    ClearHeader();
    // The source needs six readable bytes and must not be m_header itself, which has just been
    // zeroed.
    if (header) memcpy(m_header, header, HEADER_SIZE);
}

// Reads the header's digits, not m_nLength: "0042" gives 42, a zeroed header 0.
int CQuarvCommand::GetBodySize() const {
    int value = 0;
    for (int i = 2; i < HEADER_SIZE && m_header[i] >= '0' && m_header[i] <= '9'; ++i)
        value = value * 10 + (m_header[i] - '0');
    return value;
}

CString CQuarvCommand::GetHeaderString() const {
    CString text;
    for (int i = 0; i < HEADER_SIZE; ++i) {
        BYTE c = m_header[i];
        text += c == 0 ? L'?' : c == ' ' ? L'_' : static_cast<wchar_t>(c);
    }
    return text;
}
