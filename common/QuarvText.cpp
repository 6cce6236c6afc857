#include "common/QuarvText.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/QuarvSettings.h"
#include "common/TextConvert.h"
#include "common/TextUtil.h"
#include "frame/UniqueHandle.h"
#include <cwchar>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// One table for the process, filled and read on the UI thread.
using TextTable = std::unordered_map<std::wstring, std::wstring>;

TextTable& Table() {
    static TextTable table;
    return table;
}

const size_t kMaxUnits = 511;    // longest key or text kept from a line of a Unicode file
const size_t kMaxAnsiLine = 511; // a longer ANSI line arrives as several lines
const size_t kBuckets = 1000;    // a window labelling itself makes hundreds of lookups

// The folder of the setting "system.ProgramFolder"; the running program's own folder while it
// is unset, so that a program that has not recorded its folder yet still finds the files beside it.
CString ProgramFolder() {
    CString folder = CQuarvSettings::ReadProgramFolder();
    return folder.IsEmpty() ? GetProgramFolder() : folder;
}

std::wstring AnsiToWide(const char* bytes, size_t count) {
    std::string text(bytes, count);
    CTextConvert convert(text.c_str(), TEXT_FORM_ANSI);
    return convert.GetWide() ? std::wstring(convert.GetWide()) : std::wstring();
}

LPCWSTR LanguageFile(LPCWSTR language) {
    const LANGUAGE_ROW* row = CTextConvert::FindLanguage(language);
    return row ? row->szFile : L"default.lang";
}

enum class ReadResult { Done, OpenFailed, ReadFailed };

ReadResult ReadWholeFile(LPCWSTR path, std::vector<char>& bytes, DWORD& error) {
    CKernelHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error = GetLastError();
        return ReadResult::OpenFailed;
    }
    char piece[4096];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), piece, sizeof(piece), &got, nullptr)) {
            error = GetLastError();
            return ReadResult::ReadFailed;
        }
        if (got == 0) return ReadResult::Done;
        bytes.insert(bytes.end(), piece, piece + got);
    }
}

// Lines of the Unicode forms: key '=' text, ended by CR or LF; '#' comments out the rest of the line.
class LineParser {
public:
    void Put(wchar_t unit) {
        if (unit == L'\r' || unit == L'\n') {
            EndLine();
            return;
        }
        if (m_comment) return;
        if (unit == L'#') {
            m_comment = true;
            return;
        }
        if (unit == L'=') {
            // Only the first '=' after some key text ends the key; every other one is dropped.
            if (!m_keyEnded && !m_key.empty()) m_keyEnded = true;
            return;
        }
        std::wstring& target = m_keyEnded ? m_text : m_key;
        if (target.size() < kMaxUnits) target += unit;
    }
    // The last line counts even without a line end: editors often leave it off.
    void Finish() { EndLine(); }

private:
    void EndLine() {
        if (!m_comment && m_keyEnded) Table()[m_key] = m_text;
        m_key.clear();
        m_text.clear();
        m_keyEnded = false;
        m_comment = false;
    }
    std::wstring m_key, m_text;
    bool m_keyEnded = false;
    bool m_comment = false;
};

void ParseUtf16(const std::vector<char>& bytes, bool bigEndian) {
    LineParser parser;
    // The first unit is the byte-order mark.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        unsigned char first = static_cast<unsigned char>(bytes[i]);
        unsigned char second = static_cast<unsigned char>(bytes[i + 1]);
        parser.Put(static_cast<wchar_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    parser.Finish();
}

void ParseUtf8(const std::vector<char>& bytes) {
    size_t start = 2;
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[2]) == 0xBF) start = 3;
    LineParser parser;
    if (bytes.size() > start) {
        const char* text = bytes.data() + start;
        int count = static_cast<int>(bytes.size() - start);
        int n = MultiByteToWideChar(CP_UTF8, 0, text, count, nullptr, 0);
        if (n > 0) {
            std::wstring wide(static_cast<size_t>(n), L'\0');
            MultiByteToWideChar(CP_UTF8, 0, text, count, &wide[0], n);
            for (wchar_t unit : wide) parser.Put(unit);
        }
    }
    parser.Finish();
}

int LoadUnicodeForm(LPCWSTR path) {
    std::vector<char> bytes;
    DWORD error = 0;
    switch (ReadWholeFile(path, bytes, error)) {
    case ReadResult::OpenFailed:
        WriteLog(LOG_LEVEL, L"CQuarvText::Load [%d] %s.", static_cast<int>(error), GetErrorText(error).GetString());
        return 0;
    case ReadResult::ReadFailed:
        WriteLog(LOG_LEVEL, L"CQuarvText::Load %s %s", path, GetErrorText(error).GetString());
        return 0;
    case ReadResult::Done:
        break;
    }
    if (bytes.size() < 2) return 1;
    unsigned char b0 = static_cast<unsigned char>(bytes[0]);
    unsigned char b1 = static_cast<unsigned char>(bytes[1]);
    if (b0 == 0xEF && b1 == 0xBB)
        ParseUtf8(bytes);
    else
        ParseUtf16(bytes, b0 == 0xFE && b1 == 0xFF);
    return 1;
}

// One line of the ANSI form: four bytes of key, one separator, the text.
void StoreAnsiLine(const char* line, size_t length) {
    if (length > 0 && line[length - 1] == '\n') --length;
    // Lines shorter than five bytes with their line feed, and comments, hold nothing.
    if (length < 4 || line[0] == '#') return;
    std::wstring key = AnsiToWide(line, 4);
    std::wstring text = length > 5 ? AnsiToWide(line + 5, length - 5) : std::wstring();
    Table()[key] = text;
}

int LoadAnsiForm(LPCWSTR path) {
    std::vector<char> bytes;
    DWORD error = 0;
    if (ReadWholeFile(path, bytes, error) != ReadResult::Done) {
        WriteLog(LOG_LEVEL, L"CQuarvText::Load %s %s.", path, GetErrorText(error).GetString());
        return 0;
    }
    // Read as a text file: CR LF counts as LF.
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        line += c;
        if (c == '\n' || line.size() == kMaxAnsiLine) {
            StoreAnsiLine(line.data(), line.size());
            line.clear();
        }
    }
    if (!line.empty()) StoreAnsiLine(line.data(), line.size());
    return 1;
}

} // namespace

CQuarvText::~CQuarvText() = default;

int CQuarvText::Load() { return Load(L"(default)"); }

int CQuarvText::Load(LPCWSTR language) {
    TextTable& table = Table();
    table.clear();
    table.reserve(kBuckets);

    CString folder = ProgramFolder();
    CString path = MakePath(PATH_LOCAL, folder, L"language", LanguageFile(language));
    if (!IsExist(path)) path = MakePath(PATH_LOCAL, folder, L"language", L"default.lang");

    return IsUnicode(path) ? LoadUnicodeForm(path) : LoadAnsiForm(path);
}

int CQuarvText::IsUnicode(LPCWSTR path) {
    CKernelHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        DWORD error = GetLastError();
        WriteLog(LOG_LEVEL, L"CQuarvText::IsUnicode 1 [%d] %s.", static_cast<int>(error), GetErrorText(error).GetString());
        return 0;
    }
    unsigned char mark[2] = {0, 0};
    DWORD got = 0;
    if (!ReadFile(file.Get(), mark, 2, &got, nullptr)) {
        DWORD error = GetLastError();
        WriteLog(LOG_LEVEL, L"CQuarvText::IsUnicode 2 %d %s", static_cast<int>(error), GetErrorText(error).GetString());
        return 0;
    }
    if (got < 2) return 0;
    if (mark[0] == 0xFF && mark[1] == 0xFE) return 1;
    if (mark[0] == 0xFE && mark[1] == 0xFF) return 2;
    if (mark[0] == 0xEF && mark[1] == 0xBB) return 3;
    return 0;
}

CString GetLangText(LPCWSTR key) {
    if (!key) return CString();
    const TextTable& table = Table();
    auto found = table.find(key);
    return found != table.end() ? CString(found->second) : CString(key);
}

CString GetLangText(int number) {
    wchar_t key[16];
    _snwprintf(key, 15, L"%04d", number);
    key[15] = 0;
    return GetLangText(key);
}

CString GetGradeText(int grade) { return GetLangText(9880 + grade); }
