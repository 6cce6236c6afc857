#pragma once
// Texts of dates, sizes, numbers, rights and system errors, and the base64 text form.
#include "frame/String.h"

// The local time now: mode 1 "%d-%02d-%02d", 2 "%02d:%02d:%02d", 3 "%d%02d%02d", any other
// "%d-%02d-%02d %02d:%02d:%02d".
CString GetDateTimeText(int mode);
// The same into a caller's buffer of the given size in characters (cut to fit); nothing for no buffer.
void GetDateTimeText(int mode, LPWSTR buffer, size_t size);

// Size types of GetSizeText.
enum {
    SIZE_BYTE = 1, SIZE_KILO = 2, SIZE_MEGA = 4, SIZE_GIGA = 8, SIZE_TERA = 16,
    SIZE_AUTO = 31,               // the largest unit the value exceeds
    SIZE_AUTO_FINER = 0x1000001F, // one unit finer than SIZE_AUTO
    SIZE_NUMBER = 0x10000,        // grouped digits
    SIZE_DIGITS = 0x20000,        // plain digits
    SIZE_SECONDS = 0x40000,       // "%02d:%02d:%02d" of a number of seconds
    SIZE_PERCENT = 0x80000        // grouped digits and "%"
};
CString GetSizeText(LONGLONG value, int type);
// "%I64d" with GroupDigits applied.
CString GetNumberText(LONGLONG value);
// Inserts ',' between every three characters of the integer part, counted from its right end
// (the text's end, or its '.'); a leading sign is not grouped.
CString GroupDigits(const CString& text);

// The language texts 9118 (rights bit 0x08), 9119 (0x10), 9120 (0x02), 9121 (0x04) and
// 9122 (0x01) of the bits that are set, each followed by ", ".
CString GetRightsText(int rights);

// The system's message text for a Windows error number; empty when the system has none.
CString GetErrorText(DWORD error);

// The text's ANSI bytes (with their terminating zero) decoded from base64 and read as ANSI text;
// at most 1024 bytes are decoded.
CString DecodeBase64Text(const CString& text);
// The reverse: base64 of the text's ANSI bytes and their terminating zero.
CString EncodeBase64Text(const CString& text);
