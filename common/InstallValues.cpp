/*
 * Reads string values from one fixed key under HKEY_LOCAL_MACHINE and turns the signer list into
 * digests of one spelling. A failed read comes back as an empty string, so callers cannot tell a
 * missing value from an unreadable one.
 */
#include "common/InstallValues.h"
#include "common/Sha256.h"

namespace {
const wchar_t kInstallPath[] = L"SOFTWARE\\NorVane\\Lumbrel\\";
const DWORD kMaxChars = 32767;
}

std::wstring ReadInstallText(LPCWSTR name) {
    std::vector<wchar_t> text(kMaxChars + 1);
    DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    DWORD type = 0;
    // RRF_RT_REG_SZ | RRF_NOEXPAND: zero-terminated, never expanded, of the two text types only.
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, kInstallPath, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                       &type, text.data(), &bytes) != ERROR_SUCCESS)
        return std::wstring();
    return std::wstring(text.data());
}

std::wstring ReadInstallFolder() { return ReadInstallText(L"install.ProgramFolder"); }

std::vector<std::wstring> ReadUpdateSigners(int* skipped) {
    std::wstring text = ReadInstallText(L"install.UpdateSigner");
    std::vector<std::wstring> pins;
    int bad = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of(L";, \t\r\n", at);
        if (end == std::wstring::npos) end = text.size();
        std::wstring entry = text.substr(at, end - at);
        // Steps over the separator. After the last entry this is size + 1, which ends the loop.
        at = end + 1;
        if (entry.empty()) continue;
        BYTE digest[CSha256::DIGEST_SIZE];
        // Going through bytes and back gives each pin the spelling of DigestToHex, so
        // CPackageCheck can compare digests as plain strings.
        if (HexToDigest(entry.c_str(), digest)) pins.push_back(DigestToHex(digest));
        else ++bad;
    }
    if (skipped) *skipped = bad;
    return pins;
}
