#pragma once
// The value scrambler for passwords on the wire and in stored records: a text becomes upper-case
// hex text (four digits a byte) and back. The server shares the table, so the output is protocol.
#include "frame/String.h"

// text and key are taken as bytes of the system's ANSI code page. The key varies the output;
// an empty key counts as one zero byte.
CString EncodeText(const wchar_t* text, const wchar_t* key);
// The key is not needed to reverse the scrambling and is not used.
CString DecodeText(const wchar_t* hex, const wchar_t* key = nullptr);
