#pragma once
// The program-wide log: one file a day, "%d-%02d-%02d.log" in the folder lumbrel of the user's
// application-data folder, shared by every program of the client.
#include "frame/String.h"
#include <cstdarg>

// The level every line of the client is written at.
constexpr UINT LOG_LEVEL = 0x4200;

// Formats the message (Windows printf rules) and appends it as one line
// "[hh:mm:ss] message\r\n" in the system's ANSI code page. The level does not change what is
// written. A message that is empty or has 1024 characters or more is dropped, as is a line whose
// file cannot be written; nothing is ever reported to the caller. The value of every "pw=" key
// is masked. Safe on any thread.
void WriteLog(UINT level, LPCWSTR format, ...);
void WriteLogV(UINT level, LPCWSTR format, va_list args);

// Replaces the value after each "pw=" (up to the next '&', space or line end) by asterisks.
void MaskLogSecrets(CString& text);
