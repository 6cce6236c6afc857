// The binary command record: body fields, replacement in place, nested records and the header.
#include "tests/support/TestSupport.h"
#include "common/QuarvCommand.h"
#include <cstring>
#include <memory>
#include <string>

using qvtest::Narrow;

namespace {

// The length is passed explicitly because the body contains zero bytes; building the string from
// the pointer alone would stop after the procedure name.
std::string Body(const CQuarvCommand& command) {
    return std::string(reinterpret_cast<const char*>(command.GetCommand()), static_cast<size_t>(command.Length()));
}

}  // namespace

TEST_CASE("the body holds the procedure and its sub-fields as zero-ended fields") {
    CQuarvCommand command;
    command.SetProc(L"login");
    command.SetSub(L"id", L"kim");
    command.SetSub(L"domain", L"demo.example");
    // A space parts name from value and a zero ends each field: 6 bytes for login, 7 for id and 20
    // for domain make 33.
    CHECK(Body(command) == std::string("login\0id kim\0domain demo.example\0", 33));
    // The text view shows every ending zero as a space, hence the trailing one.
    CHECK(Narrow(command.GetString()) == "login id kim domain demo.example ");
    CHECK(Narrow(command.GetProc()) == "login");
    CHECK(command.Check(L"login"));
    CHECK(Narrow(command.GetSub(L"domain")) == "demo.example");
    CHECK(command.Check(L"id", L"kim"));
    CHECK_FALSE(command.Check(L"id", L"lee"));
    // A missing sub-field reads as empty text or 0, so these getters alone cannot tell it from a
    // stored empty or zero value.
    CHECK(command.GetSub(L"missing").IsEmpty());
    CHECK(command.GetSubInt(L"missing") == 0);
    CHECK(command.GetSubLong(L"missing") == 0);
    CHECK(command.GetFlag() == 0u);
    // A name is matched whole: "d" is not "domain".
    CHECK_FALSE(command.IsSub(L"d"));
    // A failed search leaves the position at 0; a match gives the byte offset of the name, here 6
    // + 7 = 13.
    CHECK(command.GetFoundPosition() == 0);
    CHECK(command.IsSub(L"domain"));
    CHECK(command.GetFoundPosition() == 13);

    // The procedure reads at most 10 bytes; texts travel as UTF-8.
    command.SetProc(L"averylongprocedure");
    CHECK(Narrow(command.GetProc()) == "averylongp");
    command.SetProc(L"\xD30C\xC77C");
    command.SetSub(L"\xC774\xB984", L"\xAE40");
    // Each Hangul syllable takes 3 bytes in UTF-8, so the sum is 18. It has no room for id and
    // domain: setting the procedure again dropped the earlier sub-fields.
    CHECK(command.Length() == 6 + 1 + 6 + 1 + 3 + 1);
    CHECK(Narrow(command.GetSub(L"\xC774\xB984")) == Narrow(L"\xAE40"));
    CHECK(Narrow(command.GetProc()) == Narrow(L"\xD30C\xC77C"));

    CQuarvCommand empty;
    CHECK(empty.IsEmpty());
    CHECK(empty.GetProc().IsEmpty());
}

TEST_CASE("replacing a sub-field resizes its place and keeps the others in order") {
    CQuarvCommand command;
    command.SetProc(L"user");
    command.SetSub(L"a", L"1");
    command.SetSub(L"b", L"22");
    command.SetSub(L"c", L"333");
    command.SetSub(L"b", L"a much longer value");
    CHECK(Narrow(command.GetString()) == "user a 1 b a much longer value c 333 ");
    // An empty value does not delete the field. Its name, the space and the ending zero stay,
    // which gives the two spaces in the text view.
    command.SetSub(L"b", L"");
    CHECK(Narrow(command.GetString()) == "user a 1 b  c 333 ");
    CHECK(command.Check(L"c", L"333"));
    CHECK(command.ReplaceSub(L"d", L"4"));  // absent: appended
    CHECK(Narrow(command.GetString()) == "user a 1 b  c 333 d 4 ");
    CHECK(command.DeleteSub(L"a"));
    CHECK(Narrow(command.GetString()) == "user b  c 333 d 4 ");
    CHECK(command.DeleteSub(L"d"));
    CHECK(Body(command) == std::string("user\0b \0c 333\0", 14));
    CHECK_FALSE(command.DeleteSub(L"zz"));
    // Nothing is left behind the body.
    CHECK(command.GetCommand()[command.Length()] == 0);
    // The body once reached 37 bytes and is now 14, so offset 19 held field data earlier;
    // shrinking must clear the tail, not just lower the length.
    CHECK(command.GetCommand()[command.Length() + 5] == 0);
}

TEST_CASE("numbers flags and checks of sub-fields") {
    CQuarvCommand command;
    command.SetProc(L"file");
    command.SetSub(L"int", -42);
    command.SetSub(L"uint", 4000000000u);
    command.SetSub(L"long", static_cast<__int64>(1) << 40);
    command.SetFlag(0x1200AB);
    CHECK(Narrow(command.GetSub(L"int")) == "-42");
    CHECK(Narrow(command.GetSub(L"uint")) == "4000000000");
    CHECK(command.GetSubInt(L"int") == -42);
    CHECK(command.GetSubLong(L"long") == (static_cast<__int64>(1) << 40));
    // The flag is stored as text, padded to eight hex digits.
    CHECK(Narrow(command.GetSub(L"FLAG")) == "0x001200ab");
    CHECK(command.GetFlag() == 0x1200ABu);
    CHECK(command.Check(L"int", -42));
    CHECK(command.Check(L"long", static_cast<__int64>(1) << 40));
    CHECK_FALSE(command.Check(L"int", 42));
    // With all 32 bits set, the value survives only if the hex text is read back as unsigned.
    command.SetFlag(0xFFFFFFFF);
    CHECK(command.GetFlag() == 0xFFFFFFFFu);
}

TEST_CASE("raw values nested records and copies") {
    CQuarvCommand command;
    command.SetProc(L"put");
    const BYTE raw[] = {1, 2, 0, 3, 4};
    command.SetSub(L"name", L"x");
    command.SetSub(L"DATA", raw, 5);
    // The text view stops where the raw data starts.
    CHECK(Narrow(command.GetString()) == "put name x");
    const BYTE* got = command.GetSub(L"DATA", 5);
    CHECK(memcmp(got, raw, 5) == 0);
    // raw[1] is 2, yet index 1 reads 0 because a single byte was requested.
    CHECK(command.GetSub(L"DATA", 1)[1] == 0);  // only the count asked for

    CQuarvCommand inner;
    inner.SetProc(L"info");
    inner.SetSub(L"size", static_cast<__int64>(123456789012LL));
    CQuarvCommand outer;
    outer.SetProc(L"outer");
    outer.SetInfo(&inner);
    // The caller owns the record GetInfo returns, so it goes straight into a unique_ptr; without a
    // nested record the result is null.
    std::unique_ptr<CQuarvCommand> back(outer.GetInfo());
    REQUIRE(back);
    CHECK(Body(*back) == Body(inner));
    CHECK(back->GetSubLong(L"size") == 123456789012LL);
    CQuarvCommand none;
    none.SetProc(L"none");
    CHECK(none.GetInfo() == nullptr);

    std::unique_ptr<CQuarvCommand> clone(outer.Clone());
    // A clone is sized from the used length plus 30 spare bytes, not from the source's capacity.
    CHECK(clone->GetCapacity() == outer.Length() + 30);
    CHECK(Body(*clone) == Body(outer));

    CQuarvCommand small(12);
    small.Copy(&outer);  // cut to the capacity
    CHECK(small.Length() == 12);
    CHECK(Body(small) == Body(outer).substr(0, 12));
    // A sub-field that does not fit leaves the full record's length unchanged.
    small.SetSub(L"more", L"does not fit");
    CHECK(small.Length() == 12);

    CQuarvCommand target;
    target.SetProc(L"t");
    CHECK(target.Copy(&command, L"name") == 4);
    CHECK(target.Check(L"name", L"x"));
    // The count is needed because the data has zeros inside: p, zero, k, space, v, zero.
    target.Load(reinterpret_cast<const BYTE*>("p\0k v\0"), 6);
    CHECK(Narrow(target.GetSub(L"k")) == "v");
    CHECK(Narrow(CQuarvCommand::MAKESUB(L"a", L"b", L"c")) == "abc");
    CHECK(Narrow(CQuarvCommand::MAKESUB(L"a", L"b")) == "ab");
}

TEST_CASE("the header carries code option and the body length in four digits") {
    CQuarvCommand command;
    command.SetProc(L"noop");
    command.SetSub(L"k", L"v");
    const BYTE* header = command.SetHeader(7, 0);
    REQUIRE(header != nullptr);
    // Bytes 0 and 1 hold code and option, and the digits follow. The body is 5 bytes for noop plus
    // 4 for k, so 9.
    CHECK(memcmp(header + 2, "0009", 4) == 0);
    CHECK(command.GetHeader() == 7);
    CHECK(command.GetHeaderOption() == 0);
    CHECK(command.GetHeaderSize() == 6);
    CHECK(command.GetBodySize() == 9);
    // In the printable form a zero option appears as a question mark, and a space, as below, as an
    // underscore.
    CHECK(Narrow(command.GetHeaderString()) == Narrow(L"\x0007?0009"));

    CQuarvCommand copy;
    const BYTE bytes[6] = {'A', ' ', '0', '1', '2', '3'};
    copy.SetHeader(bytes);
    CHECK(Narrow(copy.GetHeaderString()) == "A_0123");
    // No body was set here, so the size comes from the header digits, read as decimal despite the
    // leading zero.
    CHECK(copy.GetBodySize() == 123);
    copy.ClearHeader();
    CHECK(copy.GetBodySize() == 0);

    // Four digits cannot hold a body of 10000 bytes.
    CQuarvCommand large(20000);
    large.SetProc(L"big");
    // The body becomes 4 + 10003 = 10007 bytes, well within the capacity of 20000, so the digit
    // limit alone makes SetHeader return null. The code then reads 0, not the 1 passed in.
    large.SetSub(L"v", std::wstring(10000, L'x').c_str());
    CHECK(large.SetHeader(1, 1) == nullptr);
    CHECK(large.GetHeader() == 0);

    CHECK(std::string(command.GetRuntimeClass()->m_lpszClassName) == "CQuarvCommand");
    CHECK(command.IsKindOf(RUNTIME_CLASS(CObject)));
}
