/*
 * Checks the form of a server address in one pass, without looking it up, and fills in the request
 * that asks for such an address.
 */
#include "control/main/ServerAddress.h"
#include "common/QuarvParse.h"
#include "common/QuarvSettings.h"

namespace {
const int kMaxAddress = 253;
const int kMaxLabel = 63;

bool IsAlnum(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'); }
}

bool IsServerAddress(const CString& address) {
    const int length = address.GetLength();
    if (length == 0 || length > kMaxAddress) return false;
    int labelStart = 0;
    // Runs one step past the last character so that the end closes a label just as a dot does:
    // "a.b" closes labels at 1 and 3. A trailing dot leaves an empty label and fails.
    for (int i = 0; i <= length; ++i) {
        if (i < length && address[i] != L'.') {
            if (!IsAlnum(address[i]) && address[i] != L'-') return false;
            continue;
        }
        const int labelLength = i - labelStart;
        if (labelLength == 0 || labelLength > kMaxLabel) return false;
        if (address[labelStart] == L'-' || address[i - 1] == L'-') return false;
        labelStart = i + 1;
    }
    return true;
}

void BuildUpdateQuestion(CQuarvParse& request, const CString& domain, const wchar_t* owner) {
    request.SetCommand("connect");
    request.SetSubCommand("update");
    request.SetString("option", L"client");
    request.SetString("version", CQuarvSettings::ReadVersion());
    request.SetString("domain", domain);
    request.SetString("code", L"U");
    request.SetString("lang", CQuarvSettings::ReadLanguage());
    if (owner) request.SetString("owner", owner);
    request.Build();
}
