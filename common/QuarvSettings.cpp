/*
 * Maps each setting to a registry value name, a storage form and a default. The static readers and
 * writers build a short-lived CQuarvRegistry per call, while the object's accessors use the
 * inherited one on the same path, so both see the same values at once. Yes/no values and
 * rectangles are kept as text and most numbers as REG_DWORD; the saved password passes through the
 * cipher on its way in and out. Values stored under the old names are seen by the accessors only
 * after ConvertOldValues has moved them.
 */
#include "common/QuarvSettings.h"
#include "common/Log.h"
#include "common/PasswordCipher.h"
#include "common/TextUtil.h"
#include "common/AnsiText.h"
#include <cwchar>

namespace {

// The closing backslash is required, since sub-keys are appended without a separator: "backup\"
// becomes "SOFTWARE\NorVane\Lumbrel\backup\".
const wchar_t kPath[] = L"SOFTWARE\\NorVane\\Lumbrel\\";
const wchar_t kVendorPath[] = L"SOFTWARE\\NorVane\\";

// Installation defaults, used while the setup has not written the value.
const wchar_t kDefaultCipherKey[] = L"q7Vm2RbX9tLw4NcZ8pHs3KdF6jGy1TxE";
const wchar_t kDefaultUpdateServer[] = L"update.norvane.com";
const wchar_t kDefaultWebHost[] = L"www.norvane.com";

// The result of the read is dropped, so a missing value and a stored empty text both come back as
// "".
CString ReadUserValue(LPCWSTR path, LPCWSTR name) {
    CQuarvRegistry registry(HKEY_CURRENT_USER, path);
    CString value;
    registry.GetRegistry(L"", name, value);
    return value;
}

// A failed write is not reported; a caller that must know has to read the value back.
void WriteUserValue(LPCWSTR name, const CString& value) {
    CQuarvRegistry registry(HKEY_CURRENT_USER, kPath);
    registry.SetRegistry(L"", name, value.GetString());
}

// An empty value counts as missing, so a setup that wrote "" still gets the fallback.
CString ReadInstallValue(LPCWSTR name, LPCWSTR fallback) {
    CQuarvRegistry registry(HKEY_LOCAL_MACHINE, kPath);
    CString value;
    if (!registry.GetRegistry(L"", name, value) || value.IsEmpty()) return CString(fallback);
    return value;
}

// A single character is treated like no value at all: "x" gives the fallback, "xy" is kept.
CString AtLeastTwo(const CString& value, LPCWSTR fallback) {
    return value.GetLength() < 2 ? CString(fallback) : value;
}

// The cipher form of the saved password: exactly 64 upper-case hex digits, as it is written.
bool IsCipherForm(const CString& value) {
    // The length is tested first, so most other texts are refused without looking at their
    // characters. Lower-case digits are refused as well.
    if (value.GetLength() != 2 * CPasswordCipher::BLOCK_SIZE) return false;
    for (int i = 0; i < value.GetLength(); ++i) {
        wchar_t c = value[i];
        if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'))) return false;
    }
    return true;
}

// Reads digits from the start and stops at the first other character: "12ab" gives 12, while "",
// "ab" and "-5" give 0.
int LeadingNumber(const CString& text) {
    int value = 0;
    for (int i = 0; i < text.GetLength() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = value * 10 + (text[i] - L'0');
    return value;
}

}

CQuarvSettings::CQuarvSettings() : CQuarvRegistry(HKEY_CURRENT_USER, kPath) {}
CQuarvSettings::~CQuarvSettings() = default;

void CQuarvSettings::Save() {}
void CQuarvSettings::Load() {}

// Private helpers on the object's own path.

CString CQuarvSettings::GetText(LPCWSTR name) {
    CString value;
    // The empty sub-key stands for the base path itself. A failed read leaves value empty, which
    // the callers take as "not set".
    GetRegistry(L"", name, value);
    return value;
}

void CQuarvSettings::SetText(LPCWSTR name, const CString& value) { SetRegistry(L"", name, value.GetString()); }

// A missing value reads as "" and is therefore false, as is a lower-case "y".
bool CQuarvSettings::GetFlag(LPCWSTR name) { return GetText(name) == L"Y"; }

int CQuarvSettings::SetFlag(LPCWSTR name, bool value) { return SetRegistry(L"", name, value ? L"Y" : L"N"); }

// A missing value gives 0, the same as a stored 0. Getters with another default test for 0 and
// replace it.
int CQuarvSettings::GetNumber(LPCWSTR name) {
    int value = 0;
    GetRegistry(L"", name, value);
    return value;
}

CRect CQuarvSettings::GetRect(LPCWSTR name) {
    int left = 0, top = 0, right = 0, bottom = 0;
    CString text = GetText(name);
    // Scanning stops at the first part that does not fit, and the remaining numbers keep their 0:
    // "10,20,x" gives 10,20,0,0.
    if (!text.IsEmpty()) swscanf(text.GetString(), L"%d,%d,%d,%d", &left, &top, &right, &bottom);
    return CRect(left, top, right, bottom);
}

void CQuarvSettings::SetRect(LPCWSTR name, const CRect& rect) {
    CString text;
    // The rectangle's members are of type long, and %d takes an int from the argument list, hence
    // the casts. The order must match the one GetRect scans.
    text.Format(L"%d,%d,%d,%d", static_cast<int>(rect.left), static_cast<int>(rect.top),
                static_cast<int>(rect.right), static_cast<int>(rect.bottom));
    SetText(name, text);
}

// Class-level readers and writers.

CString CQuarvSettings::ReadProgramFolder() { return ReadUserValue(kPath, L"system.ProgramFolder"); }
void CQuarvSettings::WriteProgramFolder(const CString& value) { WriteUserValue(L"system.ProgramFolder", value); }
CString CQuarvSettings::ReadVersion() { return ReadUserValue(kPath, L"system.Version"); }
void CQuarvSettings::WriteVersion(const CString& value) { WriteUserValue(L"system.Version", value); }
CString CQuarvSettings::ReadLanguage() { return ReadUserValue(kPath, L"system.Language"); }
void CQuarvSettings::WriteLanguage(const CString& value) { WriteUserValue(L"system.Language", value); }
CString CQuarvSettings::ReadServer() { return ReadUserValue(kPath, L"system.Server"); }
void CQuarvSettings::WriteServer(const CString& value) { WriteUserValue(L"system.Server", value); }
CString CQuarvSettings::ReadActiveXServer() { return ReadUserValue(kPath, L"activex.Server"); }
void CQuarvSettings::WriteActiveXServer(const CString& value) { WriteUserValue(L"activex.Server", value); }
CString CQuarvSettings::ReadProgramServer() { return ReadUserValue(kPath, L"program.Server"); }
void CQuarvSettings::WriteProgramServer(const CString& value) { WriteUserValue(L"program.Server", value); }
CString CQuarvSettings::ReadDownloadFolder() { return ReadUserValue(kPath, L"system.DownloadFolder"); }
void CQuarvSettings::WriteDownloadFolder(const CString& value) { WriteUserValue(L"system.DownloadFolder", value); }
CString CQuarvSettings::ReadType() { return AtLeastTwo(ReadUserValue(kPath, L"program.Type"), L"lumbrel"); }
void CQuarvSettings::WriteType(const CString& value) { WriteUserValue(L"program.Type", value); }
CString CQuarvSettings::ReadSkin() { return AtLeastTwo(ReadUserValue(kPath, L"program.Skin"), L"res"); }
void CQuarvSettings::WriteSkin(const CString& value) { WriteUserValue(L"program.Skin", value); }
CString CQuarvSettings::ReadAdURL() { return ReadUserValue(kPath, L"ad.URL"); }
void CQuarvSettings::WriteAdURL(const CString& value) { WriteUserValue(L"ad.URL", value); }
CString CQuarvSettings::ReadSaveDomain() { return ReadUserValue(kPath, L"program.SaveDomain"); }
void CQuarvSettings::WriteSaveDomain(const CString& value) { WriteUserValue(L"program.SaveDomain", value); }
CString CQuarvSettings::ReadPortText() { return ReadUserValue(kPath, L"net.Port"); }
void CQuarvSettings::WritePortText(const CString& value) { WriteUserValue(L"net.Port", value); }
bool CQuarvSettings::ReadUpdateFailed() { return ReadUserValue(kPath, L"program.UpdateFailed") == L"Y"; }
void CQuarvSettings::WriteUpdateFailed(bool failed) { WriteUserValue(L"program.UpdateFailed", failed ? L"Y" : L"N"); }

CString CQuarvSettings::ReadVendorValue(LPCWSTR name) { return ReadUserValue(kVendorPath, name); }

bool CQuarvSettings::IsVendorValue(LPCWSTR name, LPCWSTR text) {
    // Null is compared as "", so a missing value matches both a null and an empty text.
    return ReadVendorValue(name) == CString(text ? text : L"");
}

CString CQuarvSettings::ReadCipherKey() {
    // A missing or empty value already becomes the built-in key here, without a log line; only a
    // value that is present but malformed reaches the message below.
    CString key = ReadInstallValue(L"install.CipherKey", kDefaultCipherKey);
    // The cipher takes 32 single-byte characters; any other value would not key it.
    bool usable = key.GetLength() == CPasswordCipher::KEY_LENGTH;
    // Accepts codes 0x20 to 0x7E, one byte each in the cipher's input. The loop is skipped when
    // the length is wrong and ends at the first bad character.
    for (int i = 0; usable && i < key.GetLength(); ++i) usable = key[i] >= 0x20 && key[i] < 0x7F;
    if (!usable) {
        // The line gives the expected length only; the rejected value itself stays out of the log.
        WriteLog(LOG_LEVEL, L"[E] install.CipherKey is not %d printable characters; the built-in key is used.",
                 static_cast<int>(CPasswordCipher::KEY_LENGTH));
        return CString(kDefaultCipherKey);
    }
    return key;
}

CString CQuarvSettings::ReadUpdateServer() { return ReadInstallValue(L"install.UpdateServer", kDefaultUpdateServer); }
CString CQuarvSettings::ReadWebHost() { return ReadInstallValue(L"install.WebHost", kDefaultWebHost); }

// Moves the values one by one from the old names to the dotted ones. The old "Version" is both the
// sign that there is something to move and the first row of the table, so the first run deletes
// its own trigger and later runs return at once unless "Version" is written again.
void CQuarvSettings::ConvertOldValues() {
    static const struct { LPCWSTR from; LPCWSTR to; bool number; } kRenames[] = {
        {L"Version", L"system.Version", false},
        {L"AUTO_START", L"program.AutoStart", false},
        {L"AUTO_LOGIN", L"program.AutoLogin", false},
        {L"ALARM_SHARE", L"program.AlarmShare", false},
        {L"SAVE_USER_ID", L"program.SaveUserID", false},
        {L"SAVE_USER_PW", L"program.SaveUserPW", false},
        {L"SAVE_DOMAIN", L"program.SaveDomain", false},
        {L"Server", L"system.Server", false},
        {L"ProgramFolder", L"system.ProgramFolder", false},
        {L"Language", L"system.Language", false},
        {L"Main Window Position", L"position.MainWindow", false},
        {L"Login Window Position", L"position.LoginWindow", false},
        {L"Transfer Window Position", L"position.TransferWindow", false},
        {L"Insert User Position", L"position.InsertUser", false},
        {L"TransferUploadEnd", L"transfer.UploadEnd", false},
        {L"TransferDownloadEnd", L"transfer.DownloadEnd", false},
        {L"TransferUploadStart", L"transfer.UploadStart", false},
        {L"TransferDownloadStart", L"transfer.DownloadStart", false},
        {L"TransferServerDup", L"transfer.ServerDup", true},
        {L"TransferPCDup", L"transfer.PCDup", true},
    };
    CQuarvRegistry registry(HKEY_CURRENT_USER, kPath);
    CString version;
    // Only the presence of the value counts; its text is read again in the loop.
    if (!registry.GetRegistry(L"", L"Version", version)) return;
    for (const auto& rename : kRenames) {
        CString value;
        // The value must be read before the next line deletes it. When it is present, it replaces
        // whatever the dotted name holds.
        bool present = registry.GetRegistry(L"", rename.from, value) != 0;
        registry.DelRegistry(L"", rename.from);
        // A value missing under its old name has nothing to move: what the dotted name holds stays.
        if (!present) continue;
        // The duplicate choices were read as text but their getters expect a REG_DWORD. Left as
        // text, "8192" would take 10 bytes with its terminator, GetNumber would refuse it as
        // longer than four, and the getter would answer its default.
        if (rename.number) registry.SetInt(L"", rename.to, LeadingNumber(value));
        else registry.SetRegistry(L"", rename.to, value.GetString());
    }
}

void CQuarvSettings::RegisterIconFileType() {
    // With an empty base path, ".ico" below is the whole key path under the root, and the empty
    // name selects that key's default value. The result is not checked, so a refused write passes
    // silently.
    CQuarvRegistry registry(HKEY_CLASSES_ROOT, L"");
    registry.SetRegistry(L".ico", L"", L"icofile");
}

// Text values.

CString CQuarvSettings::GetProgramFolderValue() { return GetText(L"system.ProgramFolder"); }
void CQuarvSettings::SetProgramFolder(const CString& value) { SetText(L"system.ProgramFolder", value); }
CString CQuarvSettings::GetVersion() { return GetText(L"system.Version"); }
void CQuarvSettings::SetVersion(const CString& value) { SetText(L"system.Version", value); }
CString CQuarvSettings::GetLanguage() { return GetText(L"system.Language"); }
void CQuarvSettings::SetLanguage(const CString& value) { SetText(L"system.Language", value); }
CString CQuarvSettings::GetServer() { return GetText(L"system.Server"); }
void CQuarvSettings::SetServer(const CString& value) { SetText(L"system.Server", value); }
CString CQuarvSettings::GetActiveXServer() { return GetText(L"activex.Server"); }
void CQuarvSettings::SetActiveXServer(const CString& value) { SetText(L"activex.Server", value); }
CString CQuarvSettings::GetProgramServer() { return GetText(L"program.Server"); }
void CQuarvSettings::SetProgramServer(const CString& value) { SetText(L"program.Server", value); }

// Saved login.

CString CQuarvSettings::GetSaveDomain() { return GetText(L"program.SaveDomain"); }
void CQuarvSettings::SetSaveDomain(const CString& value) { SetText(L"program.SaveDomain", value); }
// No separate yes/no value exists: saving "" is what turns the remembered domain off. The user ID
// works the same way.
bool CQuarvSettings::IsSaveDomain() { return !GetSaveDomain().IsEmpty(); }
CString CQuarvSettings::GetSaveUserID() { return GetText(L"program.SaveUserID"); }
void CQuarvSettings::SetSaveUserID(const CString& value) { SetText(L"program.SaveUserID", value); }
bool CQuarvSettings::IsSaveUserID() { return !GetSaveUserID().IsEmpty(); }

CString CQuarvSettings::GetSaveUserPW() {
    // Two stored forms are told apart by length alone. With a block size of 32 the bound is 2 * 32
    // - 10 = 54, so a 64-digit text goes to the cipher and a 20-character one to the base64
    // decoder.
    CString stored = GetText(L"program.SaveUserPW");
    if (stored.IsEmpty()) return CString();
    CPasswordCipher cipher;
    // Longer than the older base64 form can be: the cipher form, which is readable only as the
    // 64 digits it is written as.
    if (stored.GetLength() > 2 * cipher.GetBlockSize() - 10) {
        // Anything above the bound that is not exactly the 64 digits, say a text cut to 60, counts
        // as no password instead of being deciphered into a wrong one.
        if (!IsCipherForm(stored)) return CString();
        return cipher.DecryptString(stored);
    }
    return DecodeBase64Text(stored);
}

void CQuarvSettings::SetSaveUserPW(const CString& password) {
    // Clearing the password is a normal request, so it returns before the checks that would log an
    // error for an empty result.
    if (password.IsEmpty()) {
        SetText(L"program.SaveUserPW", CString());
        return;
    }
    CPasswordCipher cipher;
    // One block holds the password and its end: a longer one, or one the ANSI code page cannot
    // carry, would come back as another password.
    std::string bytes = qvansi::ToAnsi(password);
    // Stays empty unless both tests below succeed, so the single write at the end stores either a
    // proven cipher text or "".
    CString saved;
    // Strictly less, to leave room for the end mark: with a block of 32, 31 bytes fit and 32 do
    // not. The count is in ANSI bytes, not characters, so a double-byte character takes two.
    if (bytes.size() < static_cast<size_t>(cipher.GetBlockSize())) {
        saved = cipher.EncryptString(password);
        // Deciphers the result at once and compares it with the input. A character that the code
        // page replaced, by "?" for example, shows up here, and the password is dropped.
        if (cipher.DecryptString(saved) != password) saved.Empty();
    }
    // Overwrites the plain ANSI copy before the string frees its memory. Unlike a plain memset,
    // this call is not removed by the optimiser as a dead store.
    SecureZeroMemory(&bytes[0], bytes.size());
    if (saved.IsEmpty()) WriteLog(LOG_LEVEL, L"[E] The password does not fit the saved form; it is not saved.");
    // Also runs after a refusal, so "" replaces an earlier saved password and the old one does not
    // linger.
    SetText(L"program.SaveUserPW", saved);
}

// Deciphers the value to decide, so a stored text that cannot be read counts as no saved password.
bool CQuarvSettings::IsSaveUserPW() { return !GetSaveUserPW().IsEmpty(); }

// Window rectangles.

CRect CQuarvSettings::GetMainWindowPos() { return GetRect(L"position.MainWindow"); }
void CQuarvSettings::SetMainWindowPos(const CRect& rect) { SetRect(L"position.MainWindow", rect); }
CRect CQuarvSettings::GetLoginWindowPos() { return GetRect(L"position.LoginWindow"); }
void CQuarvSettings::SetLoginWindowPos(const CRect& rect) { SetRect(L"position.LoginWindow", rect); }
CRect CQuarvSettings::GetTransferWindowPos() { return GetRect(L"position.TransferWindow"); }
void CQuarvSettings::SetTransferWindowPos(const CRect& rect) { SetRect(L"position.TransferWindow", rect); }
CRect CQuarvSettings::GetInsertUserPos() { return GetRect(L"position.InsertUser"); }
void CQuarvSettings::SetInsertUserPos(const CRect& rect) { SetRect(L"position.InsertUser", rect); }

// Yes/no values.

bool CQuarvSettings::GetAutoStart() { return GetFlag(L"program.AutoStart"); }
// BOOL is an int, so any nonzero value is turned into true and stored as "Y".
int CQuarvSettings::SetAutoStart(BOOL value) { return SetFlag(L"program.AutoStart", value != 0); }
bool CQuarvSettings::GetAutoLogin() { return GetFlag(L"program.AutoLogin"); }
int CQuarvSettings::SetAutoLogin(BOOL value) { return SetFlag(L"program.AutoLogin", value != 0); }
bool CQuarvSettings::GetAlarmShare() { return GetFlag(L"program.AlarmShare"); }
int CQuarvSettings::SetAlarmShare(BOOL value) { return SetFlag(L"program.AlarmShare", value != 0); }
bool CQuarvSettings::GetAutoUpdate() { return true; }
int CQuarvSettings::SetAutoUpdate(BOOL value) { return SetFlag(L"program.AutoUpdate", value != 0); }
bool CQuarvSettings::GetTransferUploadStart() { return GetFlag(L"transfer.UploadStart"); }
int CQuarvSettings::SetTransferUploadStart(bool value) { return SetFlag(L"transfer.UploadStart", value); }
bool CQuarvSettings::GetTransferUploadEnd() { return GetFlag(L"transfer.UploadEnd"); }
int CQuarvSettings::SetTransferUploadEnd(bool value) { return SetFlag(L"transfer.UploadEnd", value); }
bool CQuarvSettings::GetTransferDownloadStart() { return GetFlag(L"transfer.DownloadStart"); }
int CQuarvSettings::SetTransferDownloadStart(bool value) { return SetFlag(L"transfer.DownloadStart", value); }
bool CQuarvSettings::GetTransferDownloadEnd() { return GetFlag(L"transfer.DownloadEnd"); }
int CQuarvSettings::SetTransferDownloadEnd(bool value) { return SetFlag(L"transfer.DownloadEnd", value); }

// Numbers.

int CQuarvSettings::GetTransferPCDup() {
    int value = GetNumber(L"transfer.PCDup");
    // A stored 0 and a missing value cannot be told apart here, so setting 0 amounts to going back
    // to the default.
    return value == 0 ? 0x1000 : value;
}
int CQuarvSettings::SetTransferPCDup(int value) { return SetInt(L"", L"transfer.PCDup", value); }
int CQuarvSettings::GetTransferServerDup() {
    int value = GetNumber(L"transfer.ServerDup");
    return value == 0 ? 0x1000 : value;
}
int CQuarvSettings::SetTransferServerDup(int value) { return SetInt(L"", L"transfer.ServerDup", value); }
// Stored as a number, unlike the "Y"/"N" values above: any nonzero number is true, and a missing
// value is false.
bool CQuarvSettings::GetTransferClose() { return GetNumber(L"transfer.Close") != 0; }
int CQuarvSettings::SetTransferClose(int value) { return SetInt(L"", L"transfer.Close", value); }
bool CQuarvSettings::GetTransferLogout() { return GetNumber(L"transfer.Logout") != 0; }
int CQuarvSettings::SetTransferLogout(int value) { return SetInt(L"", L"transfer.Logout", value); }
bool CQuarvSettings::GetTransferHalt() { return GetNumber(L"transfer.Halt") != 0; }
int CQuarvSettings::SetTransferHalt(int value) { return SetInt(L"", L"transfer.Halt", value); }
int CQuarvSettings::GetTimeout() {
    int value = GetNumber(L"net.Timeout");
    // The default is applied on reading and is not written back. Changing it here therefore
    // reaches each user who has no stored value or a stored 0.
    return value == 0 ? 60 : value;
}
int CQuarvSettings::SetTimeout(int value) { return SetInt(L"", L"net.Timeout", value); }
int CQuarvSettings::GetPort() {
    int value = GetNumber(L"net.Port");
    // Same rule as the timeout: the default stands in for 0 only, and any other stored number is
    // returned as it is.
    return value == 0 ? 9900 : value;
}
int CQuarvSettings::SetPort(int value) { return SetInt(L"", L"net.Port", value); }

// Backup sequence.

int CQuarvSettings::GetBackupSeq() {
    int value = 0;
    // The sub-key lands below the object's base path. Until the first write creates it, opening
    // fails and the sequence reads as 0.
    GetRegistry(L"backup\\", L"backup.seq", value);
    return value;
}
// Creates the "backup\" key when it does not exist yet; the answer is 0 if the key or the value
// cannot be written.
int CQuarvSettings::SetBackupSeq(int value) { return SetInt(L"backup\\", L"backup.seq", value); }
