/*
 * Builds display texts for dates, numbers, sizes, rights and system errors, and wraps the Base64
 * coder for whole strings. GetSizeText first settles on a unit and then formats through Unit or
 * GetNumberText, both of which leave the thousands commas to GroupDigits. The functions keep no
 * state between calls.
 */
#include "common/TextUtil.h"
#include "common/Base64.h"
#include "common/QuarvText.h"
#include <string>

namespace {

CString FormatDateTime(int mode) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    CString text;
    switch (mode) {
    case 1: text.Format(L"%d-%02d-%02d", t.wYear, t.wMonth, t.wDay); break;
    case 2: text.Format(L"%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond); break;
    case 3: text.Format(L"%d%02d%02d", t.wYear, t.wMonth, t.wDay); break;
    default:
        text.Format(L"%d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
        break;
    }
    return text;
}

CString Unit(LONGLONG value, double divisor, LPCWSTR unit) {
    CString number;
    number.Format(L"%.1lf", static_cast<double>(value) / divisor);
    return GroupDigits(number) + unit;
}

}

CString GetDateTimeText(int mode) { return FormatDateTime(mode); }

void GetDateTimeText(int mode, LPWSTR buffer, size_t size) {
    if (!buffer || size == 0) return;
    CString text = FormatDateTime(mode);
    // One place is held back for the terminating zero, so a longer text is cut: a size of 5 keeps
    // 4 characters.
    size_t n = std::min(static_cast<size_t>(text.GetLength()), size - 1);
    wmemcpy(buffer, text.GetString(), n);
    buffer[n] = L'\0';
}

CString GroupDigits(const CString& text) {
    int end = text.ReverseFind(L'.');
    if (end < 0) end = text.GetLength();
    int first = (end > 0 && (text[0] == L'-' || text[0] == L'+')) ? 1 : 0;
    CString out(text);
    // Works from right to left so that an inserted comma does not shift the positions still to
    // come. "-1234567.8" has its point at 8, so commas go in at 5 and then 2, giving
    // "-1,234,567.8". Stopping above first keeps "-123" from becoming "-,123".
    for (int at = end - 3; at > first; at -= 3) out.Insert(at, L',');
    return out;
}

CString GetNumberText(LONGLONG value) {
    CString text;
    text.Format(L"%I64d", value);
    return GroupDigits(text);
}

CString GetSizeText(LONGLONG value, int type) {
    const LONGLONG kKilo = 1024, kMega = kKilo * 1024, kGiga = kMega * 1024, kTera = kGiga * 1024;
    // The limits are exclusive: 1024 stays "1,024B" and 1025 becomes "1.0Kb". Negative values pass
    // none of them and are shown in bytes.
    if (type == SIZE_AUTO) {
        type = value > kTera ? SIZE_TERA : value > kGiga ? SIZE_GIGA : value > kMega ? SIZE_MEGA
             : value > kKilo ? SIZE_KILO : SIZE_BYTE;
    } else if (type == SIZE_AUTO_FINER) {
        // Picks one unit smaller than SIZE_AUTO would, which shows more digits: 5242880 gives
        // "5,120.0Kb" instead of "5.0Mb".
        type = value > kTera ? SIZE_GIGA : value > kGiga ? SIZE_MEGA : value > kMega ? SIZE_KILO : SIZE_BYTE;
    }
    CString text;
    switch (type) {
    case SIZE_BYTE: return GetNumberText(value) + L"B";
    case SIZE_KILO: return Unit(value, 1024.0, L"Kb");
    case SIZE_MEGA: return Unit(value, 1048576.0, L"Mb");
    case SIZE_GIGA: return Unit(value, 1073741824.0, L"Gb");
    case SIZE_TERA: return Unit(value, 1099511627776.0, L"Tb");
    case SIZE_NUMBER: return GetNumberText(value);
    case SIZE_PERCENT: return GetNumberText(value) + L"%";
    case SIZE_DIGITS: text.Format(L"%I64d", value); return text;
    case SIZE_SECONDS:
        // Hours are not wrapped into days: 90061 seconds give "25:01:01".
        text.Format(L"%02d:%02d:%02d", static_cast<int>(value / 3600), static_cast<int>((value % 3600) / 60),
                    static_cast<int>(value % 60));
        return text;
    default: return CString();
    }
}

CString GetRightsText(int rights) {
    static const struct { int bit; int text; } kRights[] = {
        {0x08, 9118}, {0x10, 9119}, {0x02, 9120}, {0x04, 9121}, {0x01, 9122}};
    CString out;
    // The names follow the order of the table, not the value of the bits: rights 0x03 give text
    // 9120 before 9122. Bits without a row are ignored.
    for (const auto& r : kRights) {
        if (!(rights & r.bit)) continue;
        out += GetLangText(r.text);
        out += L", ";
    }
    return out;
}

CString GetErrorText(DWORD error) {
    wchar_t text[1024 + 1] = {};
    // Some system messages contain inserts such as %1. No arguments are passed for them, so they
    // must be left as they are. A code without a message gives an empty text.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                             0, text, 1024, nullptr);
    CString result = n == 0 ? CString() : CString(text, static_cast<int>(n));
    result.TrimRight();  // the system's texts end in a line break, which would split a log line
    return result;
}

CString DecodeBase64Text(const CString& text) {
    CString out;
    CBase64().DecodeString(text.GetString(), out);
    return out;
}

CString EncodeBase64Text(const CString& text) {
    CString out;
    CBase64().EncodeString(text.GetString(), out);
    return out;
}
