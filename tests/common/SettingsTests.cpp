// Settings: value names, kinds and defaults, the saved password, the migration of old names,
// the backup entries and the installation's values.
#include "tests/support/TestSupport.h"
#include "tests/support/LogCapture.h"
#include "common/PasswordCipher.h"
#include "common/QuarvParse.h"
#include "common/QuarvSettings.h"
#include <functional>
#include <string>
#include <vector>

using qvtest::Narrow;

namespace {

// Raw reads take the key without a trailing backslash. CQuarvRegistry takes kBase with one,
// because it appends the subkey as given: kBase plus "backup\\" is the path that its delete log
// shows further down.
const wchar_t kKey[] = L"SOFTWARE\\NorVane\\Lumbrel";
const wchar_t kBase[] = L"SOFTWARE\\NorVane\\Lumbrel\\";

using qvtest::RawValue;

// Reads the stored kind and bytes without the CQuarvSettings accessors, so that a wrong kind or
// length cannot hide behind a default. The backup tests pass their own subkey as the second
// argument.
RawValue ReadRaw(const wchar_t* name, const wchar_t* key = kKey) { return qvtest::ReadRawValue(HKEY_CURRENT_USER, key, name); }

// Writes past CQuarvSettings, so a test can store what the setters would not produce, such as
// "Yes" for a flag or a one-letter skin name.
void PutText(const wchar_t* name, const wchar_t* text) { CQuarvRegistry(HKEY_CURRENT_USER, kBase).SetRegistry(L"", name, text); }
void PutNumber(const wchar_t* name, int value) { CQuarvRegistry(HKEY_CURRENT_USER, kBase).SetInt(L"", name, value); }

// Gives the four edges in the order in which positions are stored. The buffer is ample: four
// numbers of at most 11 characters, three commas and the terminator make 48 of the 64 bytes.
std::string RectText(const CRect& r) {
    char text[64];
    snprintf(text, sizeof(text), "%ld,%ld,%ld,%ld", static_cast<long>(r.left), static_cast<long>(r.top),
             static_cast<long>(r.right), static_cast<long>(r.bottom));
    return text;
}

}

// The scratch objects come before the settings and the tables, so they are in place for the first
// read and, being destroyed in reverse order, outlast the settings object.
TEST_CASE("settings read their defaults from a fresh registry") {
    qvtest::ScratchRegistry scratch;
    qvtest::ScratchMachineRegistry machine;
    CQuarvSettings s;
    // The value is read while the table is being built, so the reads are finished before the first
    // check runs. A failed CHECK does not stop the loop, and the name in the message tells which
    // row failed.
    struct Text { const char* what; CString value; const char* expected; };
    const Text texts[] = {
        {"ReadProgramFolder", CQuarvSettings::ReadProgramFolder(), ""},
        {"ReadVersion", CQuarvSettings::ReadVersion(), ""},
        {"ReadLanguage", CQuarvSettings::ReadLanguage(), ""},
        {"ReadServer", CQuarvSettings::ReadServer(), ""},
        {"ReadActiveXServer", CQuarvSettings::ReadActiveXServer(), ""},
        {"ReadDownloadFolder", CQuarvSettings::ReadDownloadFolder(), ""},
        {"ReadAdURL", CQuarvSettings::ReadAdURL(), ""},
        {"ReadSaveDomain", CQuarvSettings::ReadSaveDomain(), ""},
        {"ReadSkin", CQuarvSettings::ReadSkin(), "res"},
        {"ReadType", CQuarvSettings::ReadType(), "lumbrel"},
        {"ReadVendorValue", CQuarvSettings::ReadVendorValue(L"system.Mode"), ""},
        {"ReadUpdateServer", CQuarvSettings::ReadUpdateServer(), "update.norvane.com"},
        {"ReadWebHost", CQuarvSettings::ReadWebHost(), "www.norvane.com"},
        {"ReadCipherKey", CQuarvSettings::ReadCipherKey(), "q7Vm2RbX9tLw4NcZ8pHs3KdF6jGy1TxE"},
        {"GetSaveUserID", s.GetSaveUserID(), ""},
        {"GetSaveUserPW", s.GetSaveUserPW(), ""},
        {"GetServer", s.GetServer(), ""},
    };
    for (const Text& t : texts) CHECK_MESSAGE(Narrow(t.value) == t.expected, t.what);

    // Flags and numbers share one table because the getters' results convert to int. GetAutoUpdate
    // is the one yes/no row whose default is 1, so a missing value there means "on".
    struct Number { const char* what; int value; int expected; };
    const Number numbers[] = {
        {"GetTimeout", s.GetTimeout(), 60},
        {"GetPort", s.GetPort(), 9900},
        {"GetTransferPCDup", s.GetTransferPCDup(), 4096},
        {"GetTransferServerDup", s.GetTransferServerDup(), 4096},
        {"GetBackupSeq", s.GetBackupSeq(), 0},
        {"GetAutoStart", s.GetAutoStart(), 0},
        {"GetAutoLogin", s.GetAutoLogin(), 0},
        {"GetAlarmShare", s.GetAlarmShare(), 0},
        {"GetAutoUpdate", s.GetAutoUpdate(), 1},
        {"GetTransferUploadStart", s.GetTransferUploadStart(), 0},
        {"GetTransferUploadEnd", s.GetTransferUploadEnd(), 0},
        {"GetTransferDownloadStart", s.GetTransferDownloadStart(), 0},
        {"GetTransferDownloadEnd", s.GetTransferDownloadEnd(), 0},
        {"GetTransferClose", s.GetTransferClose(), 0},
        {"GetTransferLogout", s.GetTransferLogout(), 0},
        {"GetTransferHalt", s.GetTransferHalt(), 0},
        {"IsSaveUserID", s.IsSaveUserID(), 0},
        {"IsSaveUserPW", s.IsSaveUserPW(), 0},
        {"IsSaveDomain", s.IsSaveDomain(), 0},
        {"ReadUpdateFailed", CQuarvSettings::ReadUpdateFailed(), 0},
    };
    for (const Number& n : numbers) CHECK_MESSAGE(n.value == n.expected, n.what);
    // A window position that was not stored reads as four zeros, the same as a stored empty text
    // does in a later test.
    for (const CRect& r : {s.GetMainWindowPos(), s.GetLoginWindowPos(), s.GetTransferWindowPos(), s.GetInsertUserPos()})
        CHECK(RectText(r) == "0,0,0,0");
}

// Pins the exact value name, registry kind and byte length that a setter leaves behind. Changing a
// name or kind would cut existing installations off from their stored values, since the readers
// look for these names.
TEST_CASE("settings are stored under their exact value names with their kinds") {
    qvtest::ScratchRegistry scratch;
    CQuarvSettings s;
    // The write is a std::function so that static writers and setters of the instance fit in one
    // table. A null text marks a numeric row, where number is compared; in the text rows number is
    // ignored.
    struct Row { const wchar_t* name; std::function<void()> write; DWORD type; const char* text; DWORD number; };
    // Flags are stored as "Y" or "N" whatever nonzero number comes in: SetAutoStart(2) gives "Y".
    // The transfer.Close, Logout and Halt rows are stored as numbers instead, although their
    // getters are used as truth values.
    const Row rows[] = {
        {L"system.ProgramFolder", [] { CQuarvSettings::WriteProgramFolder(L"C:\\Lumbrel"); }, REG_SZ, "C:\\Lumbrel", 0},
        {L"system.Version", [&] { s.SetVersion(L"3.2.1"); }, REG_SZ, "3.2.1", 0},
        {L"system.Language", [] { CQuarvSettings::WriteLanguage(L"English (US)"); }, REG_SZ, "English (US)", 0},
        {L"system.Server", [] { CQuarvSettings::WriteServer(L"10.1.2.3"); }, REG_SZ, "10.1.2.3", 0},
        {L"activex.Server", [&] { s.SetActiveXServer(L"web.host"); }, REG_SZ, "web.host", 0},
        {L"program.Server", [] { CQuarvSettings::WriteProgramServer(L"p"); }, REG_SZ, "p", 0},
        {L"system.DownloadFolder", [] { CQuarvSettings::WriteDownloadFolder(L"D:\\in"); }, REG_SZ, "D:\\in", 0},
        {L"program.Type", [] { CQuarvSettings::WriteType(L"lumbrel"); }, REG_SZ, "lumbrel", 0},
        {L"program.Skin", [] { CQuarvSettings::WriteSkin(L"blue"); }, REG_SZ, "blue", 0},
        {L"ad.URL", [] { CQuarvSettings::WriteAdURL(L"http://ad/x"); }, REG_SZ, "http://ad/x", 0},
        {L"program.SaveDomain", [&] { s.SetSaveDomain(L"norvane"); }, REG_SZ, "norvane", 0},
        {L"program.SaveUserID", [&] { s.SetSaveUserID(L"kim"); }, REG_SZ, "kim", 0},
        {L"position.MainWindow", [&] { s.SetMainWindowPos(CRect(-5, 10, 800, 600)); }, REG_SZ, "-5,10,800,600", 0},
        {L"position.LoginWindow", [&] { s.SetLoginWindowPos(CRect(1, 2, 3, 4)); }, REG_SZ, "1,2,3,4", 0},
        {L"position.TransferWindow", [&] { s.SetTransferWindowPos(CRect(5, 6, 7, 8)); }, REG_SZ, "5,6,7,8", 0},
        {L"position.InsertUser", [&] { s.SetInsertUserPos(CRect(0, 0, 9, 9)); }, REG_SZ, "0,0,9,9", 0},
        {L"program.AutoStart", [&] { s.SetAutoStart(2); }, REG_SZ, "Y", 0},
        {L"program.AutoLogin", [&] { s.SetAutoLogin(FALSE); }, REG_SZ, "N", 0},
        {L"program.AlarmShare", [&] { s.SetAlarmShare(TRUE); }, REG_SZ, "Y", 0},
        {L"program.AutoUpdate", [&] { s.SetAutoUpdate(FALSE); }, REG_SZ, "N", 0},
        {L"transfer.UploadStart", [&] { s.SetTransferUploadStart(true); }, REG_SZ, "Y", 0},
        {L"transfer.UploadEnd", [&] { s.SetTransferUploadEnd(false); }, REG_SZ, "N", 0},
        {L"transfer.DownloadStart", [&] { s.SetTransferDownloadStart(false); }, REG_SZ, "N", 0},
        {L"transfer.DownloadEnd", [&] { s.SetTransferDownloadEnd(true); }, REG_SZ, "Y", 0},
        {L"transfer.PCDup", [&] { s.SetTransferPCDup(2); }, REG_DWORD, nullptr, 2},
        {L"transfer.ServerDup", [&] { s.SetTransferServerDup(4); }, REG_DWORD, nullptr, 4},
        {L"transfer.Close", [&] { s.SetTransferClose(1); }, REG_DWORD, nullptr, 1},
        {L"transfer.Logout", [&] { s.SetTransferLogout(1); }, REG_DWORD, nullptr, 1},
        {L"transfer.Halt", [&] { s.SetTransferHalt(1); }, REG_DWORD, nullptr, 1},
        {L"net.Timeout", [&] { s.SetTimeout(30); }, REG_DWORD, nullptr, 30},
        {L"net.Port", [&] { s.SetPort(9911); }, REG_DWORD, nullptr, 9911},
        {L"program.UpdateFailed", [] { CQuarvSettings::WriteUpdateFailed(true); }, REG_SZ, "Y", 0},
    };
    for (const Row& r : rows) {
        // The raw read follows its own write at once. The values stay in the scratch registry
        // after the loop, and the accessor checks below rely on them.
        r.write();
        RawValue v = ReadRaw(r.name);
        // Stops the test case when the value is absent, since its kind and data would then say
        // nothing.
        REQUIRE_MESSAGE(v.present, Narrow(r.name));
        CHECK_MESSAGE(v.type == r.type, Narrow(r.name));
        if (r.text) {
            CHECK_MESSAGE(v.Text() == r.text, Narrow(r.name));
            // Two bytes for a character, with the terminating null counted in: "3.2.1" has 5
            // characters and must take (5 + 1) * 2 = 12 bytes. This holds because the texts in the
            // table are plain ASCII.
            CHECK_MESSAGE(v.data.size() == (strlen(r.text) + 1) * 2, Narrow(r.name));
        } else {
            CHECK_MESSAGE(v.Number() == r.number, Narrow(r.name));
        }
    }
    // Read back through the accessors.
    CHECK(Narrow(CQuarvSettings::ReadProgramFolder()) == "C:\\Lumbrel");
    // The static reader and the instance getter must agree on the same stored value.
    CHECK(Narrow(s.GetProgramFolderValue()) == "C:\\Lumbrel");
    CHECK(Narrow(CQuarvSettings::ReadVersion()) == "3.2.1");
    CHECK(Narrow(s.GetLanguage()) == "English (US)");
    CHECK(Narrow(s.GetActiveXServer()) == "web.host");
    CHECK(Narrow(CQuarvSettings::ReadSkin()) == "blue");
    CHECK(Narrow(CQuarvSettings::ReadSaveDomain()) == "norvane");
    CHECK(CQuarvSettings::ReadUpdateFailed());
    // Clearing the mark writes "N" and leaves the value in place, so the raw text is checked as
    // well as the accessor.
    CQuarvSettings::WriteUpdateFailed(false);
    CHECK(ReadRaw(L"program.UpdateFailed").Text() == "N");
    CHECK_FALSE(CQuarvSettings::ReadUpdateFailed());
    CHECK(RectText(s.GetMainWindowPos()) == "-5,10,800,600");
    CHECK(s.GetAutoStart());
    CHECK(!s.GetAutoLogin());
    CHECK(s.GetTransferDownloadEnd());
    CHECK(s.GetTransferPCDup() == 2);
    CHECK(s.GetTransferServerDup() == 4);
    CHECK(s.GetTransferClose());
    CHECK(s.GetTimeout() == 30);
    CHECK(s.GetPort() == 9911);
    // Zero stands for "not set" when read: the stored 0 comes back as the default 60, so no caller
    // gets a timeout of zero from here.
    s.SetTimeout(0);
    CHECK(s.GetTimeout() == 60);
}

TEST_CASE("stored settings texts read by the rules of their kind") {
    qvtest::ScratchRegistry scratch;
    CQuarvSettings s;
    struct Flag { const wchar_t* stored; bool value; };
    // Only the exact text "Y" is true; lower case, a longer word and an empty text are false. One
    // name from the program group and one from the transfer group go through the same five texts.
    for (const Flag& f : {Flag{L"Y", true}, Flag{L"y", false}, Flag{L"Yes", false}, Flag{L"N", false}, Flag{L"", false}}) {
        PutText(L"program.AutoLogin", f.stored);
        PutText(L"transfer.UploadEnd", f.stored);
        CHECK_MESSAGE(s.GetAutoLogin() == f.value, Narrow(f.stored));
        CHECK_MESSAGE(s.GetTransferUploadEnd() == f.value, Narrow(f.stored));
    }
    struct Rect { const wchar_t* stored; const char* read; };
    // Parts that are missing or not numeric become 0 while the parts before them are kept. In
    // "-1,-2,x" the "x" gives 0 and the absent fourth part gives 0 too.
    for (const Rect& r : {Rect{L"10,20", "10,20,0,0"}, Rect{L"", "0,0,0,0"}, Rect{L"1,2,3,4", "1,2,3,4"},
                          Rect{L"-1,-2,x", "-1,-2,0,0"}}) {
        PutText(L"position.MainWindow", r.stored);
        CHECK_MESSAGE(RectText(s.GetMainWindowPos()) == r.read, Narrow(r.stored));
    }
    struct Min { const wchar_t* stored; const char* skin; const char* type; };
    // Skin and type need at least two characters. "x" falls back to the default just as the empty
    // text does, while "ab" is taken as it stands.
    for (const Min& m : {Min{L"x", "res", "lumbrel"}, Min{L"ab", "ab", "ab"}, Min{L"", "res", "lumbrel"}}) {
        PutText(L"program.Skin", m.stored);
        PutText(L"program.Type", m.stored);
        CHECK_MESSAGE(Narrow(CQuarvSettings::ReadSkin()) == m.skin, Narrow(m.stored));
        CHECK_MESSAGE(Narrow(CQuarvSettings::ReadType()) == m.type, Narrow(m.stored));
    }
    // A stored number 0 is treated like a missing one, so the getter returns 4096. The port below
    // follows the same rule and returns 9900.
    PutNumber(L"transfer.PCDup", 0);
    CHECK(s.GetTransferPCDup() == 4096);
    PutNumber(L"net.Port", 0);
    CHECK(s.GetPort() == 9900);

    // Vendor values lie one key above the program's own, which is why this registry object gets a
    // shorter base path. The comparison in IsVendorValue minds the case: "test" matches and "Test"
    // does not.
    CQuarvRegistry(HKEY_CURRENT_USER, L"SOFTWARE\\NorVane\\").SetRegistry(L"", L"system.Mode", L"test");
    CHECK(Narrow(CQuarvSettings::ReadVendorValue(L"system.Mode")) == "test");
    CHECK(CQuarvSettings::IsVendorValue(L"system.Mode", L"test"));
    CHECK(!CQuarvSettings::IsVendorValue(L"system.Mode", L"Test"));
}

TEST_CASE("the saved password is stored enciphered and read in either saved form") {
    qvtest::ScratchRegistry scratch;
    qvtest::ScratchMachineRegistry machine;
    qvtest::ScratchAppData appData;
    CQuarvSettings s;
    s.SetSaveUserPW(L"s3cret pass");
    RawValue v = ReadRaw(L"program.SaveUserPW");
    CHECK(v.type == REG_SZ);
    // Comparing with the output of a separate cipher object works only because the same password
    // gives the same text twice. A random element in the cipher would break this check, though not
    // the round trip below.
    CHECK(v.Text() == Narrow(CPasswordCipher().EncryptString(L"s3cret pass")));
    // 64 hex digits are 32 bytes. The next test finds the room for the password within them: 31
    // letters come back, 32 do not.
    CHECK(v.Text().size() == 64);
    CHECK(Narrow(s.GetSaveUserPW()) == "s3cret pass");
    CHECK(s.IsSaveUserPW());

    // The older base64 form of up to 54 characters.
    PutText(L"program.SaveUserPW", L"c2VjcmV0AA==");
    // The 12 characters are within the older form's limit of 54, so the reader takes them as
    // base64 and not as the 64-digit form. Passwords saved in the older form therefore stay
    // readable.
    CHECK(Narrow(s.GetSaveUserPW()) == "secret");
    // An empty password must leave empty text, not the cipher text of nothing; otherwise
    // IsSaveUserPW would report a saved password.
    s.SetSaveUserPW(L"");
    CHECK(ReadRaw(L"program.SaveUserPW").Text().empty());
    CHECK(s.GetSaveUserPW().IsEmpty());
    CHECK(!s.IsSaveUserPW());
}

TEST_CASE("a password the saved form cannot give back is not saved") {
    qvtest::ScratchRegistry scratch;
    qvtest::ScratchMachineRegistry machine;
    qvtest::ScratchAppData appData;
    CQuarvSettings s;
    struct Row { CString password; bool saved; };
    // The first two rows mark the limit from both sides: 31 letters are saved and 32 are refused.
    // The 40-letter row shows that a longer one is refused whole and not cut to fit.
    const Row rows[] = {
        {CString(L'a', 31), true},
        {CString(L'b', 32), false},
        {CString(L'c', 40), false},
        // A character the ANSI code page cannot carry would come back as '?'.
        {CString(L"pass\x4E2D"), GetACP() == 936},
    };
    for (const Row& r : rows) {
        // A known password is saved first, so that a refused one has something to replace. If the
        // setter merely returned, "previous" would still be there and the user would later log in
        // with a password that is out of date.
        s.SetSaveUserPW(L"previous");
        s.SetSaveUserPW(r.password);
        CString read = s.GetSaveUserPW();
        if (r.saved) CHECK_MESSAGE(read == r.password, "length " << r.password.GetLength());
        else {
            CHECK_MESSAGE(read.IsEmpty(), "length " << r.password.GetLength() << " read " << Narrow(read));
            // The raw value is checked too, because the getter also gives an empty result for text
            // it cannot decipher. An empty getter alone would not prove that the old text is gone.
            CHECK_MESSAGE(ReadRaw(L"program.SaveUserPW").Text().empty(), "length " << r.password.GetLength());
        }
    }
}

TEST_CASE("a saved password value that is not 64 hex digits reads as none") {
    qvtest::ScratchRegistry scratch;
    qvtest::ScratchMachineRegistry machine;
    CQuarvSettings s;
    // The malformed rows are made from a text that does decipher, so each differs from a valid one
    // in a single respect.
    std::string good = Narrow(CPasswordCipher().EncryptString(L"secret"));
    std::string lower = good;
    for (char& c : lower) c = static_cast<char>(tolower(c));
    // The last row has 55 characters, one past the older form's limit, and consists of valid hex
    // digits, so length alone has to rule it out.
    const std::string rows[] = {
        good.substr(0, 60),              // 60 digits: longer than the old form, shorter than the block
        good + "00",                     // 66 digits
        lower,                           // lower case is not how it is written
        good.substr(0, 63) + "G",        // not a hex digit
        std::string(55, 'A'),
    };
    for (const std::string& row : rows) {
        // Widening byte by byte is correct here because the rows hold ASCII characters only.
        PutText(L"program.SaveUserPW", std::wstring(row.begin(), row.end()).c_str());
        CHECK_MESSAGE(s.GetSaveUserPW().IsEmpty(), row);
        CHECK_MESSAGE(!s.IsSaveUserPW(), row);
    }
    // Stores the untouched text last. That it reads as "secret" shows that the rows above failed
    // for their form and not for a different cipher key or a broken setup.
    PutText(L"program.SaveUserPW", std::wstring(good.begin(), good.end()).c_str());
    CHECK(Narrow(s.GetSaveUserPW()) == "secret");
}

// Old names with spaces or capitals are replaced by dotted ones. The test covers values that move,
// values that change kind, dotted values that are overwritten or kept, and a second run that must
// do nothing.
TEST_CASE("old value names move to their dotted names once") {
    qvtest::ScratchRegistry scratch;
    qvtest::ScratchAppData appData;
    struct Old { const wchar_t* name; const wchar_t* value; };
    // Three rows are there for the conversion itself. "4 then text" must become the number 4,
    // "abc" has no leading digits and must become 0, and the empty text must still count as a
    // value to move.
    const Old olds[] = {
        {L"Version", L"2.0.1"}, {L"AUTO_LOGIN", L"Y"}, {L"SAVE_USER_ID", L"kim"}, {L"SAVE_USER_PW", L"c2VjcmV0AA=="},
        {L"Main Window Position", L"1,2,3,4"}, {L"TransferPCDup", L"4 then text"}, {L"TransferServerDup", L"abc"},
        {L"TransferUploadEnd", L""},
    };
    for (const Old& o : olds) PutText(o.name, o.value);
    // Dotted values that have no old value to come from.
    PutText(L"system.Server", L"10.0.0.9");
    // No old counterpart was stored for these two texts, so the conversion must leave them alone.
    // The two values that follow do have one, and are set differently to show that the old value
    // wins.
    PutText(L"system.Language", L"Korean");
    PutNumber(L"transfer.PCDup", 1);
    PutText(L"transfer.UploadEnd", L"Y");

    CQuarvSettings::ConvertOldValues();

    struct Row { const wchar_t* name; DWORD type; const char* text; DWORD number; };
    // Traced through: transfer.PCDup held 1 and becomes 4 from "4 then text", and
    // transfer.UploadEnd held "Y" and becomes empty. The two server and language texts stay as
    // they were.
    const Row rows[] = {
        {L"system.Version", REG_SZ, "2.0.1", 0},
        {L"program.AutoLogin", REG_SZ, "Y", 0},
        {L"program.SaveUserID", REG_SZ, "kim", 0},
        {L"program.SaveUserPW", REG_SZ, "c2VjcmV0AA==", 0},
        {L"position.MainWindow", REG_SZ, "1,2,3,4", 0},
        {L"transfer.PCDup", REG_DWORD, nullptr, 4},
        {L"transfer.ServerDup", REG_DWORD, nullptr, 0},
        {L"transfer.UploadEnd", REG_SZ, "", 0},
        {L"system.Server", REG_SZ, "10.0.0.9", 0},
        {L"system.Language", REG_SZ, "Korean", 0},
    };
    for (const Row& r : rows) {
        RawValue v = ReadRaw(r.name);
        REQUIRE_MESSAGE(v.present, Narrow(r.name));
        CHECK_MESSAGE(v.type == r.type, Narrow(r.name));
        if (r.text) CHECK_MESSAGE(v.Text() == r.text, Narrow(r.name));
        else CHECK_MESSAGE(v.Number() == r.number, Narrow(r.name));
    }
    // Moving means that the old name is gone afterwards, also for the rows whose text was empty or
    // not numeric.
    for (const Old& o : olds) CHECK_MESSAGE(!ReadRaw(o.name).present, Narrow(o.name));
    // Neither an old nor a dotted value existed for this name, and the conversion must not invent
    // one; the reader's default applies instead.
    CHECK(!ReadRaw(L"program.AutoStart").present);
    // The password text was moved unchanged in its older base64 form, and the getter still reads
    // that form under the new name.
    CHECK(Narrow(CQuarvSettings().GetSaveUserPW()) == "secret");

    // Every old name is deleted, and logged, whether or not it was there.
    std::vector<std::string> lines = qvtest::DayLogMessages(appData.Path());
    // Eight of the twenty names were stored above, so twelve of these lines are for names that
    // were absent.
    CHECK(lines.size() == 20);
    // The guards keep the index in range when the count check has failed, because CHECK lets the
    // test go on.
    if (!lines.empty()) CHECK(lines[0] == "[DeleteReg] path=SOFTWARE\\NorVane\\Lumbrel\\, name=Version");
    if (lines.size() == 20) CHECK(lines[19] == "[DeleteReg] path=SOFTWARE\\NorVane\\Lumbrel\\, name=TransferPCDup");

    // "Version" is gone: a second run changes nothing.
    PutText(L"Server", L"10.9.9.9");
    // An old "Server" was stored just before. With "Version" absent it is neither moved nor
    // deleted, so the presence of "Version" is what tells an unconverted registry from a converted
    // one.
    CQuarvSettings::ConvertOldValues();
    CHECK(ReadRaw(L"system.Server").Text() == "10.0.0.9");
    CHECK(ReadRaw(L"Server").present);
    // The count is unchanged, so the second run did not even attempt a deletion.
    CHECK(qvtest::DayLogMessages(appData.Path()).size() == 20);
}

TEST_CASE("backup entries are record lines under the backup key") {
    qvtest::ScratchRegistry scratch;
    qvtest::ScratchAppData appData;
    CQuarvSettings s;
    CHECK(s.GetBackupSeq() == 0);
    // The setter's 1 means success and is not the number stored, which is 2.
    CHECK(s.SetBackupSeq(2) == 1);
    RawValue seq = ReadRaw(L"backup.seq", L"SOFTWARE\\NorVane\\Lumbrel\\backup");
    CHECK(seq.type == REG_DWORD);
    CHECK(seq.Number() == 2);
    CHECK(s.GetBackupSeq() == 2);

    CQuarvParse entry;
    entry.SetCommand("backup");
    entry.SetSubCommand("none");
    entry.SetInt("num", 1);
    entry.SetString("name", L"docs");
    entry.SetString("path", L"C:\\docs");
    entry.SetString("period", L"day");
    // The line must be built before it is stored, because GetText and GetLength, used below for
    // comparison, describe the built line.
    entry.Build();
    // Entry number 1 is stored as "backup.0001", padded to four digits.
    s.SetBackup(1, &entry);
    RawValue v = ReadRaw(L"backup.0001", L"SOFTWARE\\NorVane\\Lumbrel\\backup");
    REQUIRE(v.present);
    CHECK(v.type == REG_BINARY);
    // The value is binary and holds exactly the record line, ending in its line feed with no
    // terminating null. A reader must therefore take the length from the registry.
    CHECK(v.data.size() == static_cast<size_t>(entry.GetLength()));
    CHECK(std::string(v.data.begin(), v.data.end()) == entry.GetText());
    CHECK(v.data.back() == '\n');

    CQuarvParse back;
    s.GetBackup(1, &back);
    CHECK(back.IsCommand("backup"));
    CHECK(back.GetInt("num") == 1);
    CHECK(Narrow(back.GetString("path")) == "C:\\docs");
    CHECK(Narrow(back.GetString("period")) == "day");

    // A missing entry, and one larger than the reading buffer, leave the record reset.
    CQuarvParse missing;
    // The record is filled first, so that a reset can be told from a record that was simply left
    // alone. After the read, "name" must be gone and the command must be the "connect" of a reset
    // record.
    missing.SetCommand("file");
    missing.SetString("name", L"x");
    s.GetBackup(7, &missing);
    CHECK(!missing.IsKey("name"));
    CHECK(missing.IsCommand("connect"));
    // The closing line feed is taken off and put back after the padding, so the text stays one
    // whole record line. Its size, 1105 bytes more than the valid entry, is then the reason it is
    // not read.
    std::string big = std::string(entry.GetText()).substr(0, entry.GetLength() - 1) + "&pad=" + std::string(1100, 'p') + "\n";
    CQuarvRegistry(HKEY_CURRENT_USER, kBase).SetRegistry(L"backup\\", L"backup.0002", big.data(), static_cast<DWORD>(big.size()));
    CQuarvParse large;
    s.GetBackup(2, &large);
    CHECK(!large.IsKey("name"));

    CHECK(s.DelBackup(1) == 1);
    CHECK(!ReadRaw(L"backup.0001", L"SOFTWARE\\NorVane\\Lumbrel\\backup").present);
    std::vector<std::string> lines = qvtest::DayLogMessages(appData.Path());
    // back() on an empty vector is undefined, so the test must stop here if nothing was logged.
    REQUIRE(!lines.empty());
    CHECK(lines.back() == "[DeleteReg] path=SOFTWARE\\NorVane\\Lumbrel\\backup\\, name=backup.0001");
}

TEST_CASE("installation values come from the machine's key with their defaults") {
    qvtest::ScratchRegistry scratch;
    qvtest::ScratchMachineRegistry machine;
    // The same path as the user's settings, but under the machine's root key.
    CQuarvRegistry install(HKEY_LOCAL_MACHINE, kBase);
    // REQUIRE, because a write to the machine key that did not succeed would leave the defaults in
    // place and make the checks below fail for a misleading reason.
    REQUIRE(install.SetRegistry(L"", L"install.UpdateServer", L"update.example") == 1);
    REQUIRE(install.SetRegistry(L"", L"install.WebHost", L"web.example") == 1);
    REQUIRE(install.SetRegistry(L"", L"install.CipherKey", L"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345") == 1);
    CHECK(Narrow(CQuarvSettings::ReadUpdateServer()) == "update.example");
    CHECK(Narrow(CQuarvSettings::ReadWebHost()) == "web.example");
    CHECK(Narrow(CQuarvSettings::ReadCipherKey()) == "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    // The user's own key is not where they are read from.
    PutText(L"install.WebHost", L"user.example");
    // The user's key still holds a value of this name while the machine's is deleted. Getting the
    // default shows that there is no fallback to the user's key.
    install.DelRegistry(L"", L"install.WebHost");
    CHECK(Narrow(CQuarvSettings::ReadWebHost()) == "www.norvane.com");
    // An empty text counts as not set, so the default host is used and not an empty one.
    install.SetRegistry(L"", L"install.UpdateServer", L"");
    CHECK(Narrow(CQuarvSettings::ReadUpdateServer()) == "update.norvane.com");
}
