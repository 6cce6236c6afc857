/*
 * Keeps a request as head fields plus keyed items and turns it into one line of text and back.
 * Setters fill the fields, Build writes them into m_szLine, and Parse reads that same buffer into
 * fields and items, so parsing received bytes overwrites a line built earlier. Items fill their
 * slots from 0 without a gap, and every walk over them relies on this by stopping at the first
 * empty slot. Parse adds to what the record already holds, so a record used again needs Reset
 * first.
 */
#include "common/QuarvPacket.h"
#include "common/QuarvSettings.h"
#include "common/TextConvert.h"
#include <cstdio>
#include <cstring>
#include <string>

CStringA GetDefaultRecordHost() {
    CTextConvert host(CQuarvSettings::ReadWebHost());
    return CStringA(host.GetUtf8());
}

namespace {

const char kPrefix[] = "qv://";

// Bytes that Build writes as %XX inside text values. The four marks that Build puts before a value
// are among them, so a text starting with '#' goes out as %23 and Parse cannot take it for a
// marked value. '%' is there so that decoding gives back the same text. Bytes above 0x7F pass
// unchanged, which keeps UTF-8 as it is.
bool IsEscaped(unsigned char c) {
    switch (c) {
    case ':': case '/': case '?': case '!': case '&': case '=': case '@': case '#': case '\\':
    case '%': case ';': case ' ': case '\r': case '\n': case '\t': case '$': case 0:
        return true;
    default:
        return false;
    }
}

// Accepts upper-case digits only, the form Build writes; Parse leaves "%2f" as three plain
// characters.
int UpperHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Bounded writer into the line: fails instead of writing past the room it was given.
class LineWriter {
public:
    // room leaves out the zero byte, so the buffer must hold room + 1 bytes. After one failed Put
    // all later ones fail too, even if they would fit, so no piece can be missing from the middle
    // and Build may test Failed once at the end.
    LineWriter(char* buffer, size_t room) : m_buffer(buffer), m_room(room) { m_buffer[0] = 0; }
    bool Put(char c) {
        if (m_failed || m_used + 1 > m_room) return Fail();
        m_buffer[m_used++] = c;
        m_buffer[m_used] = 0;
        return true;
    }
    bool Put(const char* text) { return Put(text, strlen(text)); }
    bool Put(const char* text, size_t n) {
        if (m_failed || m_used + n > m_room) return Fail();
        memcpy(m_buffer + m_used, text, n);
        m_used += n;
        m_buffer[m_used] = 0;
        return true;
    }
    size_t Used() const { return m_used; }
    bool Failed() const { return m_failed; }

private:
    bool Fail() {
        m_failed = true;
        return false;
    }
    char* m_buffer;
    size_t m_room;  // bytes of text the buffer takes before its zero byte
    size_t m_used = 0;
    bool m_failed = false;
};

}  // namespace

// Init is not called here, so the defaults a derived class sets in its own Init appear only after
// Init or Reset has been called on the object.
CQuarvPacket::CQuarvPacket() {
    m_szLine[0] = 0;
    m_szScratch[0] = 0;
    m_szHost[0] = m_szCommand[0] = m_szSubCommand[0] = 0;
    m_nPort = 0;
    m_nLength = 0;
}

CQuarvPacket::~CQuarvPacket() = default;

void CQuarvPacket::ClearItems() {
    for (auto& item : m_pItems) item.reset();
}

void CQuarvPacket::Init() {
    ClearItems();
    m_szLine[0] = 0;
    m_szHost[0] = m_szCommand[0] = m_szSubCommand[0] = 0;
    m_nPort = 0;
    m_nLength = 0;
}

// Init is virtual, so this also brings back a derived class's defaults, such as the host and the
// words CQuarvParse sets.
void CQuarvPacket::Reset() {
    Init();
}

const char* CQuarvPacket::GetPrefix() const {
    return kPrefix;
}

// Byte i of the key adds itself and the eight bytes after it, read cyclically, to accumulator i %
// 4. For "pw" the first gets 5 * 112 + 4 * 119 = 1036 and becomes 1253, the second gets 1043 and
// becomes 1196, and the result is 428978405. Sums may run over into the next byte of the hash; the
// final mask keeps it from being negative. A null or empty key skips the loop and gives the hash
// of the start values.
int CQuarvPacket::HashKey(const char* key) {
    UINT32 acc[4] = {217, 153, 141, 25};
    size_t n = key ? strlen(key) : 0;
    for (size_t i = 0; i < n; ++i)
        for (size_t k = 0; k < 9; ++k) acc[i % 4] += static_cast<unsigned char>(key[(i + k) % n]);
    UINT32 hash = acc[0] + (acc[1] << 8) + (acc[2] << 16) + (acc[3] << 24);
    return static_cast<int>(hash & 0x7FFFFFFF);
}

// Cuts to size - 1 bytes and always ends the field with a zero byte: 25 bytes into a 20-byte field
// leave 19. A null word empties the field.
void CQuarvPacket::CopyWord(char* field, size_t size, const char* word, size_t length) {
    if (!word) length = 0;
    if (length > size - 1) length = size - 1;
    if (length) memcpy(field, word, length);
    field[length] = 0;
}

// Clears the whole record first, so this must come before SetSubCommand, SetHost, SetPort and
// SetValue; anything they set earlier is lost.
void CQuarvPacket::SetCommand(const char* word) {
    Reset();
    CopyWord(m_szCommand, sizeof(m_szCommand), word, word ? strlen(word) : 0);
}

void CQuarvPacket::SetSubCommand(const char* word) {
    CopyWord(m_szSubCommand, sizeof(m_szSubCommand), word, word ? strlen(word) : 0);
}

void CQuarvPacket::SetHost(const char* host) {
    CopyWord(m_szHost, sizeof(m_szHost), host, host ? strlen(host) : 0);
}

// Returns the first match. When a parsed line held the same key twice, lookups and SetValue
// therefore act on the first one, while Build still writes both.
int CQuarvPacket::SlotOf(const char* key, int hash) const {
    for (int i = 0; i < QV_MAX_ITEMS && m_pItems[i]; ++i)
        if (m_pItems[i]->m_nHash == hash && strcmp(m_pItems[i]->m_szKey, key) == 0) return i;
    return -1;
}

CQuarvPacketItem* CQuarvPacket::FindItem(const char* key) const {
    if (!key || strlen(key) >= QV_KEY_SIZE) return nullptr;
    int slot = SlotOf(key, HashKey(key));
    return slot < 0 ? nullptr : m_pItems[slot].get();
}

void CQuarvPacket::SetValue(const char* key, const void* bytes, int length, char mark) {
    if (!key || strlen(key) >= QV_KEY_SIZE) return;
    int hash = HashKey(key);
    int slot = SlotOf(key, hash);
    if (slot < 0) {
        for (int i = 0; i < QV_MAX_ITEMS; ++i)
            if (!m_pItems[i]) {
                slot = i;
                break;
            }
        if (slot < 0) return;  // all 100 slots hold other keys
    }
    // The new item copies its bytes before reset deletes the old one, so bytes may point into the
    // value being replaced.
    m_pItems[slot].reset(new CQuarvPacketItem(key, hash, bytes, length, mark));
}

void CQuarvPacket::SetValue(const char* key, const char* text) {
    SetValue(key, text, VALUE_TEXT);
}

// A null text stores an item without a value, "" one with an empty value. Under VALUE_TEXT both go
// out as "key=", which Parse reads back as an item without a value.
void CQuarvPacket::SetValue(const char* key, const char* text, char mark) {
    SetValue(key, text, text ? static_cast<int>(strlen(text)) : 0, mark);
}

// The pointer belongs to the item and is good only until the key is set again or the record is
// cleared.
const char* CQuarvPacket::GetValue(const char* key, const char* fallback) const {
    CQuarvPacketItem* item = FindItem(key);
    if (!item) return fallback;
    return item->HasValue() ? item->GetValue() : "";
}

// The key comes straight from the line, where no zero byte ends it, so it is copied before it can
// be hashed. False means a key that is too long or no free slot.
bool CQuarvPacket::AppendItem(const char* key, int keyLength, const void* bytes, int length, char mark) {
    if (keyLength < 0 || keyLength >= QV_KEY_SIZE) return false;
    for (int i = 0; i < QV_MAX_ITEMS; ++i) {
        if (m_pItems[i]) continue;
        char name[QV_KEY_SIZE];
        memcpy(name, key, static_cast<size_t>(keyLength));
        name[keyLength] = 0;
        m_pItems[i].reset(new CQuarvPacketItem(name, HashKey(name), bytes, length, mark));
        return true;
    }
    return false;
}

const char* CQuarvPacket::Build() {
    m_szLine[0] = 0;
    m_szScratch[0] = 0;
    m_nLength = 0;
    // Room for the text with its line feed; the zero byte takes the last place.
    LineWriter line(m_szLine, QV_LINE_SIZE - 1);
    line.Put(GetPrefix());
    line.Put(m_szHost);
    // Port 0 stands for no port and is left out, together with its colon.
    if (m_nPort != 0) {
        char port[16];
        int n = _snprintf(port, sizeof(port), ":%d", m_nPort);
        line.Put(port, static_cast<size_t>(n > 0 ? n : 0));
    }
    line.Put('/');
    line.Put(m_szCommand);
    line.Put('.');
    line.Put(m_szSubCommand);

    static const char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < QV_MAX_ITEMS && m_pItems[i] && !line.Failed(); ++i) {
        const CQuarvPacketItem& item = *m_pItems[i];
        line.Put(i == 0 ? '?' : '&');
        line.Put(item.m_szKey);
        line.Put('=');
        // An item without a value ends at its '='; no mark is written for it.
        if (!item.HasValue()) continue;
        const unsigned char* value = reinterpret_cast<const unsigned char*>(item.GetValue());
        // Marked values go out unescaped after their mark, so their bytes must not hold '&', which
        // would end the value in Parse. A '=' does no harm, since Parse ends the key at the first
        // one.
        if (item.m_cMark == VALUE_SCRAMBLED || item.m_cMark == VALUE_BASE64 || item.m_cMark == VALUE_DIGEST ||
            item.m_cMark == VALUE_HEX) {
            line.Put(item.m_cMark);
            line.Put(item.GetValue(), static_cast<size_t>(item.m_nLength));
            continue;
        }
        // Walks by length rather than to a zero byte, so inner zero bytes survive as %00. "a b"
        // becomes "a%20b"; each escaped byte takes three places of the line's room.
        for (int k = 0; k < item.m_nLength && !line.Failed(); ++k) {
            if (IsEscaped(value[k])) {
                char escaped[3] = {'%', kHex[value[k] >> 4], kHex[value[k] & 0x0F]};
                line.Put(escaped, 3);
            } else {
                line.Put(static_cast<char>(value[k]));
            }
        }
    }
    line.Put('\n');
    if (line.Failed()) {
        // A cut line would carry another request than the record holds: send none.
        m_szLine[0] = 0;
        m_nLength = 0;
        return m_szLine;
    }
    m_nLength = static_cast<int>(line.Used());
    return m_szLine;
}

// Text ends at the first zero byte or at length, whichever comes first. The size is tested before
// anything is copied, so a text that is too long leaves the record as it was.
int CQuarvPacket::Parse(const char* bytes, int length) {
    if (!bytes || length < 0) length = 0;
    size_t n = length > 0 ? strnlen(bytes, static_cast<size_t>(length)) : 0;
    if (n > QV_LINE_SIZE - 1) return PARSE_TOO_LONG;
    if (n) memcpy(m_szLine, bytes, n);
    m_szLine[n] = 0;
    m_nLength = static_cast<int>(n);
    return Parse();
}

int CQuarvPacket::Parse(const char* text) {
    if (!text) return Parse(text, 0);
    size_t n = strnlen(text, QV_LINE_SIZE);
    if (n > QV_LINE_SIZE - 1) return PARSE_TOO_LONG;
    return Parse(text, static_cast<int>(n));
}

int CQuarvPacket::Parse() {
    m_szLine[QV_LINE_SIZE - 1] = 0;
    const char* text = m_szLine;
    const size_t textLength = strlen(text);
    const char* end = text + textLength;
    const char* prefix = GetPrefix();
    if (!strstr(text, prefix)) return PARSE_NO_PREFIX;

    const char* host = text + strlen(prefix);
    const char* slash = strchr(host, '/');
    if (!slash) return PARSE_NO_PATH;
    // The search stops at the slash, so a colon further on in the line is not taken for the start
    // of a port.
    const char* colon = static_cast<const char*>(memchr(host, ':', static_cast<size_t>(slash - host)));
    if (colon) {
        CopyWord(m_szHost, sizeof(m_szHost), host, static_cast<size_t>(colon - host));
        char digits[QV_PORT_DIGITS + 1];
        size_t count = static_cast<size_t>(slash - colon - 1);
        // Nine digits at most keep atoi within an int: 999999999 still fits.
        if (count > QV_PORT_DIGITS) count = QV_PORT_DIGITS;
        memcpy(digits, colon + 1, count);
        digits[count] = 0;
        m_nPort = atoi(digits);
    } else {
        CopyWord(m_szHost, sizeof(m_szHost), host, static_cast<size_t>(slash - host));
    }

    const char* words = slash + 1;
    const char* question = strchr(words, '?');
    if (!question) return PARSE_NO_ITEMS;
    // The first dot divides the words, so "a.b.c?" gives command "a" and sub-command "b.c".
    const char* dot = static_cast<const char*>(memchr(words, '.', static_cast<size_t>(question - words)));
    if (dot) {
        CopyWord(m_szCommand, sizeof(m_szCommand), words, static_cast<size_t>(dot - words));
        CopyWord(m_szSubCommand, sizeof(m_szSubCommand), dot + 1, static_cast<size_t>(question - dot - 1));
    } else {
        CopyWord(m_szCommand, sizeof(m_szCommand), words, static_cast<size_t>(question - words));
    }

    // The last value stops before a final line feed.
    const char* valuesEnd = (end > question + 1 && end[-1] == '\n') ? end - 1 : end;
    const char* pair = question + 1;
    while (pair < end) {
        const char* equals = strchr(pair, '=');
        if (!equals) break;
        const char* value = equals + 1;
        const char* amp = strchr(value, '&');
        // For "?a=1&b=2\n" the value of a ends at '&' and that of b before the line feed. For a
        // last "b=\n" value already stands at valuesEnd, which gives a length of 0.
        const char* valueEnd = amp ? amp : (value < valuesEnd ? valuesEnd : value);
        int keyLength = static_cast<int>(equals - pair);
        // A pair whose key is too long is passed over and parsing goes on with the next one.
        if (keyLength < QV_KEY_SIZE) {
            size_t raw = static_cast<size_t>(valueEnd - value);
            if (raw == 0) {
                if (!AppendItem(pair, keyLength, nullptr, 0, VALUE_TEXT)) break;
            } else if (*value == VALUE_SCRAMBLED || *value == VALUE_HEX || *value == VALUE_BASE64 ||
                       *value == VALUE_DIGEST) {
                // The mark is taken off and kept in the item, while the bytes stay encoded;
                // CQuarvParse decodes them when they are read.
                if (!AppendItem(pair, keyLength, value + 1, static_cast<int>(raw - 1), *value)) break;
            } else {
                // Decoded text is never longer than the raw text, which fits the scratch.
                size_t n = 0;
                for (const char* p = value; p < valueEnd; ++p) {
                    int high = 0, low = 0;
                    // Both digits must lie inside this value, so a trailing "%2" stays as it is.
                    // In "a%20b" the digits 2 and 0 give 2 * 16 + 0 = 32, a blank, and p skips
                    // them.
                    if (*p == '%' && p + 2 < valueEnd && (high = UpperHexDigit(p[1])) >= 0 &&
                        (low = UpperHexDigit(p[2])) >= 0) {
                        m_szScratch[n++] = static_cast<char>(high * 16 + low);
                        p += 2;
                    } else {
                        m_szScratch[n++] = *p;
                    }
                }
                m_szScratch[n] = 0;
                // The item copies the scratch, which the next value overwrites. When all slots are
                // taken the remaining pairs are dropped, yet the result is still PARSE_OK.
                if (!AppendItem(pair, keyLength, m_szScratch, static_cast<int>(n), VALUE_TEXT)) break;
            }
        }
        if (!amp) break;
        pair = amp + 1;
    }
    m_nLength = static_cast<int>(textLength);
    return PARSE_OK;
}
