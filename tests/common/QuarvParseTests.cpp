#include "tests/support/TestSupport.h"
#include "common/FileInfo.h"
#include "common/QuarvParse.h"
#include "common/TextScrambler.h"
#include <memory>
#include <string>
#include <vector>

namespace {

// Put into the expected lines in place of a literal, since the default host is an installation
// value that can differ between machines.
std::string Host() {
    return GetDefaultRecordHost().GetString();
}

std::string Line(const CQuarvPacket& record) {
    return std::string(record.GetText());
}

// A record as a receiver gets it: reset, then parsed.
struct Received {
    // The length is passed on rather than measured, so a block with zero bytes after its line
    // arrives whole.
    explicit Received(const std::string& line) { result = record.Parse(line.c_str(), static_cast<int>(line.size())); }
    Received(const Received&) = delete;
    CQuarvParse record;
    int result = -1;
};

// Reads by length, not up to a zero, because a value may hold a zero byte. A key without a value
// and a missing key both give (none).
std::string StoredBytes(const CQuarvParse& record, const char* key) {
    const CQuarvPacketItem* item = record.FindItem(key);
    if (!item || !item->HasValue()) return "(none)";
    return std::string(item->GetValue(), static_cast<size_t>(item->m_nLength));
}

}  // namespace

TEST_CASE("HashKey of the empty key and of abc") {
    CHECK(CQuarvPacket::HashKey("") == 428710361);
    CHECK(CQuarvPacket::HashKey("abc") == 486739787);
    CHECK(CQuarvPacket::HashKey(nullptr) == 428710361);
}

TEST_CASE("Build writes the record line") {
    CQuarvParse record;
    record.SetCommand("file");
    record.SetSubCommand("list");
    record.SetString("option", L"all");
    record.SetString("path", L"/docs");
    // Items follow in the order they were set, the slash of a value becomes %2F, and the line feed
    // counts in GetLength.
    const std::string expected = "qv://" + Host() + "/file.list?option=all&path=%2Fdocs\n";
    CHECK(std::string(record.Build()) == expected);
    CHECK(record.GetLength() == static_cast<int>(expected.size()));

    record.SetPort(9901);
    record.Build();
    CHECK(Line(record) == "qv://" + Host() + ":9901/file.list?option=all&path=%2Fdocs\n");

    CQuarvParse bare;  // no items: no '?'
    // SetCommand also fills in the default host and the sub-command none, which is why this line
    // has both. The record named fresh below skips it, and SetInt alone leaves them empty.
    bare.SetCommand("noop");
    bare.Build();
    CHECK(Line(bare) == "qv://" + Host() + "/noop.none\n");

    CQuarvParse fresh;  // never reset: empty host and words
    CHECK(fresh.GetLength() == 0);
    fresh.SetInt("a", 1);
    fresh.Build();
    CHECK(Line(fresh) == "qv:///.?a=1\n");
}

TEST_CASE("A reset record has its defaults") {
    // Away from the machine's own values, which cases that run programs set for their run.
    qvtest::ScratchMachineRegistry machine;
    CQuarvParse record;
    CHECK(std::string(record.GetCommand()).empty());
    record.SetString("x", L"1");
    record.Reset();
    CHECK(std::string(record.GetCommand()) == "connect");
    CHECK(std::string(record.GetSubCommand()) == "none");
    CHECK(std::string(record.GetHost()) == Host());
    CHECK(record.GetPort() == 0);
    CHECK_FALSE(record.IsKey("x"));
    CHECK(Host() == "www.norvane.com");  // the installation value's default
}

TEST_CASE("Every byte is escaped or kept as the line format says") {
    // The length of 16 is given by hand and must follow any change to the set. Zero is not in it
    // and is tested apart.
    const std::string escaped(":/?!&=@#\\%; \r\n\t$", 16);
    for (int c = 0; c < 256; ++c) {
        const char byte = static_cast<char>(c);
        const bool mustEscape = c == 0 || escaped.find(byte) != std::string::npos;
        CQuarvParse record;
        record.SetCommand("t");
        record.SetValue("v", &byte, 1, VALUE_TEXT);
        std::string line = record.Build();
        // The value starts after the three characters of ?v=. The first match is the right one,
        // because a question mark in the value itself is escaped.
        std::string value = line.substr(line.find("?v=") + 3);
        value.pop_back();  // the line feed
        char hex[4];
        _snprintf(hex, sizeof(hex), "%%%02X", c);
        INFO("byte " << c << " written as [" << value << "]");
        // The slash, 47, must read %2F, while bytes from 128 up pass unchanged, which is what lets
        // UTF-8 travel unescaped.
        CHECK(value == (mustEscape ? std::string(hex, 3) : std::string(1, byte)));

        Received back(line);
        CHECK(back.result == PARSE_OK);
        CHECK(StoredBytes(back.record, "v") == std::string(1, byte));
    }
}

TEST_CASE("Parse results and the head it takes") {
    struct Row {
        const char* line;
        int result;
        const char* host;
        int port;
        const char* command;
        const char* subCommand;
    };
    // How much of the head is taken depends on how far the line gets. Without a path not even the
    // host is stored; without items host and port are stored but the command words are left alone.
    // The port stops after nine digits, so 12345678901 gives 123456789, which still fits an int.
    const Row rows[] = {
        {"hello", PARSE_NO_PREFIX, "", 0, "", ""},
        {"", PARSE_NO_PREFIX, "", 0, "", ""},
        {"qv://server", PARSE_NO_PATH, "", 0, "", ""},
        {"qv://server:9901/file.list", PARSE_NO_ITEMS, "server", 9901, "", ""},
        {"qv://server/file.list\n", PARSE_NO_ITEMS, "server", 0, "", ""},
        {"qv://server/file.list?a=1\n", PARSE_OK, "server", 0, "file", "list"},
        {"qv://h:12345678901/x.y?a=1", PARSE_OK, "h", 123456789, "x", "y"},  // at most 9 port digits
        {"qv://h/noop?a=1", PARSE_OK, "h", 0, "noop", ""},  // no '.': the sub-command keeps its value
        {"qv://h/a.b.c?a=1", PARSE_OK, "h", 0, "a", "b.c"},
    };
    for (const Row& row : rows) {
        INFO(row.line);
        CQuarvParse record;
        int result = record.Parse(row.line);
        CHECK(result == row.result);
        CHECK(std::string(record.GetHost()) == row.host);
        CHECK(record.GetPort() == row.port);
        CHECK(std::string(record.GetCommand()) == row.command);
        CHECK(std::string(record.GetSubCommand()) == row.subCommand);
        if (row.result == PARSE_OK) {
            CHECK(record.IsKey("a"));
            CHECK(record.GetLength() == static_cast<int>(strlen(row.line)));
        }
    }

    // A receiver resets first: a line without items leaves the defaults.
    CQuarvParse record;
    record.Reset();
    CHECK(record.Parse("qv://server:77/file.list\n") == PARSE_NO_ITEMS);
    CHECK(std::string(record.GetCommand()) == "connect");
    CHECK(std::string(record.GetSubCommand()) == "none");
    CHECK(record.GetPort() == 77);
}

TEST_CASE("Parse decodes received values") {
    // Escapes with upper-case digits are decoded; %zz, the lower-case %2f and the cut off %4 stay
    // as they came. A plus sign is a plus, not a space as in web forms.
    Received in("qv://h/file.list?eq=a%3Db&hash=%23abc&plus=a+b&bad=%zz&lower=%2f&cut=a%4&empty=&last=x\n");
    REQUIRE(in.result == PARSE_OK);
    CQuarvParse& r = in.record;
    CHECK(r.GetString("eq") == L"a=b");
    CHECK(r.GetString("hash") == L"#abc");  // escaped '#': a text value, not a scrambled one
    CHECK(r.FindItem("hash")->m_cMark == VALUE_TEXT);
    CHECK(r.GetString("plus") == L"a+b");
    CHECK(StoredBytes(r, "bad") == "%zz");
    CHECK(StoredBytes(r, "lower") == "%2f");
    CHECK(StoredBytes(r, "cut") == "a%4");
    // A key received without a value has an item but does not count as a key, and the second
    // argument of GetString is not returned for it. An empty text set locally differs: IsKey finds
    // it, as the next case shows.
    CHECK_FALSE(r.IsKey("empty"));
    CHECK(r.FindItem("empty") != nullptr);
    CHECK(r.GetString("empty", L"fallback").IsEmpty());
    CHECK_FALSE(r.Check("empty", L""));
    CHECK(StoredBytes(r, "last") == "x");  // no line feed kept

    Received noFeed("qv://h/file.list?last=x");
    CHECK(StoredBytes(noFeed.record, "last") == "x");

    // A block of a local list file: the line followed by zero bytes.
    std::string block("qv://h/user.list?id=kim");
    // Parse is told 512 bytes, yet the value must end at the first zero byte.
    block.resize(512, '\0');
    Received padded(block);
    CHECK(padded.result == PARSE_OK);
    CHECK(padded.record.GetString("id") == L"kim");
}

TEST_CASE("Setting a key twice keeps its slot and SetCommand drops values") {
    CQuarvParse record;
    record.SetCommand("file");
    record.SetString("a", L"1");
    record.SetString("b", L"2");
    // Overwrites in place: the line reads a=3 before b=2, not after it.
    record.SetString("a", L"3");
    record.Build();
    CHECK(Line(record) == "qv://" + Host() + "/file.none?a=3&b=2\n");
    record.SetString("e", L"");
    CHECK(record.IsKey("e"));  // an empty text is stored as an empty value
    record.SetCommand("user");
    CHECK_FALSE(record.IsKey("a"));
    record.Build();
    CHECK(Line(record) == "qv://" + Host() + "/user.none\n");
}

TEST_CASE("Keys of equal hash stay two keys") {
    // Each group has the same letters in another order. The REQUIRE lines below confirm that their
    // hashes agree, so a lookup has to compare the keys themselves.
    const char* groups[][3] = {{"abc", "cab", "bca"}, {"abcdefghi", "ihgfedcba", "bacdefghi"}};
    for (auto& keys : groups) {
        INFO(keys[0]);
        REQUIRE(CQuarvPacket::HashKey(keys[0]) == CQuarvPacket::HashKey(keys[1]));
        REQUIRE(CQuarvPacket::HashKey(keys[0]) == CQuarvPacket::HashKey(keys[2]));
        CQuarvParse record;
        record.SetCommand("t");
        for (int i = 0; i < 3; ++i) record.SetInt(keys[i], i + 1);
        record.SetInt(keys[1], 20);  // replaces only its own key
        for (int i = 0; i < 3; ++i) CHECK(record.GetInt(keys[i]) == (i == 1 ? 20 : i + 1));
        CHECK_FALSE(record.IsKey("acb"));

        Received back(record.Build());
        REQUIRE(back.result == PARSE_OK);
        for (int i = 0; i < 3; ++i) CHECK(back.record.GetInt(keys[i]) == (i == 1 ? 20 : i + 1));
    }
}

TEST_CASE("Copy and Clone keep the head of a record without items") {
    CQuarvParse original;
    original.SetCommand("noop");
    original.SetSubCommand("ping");
    original.SetPort(9908);

    CQuarvParse copy;
    copy.Copy(&original);
    CHECK(std::string(copy.GetCommand()) == "noop");
    CHECK(std::string(copy.GetSubCommand()) == "ping");
    CHECK(copy.GetPort() == 9908);
    CHECK(Line(copy) == Line(original));

    // Clone hands over a heap object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<CQuarvParse> clone(original.Clone());
    CHECK(std::string(clone->GetCommand()) == "noop");
    CHECK(std::string(clone->GetSubCommand()) == "ping");

    original.SetString("name", L"a&b=c");
    original.SetScrambled("pw", L"secret", L"kim");
    clone.reset(original.Clone());
    CHECK(std::string(clone->GetCommand()) == "noop");
    CHECK(clone->GetString("name") == L"a&b=c");
    // The mark must travel with the bytes; taken as plain text, the value would come back in its
    // scrambled form.
    CHECK(clone->FindItem("pw")->m_cMark == VALUE_SCRAMBLED);
    CHECK(clone->GetString("pw") == L"secret");
    CHECK(clone->GetLength() == original.GetLength());
}

TEST_CASE("Typed values through a line") {
    CQuarvParse record;
    record.SetCommand("login");
    record.SetScrambled("pw", L"s3cret", L"kim");
    record.SetBase64("b", L"hello");
    record.SetDigest("d", L"abc");
    // Begins with a zero byte, so the length must be passed and kept; a copy made as a string
    // would end up empty.
    const BYTE raw[] = {0x00, 0xFF, 0x10};
    record.SetHex("h", raw, 3);
    record.SetInt("n", -42);
    record.SetInt64("big", 9000000000LL);
    record.SetFlag(0x80000001);
    record.SetString("k", L"\uD55C\uAE00");
    std::string line = record.Build();
    // The marks, $ for base64, ! for digests, @ for hex and # for scrambled text, stand unescaped
    // in front of the value, and so does the = that pads base64. The same characters inside a text
    // value are escaped, which keeps the two apart on the way back.
    CHECK(line.find("&b=$aGVsbG8=") != std::string::npos);
    CHECK(line.find("&d=!900150983cd24fb0d6963f7d28e17f72") != std::string::npos);
    CHECK(line.find("&h=@00FF10") != std::string::npos);
    CHECK(line.find("&flag=0x80000001") != std::string::npos);
    CHECK(line.find("&k=\xED\x95\x9C\xEA\xB8\x80") != std::string::npos);  // UTF-8, unescaped
    CHECK(line.find("?pw=#" + std::string(qvtest::Narrow(EncodeText(L"s3cret", L"kim")))) != std::string::npos);

    Received in(line);
    REQUIRE(in.result == PARSE_OK);
    CQuarvParse& r = in.record;
    struct Mark {
        const char* key;
        char mark;
    };
    for (Mark m : {Mark{"pw", VALUE_SCRAMBLED}, Mark{"b", VALUE_BASE64}, Mark{"d", VALUE_DIGEST}, Mark{"h", VALUE_HEX},
                   Mark{"n", VALUE_TEXT}}) {
        INFO(m.key);
        REQUIRE(r.FindItem(m.key));
        CHECK(r.FindItem(m.key)->m_cMark == m.mark);
    }
    CHECK(r.GetString("pw") == L"s3cret");
    CHECK(r.GetString("pw", L"any other key") == L"s3cret");
    CHECK(r.GetString("b") == L"hello");
    // A digest cannot be turned back, so the getter gives its 32 hex digits. Hex bytes are not
    // given out as text at all and are read with GetBytes.
    CHECK(r.GetString("d") == L"900150983cd24fb0d6963f7d28e17f72");
    CHECK(r.GetString("h").IsEmpty());
    BYTE bytes[8] = {};
    CHECK(r.GetBytes("h", bytes, sizeof(bytes)) == 3);
    CHECK(memcmp(bytes, raw, 3) == 0);
    // The buffer size limits the copy, and the result is the number of bytes copied, not the
    // number stored.
    CHECK(r.GetBytes("h", bytes, 2) == 2);
    CHECK(r.GetInt("n") == -42);
    CHECK(r.GetInt64("big") == 9000000000LL);
    CHECK(r.GetFlag() == 0x80000001);
    CHECK(r.GetString("k") == L"\uD55C\uAE00");
    CHECK(r.Check("k", L"\uD55C\uAE00"));
    CHECK(r.Check("n", -42));
    CHECK(r.Check("big", static_cast<__int64>(9000000000LL)));
    CHECK_FALSE(r.Check("n", 42));
    CHECK_FALSE(r.Check("absent", L""));
    CHECK(r.IsCommand("login"));
    CHECK_FALSE(r.IsCommand("Login"));
    CHECK(r.IsSubCommand("none"));
}

TEST_CASE("Number getters and flags of received text") {
    Received in("qv://h/a.b?n=-12abc&s=+7&blank=&z=x&flag=12\n");
    CQuarvParse& r = in.record;
    struct Row {
        const char* key;
        int fallback;
        int expected;
    };
    // Reading stops at the first character that is not a digit: -12abc gives -12. The value x has
    // no digits and gives 0, not the fallback, which is for absent keys and empty values.
    const Row rows[] = {{"n", 5, -12}, {"s", 5, 7}, {"z", 5, 0}, {"absent", 5, 5}, {"blank", 5, 5}};
    for (const Row& row : rows) {
        INFO(row.key);
        CHECK(r.GetInt(row.key, row.fallback) == row.expected);
        CHECK(r.GetInt64(row.key, row.fallback) == row.expected);
    }
    CHECK(r.GetInt("absent") == 0);
    CHECK(r.GetFlag() == 0);  // not of the form 0x...

    // A flag needs a lower-case 0x and then takes hex digits as far as they go: 0xffZ gives 255,
    // 0x alone 0, and 0X10 also 0. The expected values are decimal.
    const char* flags[][2] = {{"0x", "0"}, {"0xffZ", "255"}, {"0X10", "0"}, {"0x0000001f", "31"}};
    for (auto& f : flags) {
        INFO(f[0]);
        CQuarvParse flag;
        flag.SetValue("flag", f[0]);
        CHECK(flag.GetFlag() == static_cast<DWORD>(atoi(f[1])));
    }
}

TEST_CASE("Nested info records and the file information accessors") {
    CQuarvParse folder;
    folder.SetCommand("file");
    folder.SetSubCommand("list");
    // These keys feed the CFileInfo accessors below: countD and countF the two counts, size the
    // folder size, message the comment and spath the share test.
    folder.SetInt("countD", 3);
    folder.SetInt("countF", 5);
    folder.SetInt64("size", 1234567890123LL);
    folder.SetString("message", L"hello world");
    folder.SetString("spath", L"yes");
    folder.Build();

    CQuarvParse outer;
    outer.SetCommand("file");
    outer.SetString("status", L"end");
    outer.SetInfo(&folder);
    // The folder's whole line travels as one value of the outer line, so the outer parse must not
    // see its separators.
    Received in(outer.Build());
    REQUIRE(in.result == PARSE_OK);
    CHECK(in.record.GetString("info").IsEmpty());
    std::unique_ptr<CQuarvParse> info(in.record.GetInfo());
    REQUIRE(info);
    CFileInfo* file = static_cast<CFileInfo*>(info.get());
    CHECK(file->IsCommand("file"));
    CHECK(file->IsSubCommand("list"));
    CHECK(file->GetFolderCount() == 3);
    CHECK(file->GetFileCount() == 5);
    CHECK(file->GetFolderSize() == 1234567890123LL);
    CHECK(file->GetComment() == L"hello world");
    CHECK(file->IsShare());
    file->SetComment(L"changed");
    CHECK(file->GetString("message") == L"changed");

    CQuarvParse none;
    CHECK(none.GetInfo() == nullptr);
}

TEST_CASE("Fixed limits refuse or cut and never overrun") {
    SUBCASE("a 101st key is refused, by the setters and the parser") {
        CQuarvParse record;
        record.SetCommand("t");
        std::string line = "qv://h/a.b?";
        for (int i = 0; i <= 100; ++i) {
            std::string key = "k" + std::to_string(i);
            record.SetInt(key.c_str(), i);
            line += (i ? "&" : "") + key + "=" + std::to_string(i);
        }
        CHECK(record.IsKey("k99"));
        CHECK_FALSE(record.IsKey("k100"));
        record.SetInt("k5", 55);  // a present key is still replaced
        CHECK(record.GetInt("k5") == 55);
        Received in(line);
        // The key that finds no room does not fail the line; the first hundred are kept.
        CHECK(in.result == PARSE_OK);
        CHECK(in.record.GetInt("k99") == 99);
        CHECK_FALSE(in.record.IsKey("k100"));
    }
    SUBCASE("a key longer than 19 bytes is refused") {
        const char* longKey = "abcdefghijklmnopqrst";  // 20 bytes
        CQuarvParse record;
        record.SetCommand("t");
        record.SetInt(longKey, 1);
        record.SetInt("abcdefghijklmnopqrs", 2);  // 19 bytes fit
        CHECK_FALSE(record.IsKey(longKey));
        CHECK(record.GetInt("abcdefghijklmnopqrs") == 2);
        Received in(std::string("qv://h/a.b?") + longKey + "=1&ok=2");
        CHECK_FALSE(in.record.IsKey(longKey));
        // Refused means dropped, not cut: the first 19 bytes of the long key must not turn up as a
        // key, and the item after it is still read.
        CHECK_FALSE(in.record.IsKey("abcdefghijklmnopqrs"));
        CHECK(in.record.GetInt("ok") == 2);
    }
    SUBCASE("host and words are cut to their fields") {
        const std::string host(60, 'h'), word(30, 'w');
        CQuarvParse record;
        record.SetCommand(word.c_str());
        record.SetSubCommand(word.c_str());
        record.SetHost(host.c_str());
        CHECK(std::string(record.GetCommand()) == word.substr(0, 19));
        CHECK(std::string(record.GetSubCommand()) == word.substr(0, 19));
        CHECK(std::string(record.GetHost()) == host.substr(0, 49));
        // The over-long parts sit in front of a port and an item, so cutting the stored copy must
        // not shift where the parser goes on reading.
        Received in("qv://" + host + ":1/" + word + "." + word + "?a=1");
        CHECK(in.result == PARSE_OK);
        CHECK(std::string(in.record.GetHost()) == host.substr(0, 49));
        CHECK(std::string(in.record.GetCommand()) == word.substr(0, 19));
        CHECK(std::string(in.record.GetSubCommand()) == word.substr(0, 19));
        CHECK(in.record.GetInt("a") == 1);
    }
    SUBCASE("a line that would pass 8191 bytes is not built") {
        CQuarvParse record;
        record.SetCommand("t");
        const size_t head = ("qv://" + Host() + "/t.none?v=").size();
        // Plain x needs no escape, so the bytes can be counted: head, value and line feed make
        // exactly 8191.
        std::string value(8191 - head - 1, 'x');  // the line feed makes 8191
        record.SetString("v", CString(std::wstring(value.begin(), value.end())));
        CHECK(record.Build() == record.GetText());
        CHECK(record.GetLength() == 8191);
        record.SetString("w", L"");  // "&w=" no longer fits
        // A line that does not fit is given up whole: the result is an empty text of length 0, not
        // a cut line.
        CHECK(std::string(record.Build()).empty());
        CHECK(record.GetLength() == 0);

        CQuarvParse escaped;  // escaping triples the bytes
        escaped.SetCommand("t");
        escaped.SetString("v", CString(std::wstring(3000, L'/')));
        CHECK(std::string(escaped.Build()).empty());
    }
    SUBCASE("a received text longer than 8191 bytes is not parsed") {
        std::string fits = "qv://h/a.b?v=";
        // The part before the value has 13 bytes, so 8178 letters fill the line to 8191.
        fits += std::string(8191 - fits.size(), 'v');
        Received ok(fits);
        CHECK(ok.result == PARSE_OK);
        CHECK(StoredBytes(ok.record, "v").size() == 8191 - 13);
        CQuarvParse record;
        record.Reset();
        CHECK(record.Parse((fits + "v").c_str()) == PARSE_TOO_LONG);
        CHECK(record.Parse((fits + "v").c_str(), static_cast<int>(fits.size() + 1)) == PARSE_TOO_LONG);
        // A text that is too long leaves the head untouched, so the defaults of Reset are still
        // there.
        CHECK(std::string(record.GetCommand()) == "connect");
        CHECK_FALSE(record.IsKey("v"));
    }
    SUBCASE("a nested line longer than 4095 bytes is refused") {
        CQuarvParse inner;
        inner.SetCommand("file");
        inner.SetString("v", CString(std::wstring(4100, L'x')));
        inner.Build();
        REQUIRE(inner.GetLength() > 4095);
        CQuarvParse outer;
        outer.SetCommand("file");
        outer.SetInfo(&inner);
        CHECK_FALSE(outer.IsKey("info"));

        // A received "info" of any length decodes within the line.
        Received in("qv://h/a.b?info=@" + std::string(8000, 'A'));
        // The 17 bytes before the digits and the 8000 digits stay below the 8191 of a line.
        // GetInfo still returns a record when the decoded bytes are no line, and that record has
        // its defaults.
        std::unique_ptr<CQuarvParse> info(in.record.GetInfo());
        REQUIRE(info);
        CHECK(info->IsCommand("connect"));  // 4000 bytes of 0xAA: no line in them
    }
    SUBCASE("a base64 value beyond 1024 bytes is refused") {
        CQuarvParse record;
        record.SetCommand("t");
        // Base64 writes four characters for three bytes: 765 letters make 255 groups and 1020
        // characters and are kept, while 766 need 256 groups and 1024 characters and are refused.
        record.SetBase64("b", CString(std::wstring(765, L'a')));
        CHECK(record.IsKey("b"));
        record.SetBase64("c", CString(std::wstring(766, L'a')));
        CHECK_FALSE(record.IsKey("c"));

        // 1023 and 1026 bytes of 'a' encoded by hand: "YWFh" per three bytes.
        std::string fits, tooLong;
        for (int i = 0; i < 341; ++i) fits += "YWFh";
        tooLong = fits + "YWFh";
        // For received values the decoded size counts. YQ== adds one letter to the 1023, so fits
        // holds 1024 and is read, while the 1026 of long give an empty text.
        Received in("qv://h/a.b?fits=$" + fits + "YQ==&long=$" + tooLong);
        CHECK(in.record.GetString("fits") == CString(std::wstring(1024, L'a')));
        CHECK(in.record.GetString("long").IsEmpty());
    }
}

TEST_CASE("GetLogText shows raw values and masks passwords") {
    CQuarvParse secret;
    secret.SetCommand("login");
    secret.SetString("id", L"kim");
    secret.SetScrambled("pw", L"secret", L"kim");
    secret.Build();
    CQuarvParse plain;
    plain.SetCommand("file");
    plain.SetInt("countD", 1);
    plain.Build();

    CQuarvParse record;
    record.SetCommand("user");
    record.SetSubCommand("insert");
    record.SetString("path", L"/docs & more");
    // Masked for its key, although the value is plain text. The next line has an ordinary key and
    // is masked because its value is scrambled.
    record.SetString("pw", L"plain password");
    record.SetScrambled("name", L"new password", L"kim");
    record.SetInfo(&secret);
    record.SetValue("empty", nullptr, 0, VALUE_TEXT);
    CString text = record.GetLogText();
    // Values appear unescaped, so the & in the path looks like a separator; such a text is for
    // reading, not for Parse. It has no line feed at its end.
    CHECK(qvtest::Narrow(text) == "qv://" + Host() + "/user.insert?path=/docs & more&pw=****&name=****&info=****&empty=");

    CQuarvParse folder;
    folder.SetCommand("file");
    folder.SetInfo(&plain);
    // A nested record with neither a password nor the login command is shown as it is stored, in
    // its encoded form.
    CString shown = folder.GetLogText();
    CHECK(qvtest::Narrow(shown).find("?info=" + std::string(folder.GetValue("info"))) != std::string::npos);

    // A nested login record is masked even without a password in it.
    CQuarvParse login;
    login.SetCommand("login");
    // Neither id nor domain is a password, so the mask has to come from the command login.
    login.SetString("id", L"kim");
    login.SetString("domain", L"example");
    login.Build();
    CQuarvParse closing;
    closing.SetCommand("file");
    closing.SetString("status", L"end");
    closing.SetInfo(&login);
    CHECK(qvtest::Narrow(closing.GetLogText()).find("&info=****") != std::string::npos);

    // Text values travel as UTF-8 and are shown as the text they are, whatever the ANSI code page.
    CQuarvParse korean;
    korean.SetCommand("file");
    korean.SetString("name", L"\uBB38\uC11C.txt");
    CHECK(korean.GetLogText().Find(L"name=\uBB38\uC11C.txt") > 0);
}
