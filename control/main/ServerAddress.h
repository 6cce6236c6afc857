#pragma once
// The main server's address as the update server names it, checked before it becomes the
// setting "system.Server" that every later connection resolves.
#include "frame/Frame.h"

class CQuarvParse;

// A plain host name (letters, digits and '-' in dot-separated labels of 1 to 63 characters, no
// label starting or ending with '-') or a dotted IPv4 address, 253 characters at most.
bool IsServerAddress(const CString& address);

// The question that asks the update server for it: "connect"."update" with "option" "client",
// "version", "domain", "code" "U", "lang" and, when given, "owner"; built.
void BuildUpdateQuestion(CQuarvParse& request, const CString& domain, const wchar_t* owner);
