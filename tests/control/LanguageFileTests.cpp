// The shipped language files, as the windows of the library read them: every file holds the same
// text numbers, once each and in order, and no text holds what the reader would take out of it.
#include "tests/control/ControlFixtures.h"
#include <fstream>
#include <iterator>
#include <map>

namespace {

std::wstring LanguageFolder() {
    wchar_t module[MAX_PATH] = {0};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring folder(module);
    folder.resize(folder.rfind(L'\\'));
    return folder + L"\\language\\";
}

// The measuring call is strict: one malformed byte sequence makes n 0 and the result empty, the
// same as for a file that cannot be opened, and the test's REQUIRE on the text then stops it.
std::wstring ReadUtf8(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], n);
    return text;
}

}

TEST_CASE("The four language files hold the same text numbers, once each and in order, with texts the reader keeps whole") {
    const wchar_t* files[] = {L"english.lang", L"korean.lang", L"chinese.lang", L"default.lang"};
    std::map<std::wstring, std::vector<int>> numbers;
    for (const wchar_t* file : files) {
        INFO(qvtest::Narrow(file));
        std::wstring text = ReadUtf8(LanguageFolder() + file);
        REQUIRE_FALSE(text.empty());
        CHECK(text[0] == 0xFEFF);  // the byte-order mark the reader takes the UTF-8 form by
        // Place 0 is the byte-order mark, so the first line begins at 1.
        size_t start = 1;
        int lineNumber = 0;
        while (start < text.size()) {
            size_t end = text.find(L'\n', start);
            if (end == std::wstring::npos) end = text.size();
            std::wstring line = text.substr(start, end - start);
            start = end + 1;
            ++lineNumber;
            if (!line.empty() && line.back() == L'\r') line.pop_back();
            if (line.empty() || line[0] == L'#') continue;
            INFO("line " << lineNumber << ": " << qvtest::Narrow(line.c_str()));
            // A text line is four digits, an equals sign and at least one character. "9801=Name"
            // passes; "9801=" has five characters and fails. The REQUIRE keeps substr and stoi
            // below to lines of this form.
            bool digits = line.size() > 5 && line[4] == L'=';
            for (int i = 0; digits && i < 4; ++i) digits = iswdigit(line[static_cast<size_t>(i)]) != 0;
            REQUIRE(digits);
            std::wstring value = line.substr(5);
            CHECK(value.find(L'=') == std::wstring::npos);
            CHECK(value.find(L'#') == std::wstring::npos);
            CHECK(value.find_first_not_of(L' ') != std::wstring::npos);
            int number = std::stoi(line.substr(0, 4));
            std::vector<int>& seen = numbers[file];
            // Strictly greater, so after 9801 a second 9801 fails just as 9800 does.
            if (!seen.empty()) CHECK(number > seen.back());
            seen.push_back(number);
        }
    }
    for (const wchar_t* file : files) {
        INFO(qvtest::Narrow(file));
        // Vectors compare length and order too, so a missing, extra or moved number fails.
        CHECK(numbers[file] == numbers[L"english.lang"]);
    }
}
