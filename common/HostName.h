#pragma once
// Checks of the addresses that a server hands out, before they become settings.
#include "frame/String.h"

// A plain host name or IPv4 address: 1 to 253 characters of letters, digits, '-' and '.', in
// labels of 1 to 63 characters that neither begin nor end with '-'. No scheme, path, port, blank
// or control character.
bool IsPlainHostName(const CString& text);
// An http or https address that may go to the browser (frame::IsWebAddress) with a host after its
// scheme, of at most 2048 characters.
bool IsHttpAddress(const CString& text);
