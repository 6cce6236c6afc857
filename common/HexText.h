#pragma once
// Hex text of raw bytes: two upper-case digits a byte, high digit first.
#include <windows.h>

// Writes 2 * count digits and a zero byte; out must hold 2 * count + 1 bytes.
void BytesToHex(const BYTE* bytes, char* out, int count);
// Reads two characters a byte into out[0 .. count-1]: '0'-'9' and 'A'-'F' are digits, and the first
// other character ends that byte's digits. Reading never passes the text's zero byte: bytes past
// the end of the text are 0.
void HexToBytes(const char* hex, BYTE* out, int count);
