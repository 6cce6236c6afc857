#pragma once
// The text record line: "qv://host[:port]/command.sub?key=value&key=value" and a line feed.
#include "frame/Object.h"
#include "frame/String.h"
#include "common/QuarvPacketItem.h"
#include <memory>

#define QV_MAX_ITEMS 100
#define QV_HOST_SIZE 50    // at most 49 bytes
#define QV_WORD_SIZE 20    // command and sub-command: at most 19 bytes
#define QV_PORT_DIGITS 9
#define QV_LINE_SIZE 8192  // a line of at most 8191 bytes with its line feed, then a zero byte

// Type marks: stored with each value and written as its first byte on the line ('%' is not written).
#define VALUE_TEXT '%'
#define VALUE_SCRAMBLED '#'
#define VALUE_BASE64 '$'
#define VALUE_DIGEST '!'
#define VALUE_HEX '@'

// Results of Parse.
#define PARSE_OK 0
#define PARSE_NO_PREFIX 1
#define PARSE_NO_PATH 2     // no '/' after the host
#define PARSE_NO_ITEMS 3    // no '?' after the '/': host and port taken, nothing else
#define PARSE_TOO_LONG 4    // more than 8191 bytes of text: nothing taken

// The host a reset record names: the service's web host of this installation ("install.WebHost").
CStringA GetDefaultRecordHost();

// Limits: a 101st key and a key longer than 19 bytes are refused (setters store nothing, the
// parser skips the pair); host and words longer than their fields are cut; a line that would
// not fit is not built (empty text, length 0) and a longer received text is not parsed.
class CQuarvPacket : public CObject {
public:
    CQuarvPacket();
    ~CQuarvPacket() override;

    virtual void Init();
    virtual void Reset();
    virtual const char* GetPrefix() const;

    // Four accumulators over the key read cyclically; stable, since the line format relies on it.
    static int HashKey(const char* key);

    void SetCommand(const char* word);
    void SetSubCommand(const char* word);
    const char* GetCommand() const { return m_szCommand; }
    const char* GetSubCommand() const { return m_szSubCommand; }
    void SetHost(const char* host);
    const char* GetHost() const { return m_szHost; }
    void SetPort(int port) { m_nPort = port; }
    int GetPort() const { return m_nPort; }

    // Replaces a present key in place, else appends it. Keys are matched by hash and text.
    void SetValue(const char* key, const void* bytes, int length, char mark);
    void SetValue(const char* key, const char* text);
    void SetValue(const char* key, const char* text, char mark);
    // The stored bytes; the fallback when the key is absent, "" when it has no value.
    const char* GetValue(const char* key, const char* fallback = nullptr) const;
    CQuarvPacketItem* FindItem(const char* key) const;

    const char* Build();
    int Parse();
    int Parse(const char* bytes, int length);
    int Parse(const char* text);

    const char* GetText() const { return m_szLine; }
    int GetLength() const { return m_nLength; }

protected:
    int SlotOf(const char* key, int hash) const;
    // Appends without looking for the key: the parser keeps every pair it receives.
    bool AppendItem(const char* key, int keyLength, const void* bytes, int length, char mark);
    void ClearItems();
    static void CopyWord(char* field, size_t size, const char* word, size_t length);

    char m_szLine[QV_LINE_SIZE];
    char m_szHost[QV_HOST_SIZE];
    int m_nPort;
    char m_szSubCommand[QV_WORD_SIZE];
    char m_szCommand[QV_WORD_SIZE];
    char m_szScratch[QV_LINE_SIZE];
    std::unique_ptr<CQuarvPacketItem> m_pItems[QV_MAX_ITEMS];
    int m_nLength;
};
