/*
 * Decides whether a package file may be started or moved into place, holding one handle from the
 * check to the use. Run opens the file, compares the announced size and digest if there are any,
 * then lets VerifyTrust ask Windows about the signature and VerifySigner look for a pinned
 * certificate in the signer's chain. The result becomes PACKAGE_OK after the last of these steps,
 * and Start and ReplaceTarget refuse to work unless IsPassed agrees. Close and each new check drop
 * the handle and the result together.
 */
#include "common/PackageCheck.h"
#include "common/InstallValues.h"
#include "common/Sha256.h"
#include <wincrypt.h>
#include <wintrust.h>
#include <softpub.h>
#include <imagehlp.h>
#include <algorithm>
#include <cstdio>
#include <cstddef>
#include <vector>

namespace {

const DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

// Trust errors that say nothing about who signed: revocation cannot be asked offline.
const DWORD kIgnoredErrors = CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION |
                             CERT_TRUST_IS_NOT_TIME_NESTED;
// The pinned certificate is the anchor: whether the system trusts it or knows its issuer does not
// matter. Its own time, usage and signature still count.
const DWORD kIgnoredAtAnchor = kIgnoredErrors | CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN |
                               CERT_TRUST_IS_CYCLIC;

// Longer text is cut at 511 characters. _vsnwprintf writes no terminator when the text fills the
// space, hence the zero set by hand.
std::wstring Format(const wchar_t* format, ...) {
    wchar_t text[512];
    va_list args;
    va_start(args, format);
    _vsnwprintf(text, 511, format, args);
    va_end(args);
    text[511] = L'\0';
    return text;
}

// For log texts only: a name may be cut or empty and proves nothing, so the decision rests on
// CertificateDigest.
std::wstring CertificateName(PCCERT_CONTEXT certificate) {
    wchar_t name[256] = L"";
    ::CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 256);
    return name;
}

// Hashes the whole encoded certificate and spells the digest as ReadUpdateSigners does, so the two
// compare as strings. Empty when hashing fails; the pin search skips an empty digest.
std::wstring CertificateDigest(PCCERT_CONTEXT certificate) {
    BYTE digest[CSha256::DIGEST_SIZE];
    if (!Sha256Of(certificate->pbCertEncoded, certificate->cbCertEncoded, digest)) return std::wstring();
    return DigestToHex(digest);
}

// Looks only at the usage extension inside the certificate, not at usages attached to it as a
// store property. A certificate without that extension gives false.
bool HasCodeSigningUsage(PCCERT_CONTEXT certificate) {
    DWORD size = 0;
    if (!::CertGetEnhancedKeyUsage(certificate, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG, nullptr, &size) || size == 0)
        return false;
    // The structure and the identifier strings it points to share this buffer, so it must live
    // until the loop is done.
    std::vector<BYTE> bytes(size);
    auto* usage = reinterpret_cast<PCERT_ENHKEY_USAGE>(bytes.data());
    if (!::CertGetEnhancedKeyUsage(certificate, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG, usage, &size)) return false;
    for (DWORD i = 0; i < usage->cUsageIdentifier; ++i)
        if (strcmp(usage->rgpszUsageIdentifier[i], szOID_PKIX_KP_CODE_SIGNING) == 0) return true;
    return false;
}

// Frees what VerifySigner has acquired on each of its return paths, in reverse order of
// acquisition. Members still null are skipped, so an early return is fine at any stage.
struct StoreCloser {
    HCERTSTORE store = nullptr;
    HCRYPTMSG message = nullptr;
    PCCERT_CONTEXT signer = nullptr;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    ~StoreCloser() {
        if (chain) ::CertFreeCertificateChain(chain);
        if (signer) ::CertFreeCertificateContext(signer);
        if (message) ::CryptMsgClose(message);
        if (store) ::CertCloseStore(store, 0);
    }
};

}

const wchar_t* GetPackageCheckText(int result) {
    switch (result) {
    case PACKAGE_OK: return L"passed";
    case PACKAGE_E_NO_PIN: return L"no signer is pinned (install.UpdateSigner)";
    case PACKAGE_E_OPEN: return L"the file cannot be opened and held";
    case PACKAGE_E_ANNOUNCED: return L"the announced size or digest is not usable";
    case PACKAGE_E_SIZE: return L"the size is not the announced one";
    case PACKAGE_E_DIGEST: return L"the SHA-256 digest is not the announced one";
    case PACKAGE_E_UNSIGNED: return L"the file is not signed";
    case PACKAGE_E_SIGNATURE: return L"the signature does not verify";
    case PACKAGE_E_SIGNER: return L"the signer cannot be read or verified";
    case PACKAGE_E_NOT_PINNED: return L"the signer is not pinned";
    case PACKAGE_E_CHAIN: return L"the signer's chain is not valid for code signing";
    case PACKAGE_E_NOT_CHECKED: return L"the file has not passed the check";
    case PACKAGE_E_START: return L"the process cannot be created";
    case PACKAGE_E_RENAME: return L"the file cannot be renamed";
    default: return L"unknown";
    }
}

int CPackageCheck::Check(const wchar_t* path, long long size, const wchar_t* digest, unsigned flags) {
    return Run(path, true, size, digest, flags);
}

int CPackageCheck::CheckSigned(const wchar_t* path, unsigned flags) { return Run(path, false, 0, nullptr, flags); }

// The result must go with the handle: once the hold ends, the path may lead to other content than
// what was checked.
void CPackageCheck::Close() {
    m_file.Reset();
    m_nResult = PACKAGE_E_NOT_CHECKED;
}

// Records a failed check and returns its code, so that a check can leave in one statement. Start
// and ReplaceTarget do not use it: they set only m_dwError and leave the result of the check as it
// was.
int CPackageCheck::Fail(int result, const std::wstring& detail, DWORD error) {
    m_nResult = result;
    m_detail = detail;
    m_dwError = error;
    return result;
}

std::wstring CPackageCheck::GetLogText() const {
    std::wstring text = GetPackageCheckText(m_nResult);
    if (!m_detail.empty()) text += L" (" + m_detail + L")";
    return text;
}

int CPackageCheck::Run(const wchar_t* path, bool announced, long long size, const wchar_t* digest, unsigned flags) {
    Close();
    m_path.clear();
    m_signerDigest.clear();
    m_dwError = 0;
    m_detail.clear();
    // Without a usable pin no signer could match, so the check ends before the file is opened.
    // VerifySigner reads the list again for the comparison.
    if (ReadUpdateSigners().empty()) return Fail(PACKAGE_E_NO_PIN, std::wstring());

    wchar_t full[MAX_PATH * 4];
    // GetFullPathNameW returns 0 on failure and the needed size when the buffer is too small, so
    // both ends are refused. The full path also keeps a later change of the current directory from
    // changing what Start runs.
    DWORD length = path && *path ? ::GetFullPathNameW(path, MAX_PATH * 4, full, nullptr) : 0;
    if (length == 0 || length >= MAX_PATH * 4)
        return Fail(PACKAGE_E_OPEN, L"no usable path", length ? ERROR_FILENAME_EXCED_RANGE : ::GetLastError());
    m_path = full;

    // Shared for reading only: nobody may write, rename or delete the file while it is held.
    DWORD access = GENERIC_READ | ((flags & CHECK_FOR_RENAME) ? DELETE : 0);
    // ReplaceTarget renames through this very handle, which needs DELETE access; a check made
    // without CHECK_FOR_RENAME cannot be followed by a rename.
    m_file.Reset(::CreateFileW(m_path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!m_file) {
        DWORD error = ::GetLastError();
        return Fail(PACKAGE_E_OPEN, Format(L"error %lu", error), error);
    }
    // A path can also name a pipe or device, which could not be hashed and then read again from
    // its start.
    if (::GetFileType(m_file.Get()) != FILE_TYPE_DISK) return Fail(PACKAGE_E_OPEN, L"not a disk file");

    if (announced) {
        BYTE expected[CSha256::DIGEST_SIZE];
        // The negative size must be refused here, because the comparison below casts to unsigned,
        // where -1 would become 18446744073709551615.
        if (size < 0 || !HexToDigest(digest, expected))
            return Fail(PACKAGE_E_ANNOUNCED, Format(L"size %lld, digest [%.80ls]", size, digest ? digest : L""));
        BYTE actual[CSha256::DIGEST_SIZE];
        ULONGLONG read = 0;
        if (!Sha256OfFile(m_file.Get(), actual, &read)) {
            DWORD error = ::GetLastError();
            return Fail(PACKAGE_E_OPEN, Format(L"read error %lu", error), error);
        }
        // Compared before the digest, so that a download cut short, say 1000 of 4096 bytes, is
        // reported as a wrong size and not as a wrong digest.
        if (read != static_cast<ULONGLONG>(size))
            return Fail(PACKAGE_E_SIZE, Format(L"%llu bytes, %lld announced", read, size));
        if (!std::equal(actual, actual + CSha256::DIGEST_SIZE, expected))
            return Fail(PACKAGE_E_DIGEST, L"digest " + DigestToHex(actual) + L", " + DigestToHex(expected) +
                                              L" announced");
    }

    int result = VerifyTrust();
    if (result == PACKAGE_OK) result = VerifySigner();
    // Since Close the result has been PACKAGE_E_NOT_CHECKED, and Fail replaces it with an error,
    // so no early way out leaves a pass behind.
    if (result == PACKAGE_OK) m_nResult = PACKAGE_OK;
    return result;
}

// Asks WinVerifyTrust whether the content matches its embedded signature, without any dialog.
// PACKAGE_OK is also returned for two chain errors that VerifySigner settles by the pins, so this
// result alone is not yet a pass.
int CPackageCheck::VerifyTrust() {
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = m_path.c_str();
    file.hFile = m_file.Get();  // the held file, not the path again
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    // Revocation is not asked, and URLs are served from the local cache only, so the check works
    // offline and does not wait for a network.
    data.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    LARGE_INTEGER start{};
    ::SetFilePointerEx(m_file.Get(), start, nullptr, FILE_BEGIN);
    LONG status = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    // The verify call leaves state behind that data refers to; a second call with the same record
    // and the close action releases it.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);

    // The status is a signed LONG and the trust errors are negative in it; as a DWORD it matches
    // the case labels and prints as eight hex digits.
    DWORD code = static_cast<DWORD>(status);
    std::wstring detail = Format(L"WinVerifyTrust 0x%08lx", code);
    switch (code) {
    case ERROR_SUCCESS:
    // A root the system does not trust, or an issuer it does not know: the digest and the
    // signature were verified before the chain was looked at; the pin decides below.
    case static_cast<DWORD>(CERT_E_UNTRUSTEDROOT):
    case static_cast<DWORD>(CERT_E_CHAINING):
        return PACKAGE_OK;
    case static_cast<DWORD>(TRUST_E_NOSIGNATURE):
    case static_cast<DWORD>(TRUST_E_SUBJECT_FORM_UNKNOWN):
        return Fail(PACKAGE_E_UNSIGNED, detail, code);
    default:
        return Fail(PACKAGE_E_SIGNATURE, detail, code);
    }
}

// Takes the signer's certificate out of the signature, verifies the message with its key, builds
// its chain and searches that chain for a pin. Then the certificates up to the pinned one must be
// free of errors that count, and the signer must name code signing. m_signerDigest is filled as
// soon as the signer is known, so it is available even when a later step refuses the file.
int CPackageCheck::VerifySigner() {
    // The first signature of the certificate table, as WinVerifyTrust took it, read through the hold.
    DWORD length = 0;
    LARGE_INTEGER start{};
    ::SetFilePointerEx(m_file.Get(), start, nullptr, FILE_BEGIN);
    ::ImageGetCertificateData(m_file.Get(), 0, nullptr, &length);
    // The call above only asks for the size. A length that covers no more than the entry's header
    // means there is no signature.
    if (length <= offsetof(WIN_CERTIFICATE, bCertificate)) return Fail(PACKAGE_E_UNSIGNED, L"no certificate table");
    std::vector<BYTE> table(length);
    auto* entry = reinterpret_cast<LPWIN_CERTIFICATE>(table.data());
    // dwLength is read from the file itself, so it is held against the bytes really received
    // before a blob is built from it.
    if (!::ImageGetCertificateData(m_file.Get(), 0, entry, &length) ||
        entry->dwLength <= offsetof(WIN_CERTIFICATE, bCertificate) || entry->dwLength > length) {
        DWORD error = ::GetLastError();
        return Fail(PACKAGE_E_SIGNER, Format(L"certificate table unreadable, error %lu", error), error);
    }
    // dwLength counts the 8-byte header too: an entry of 1008 bytes carries 1000 bytes of
    // signature. The blob points into table and copies nothing.
    CRYPT_DATA_BLOB blob{entry->dwLength - static_cast<DWORD>(offsetof(WIN_CERTIFICATE, bCertificate)),
                         entry->bCertificate};
    StoreCloser held;
    DWORD encoding = 0, content = 0, format = 0;
    if (!::CryptQueryObject(CERT_QUERY_OBJECT_BLOB, &blob, CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED,
                            CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, &content, &format, &held.store,
                            &held.message, nullptr)) {
        DWORD error = ::GetLastError();
        return Fail(PACKAGE_E_SIGNER, Format(L"signature unreadable, error 0x%08lx", error), error);
    }
    DWORD infoSize = 0;
    ::CryptMsgGetParam(held.message, CMSG_SIGNER_CERT_INFO_PARAM, 0, nullptr, &infoSize);
    std::vector<BYTE> info(infoSize ? infoSize : 1);
    if (infoSize == 0 || !::CryptMsgGetParam(held.message, CMSG_SIGNER_CERT_INFO_PARAM, 0, info.data(), &infoSize))
        return Fail(PACKAGE_E_SIGNER, L"no signer", ::GetLastError());
    // The info names the signer by issuer and serial number, which is how the certificate is found
    // among those shipped in the signature.
    held.signer = ::CertGetSubjectCertificateFromStore(held.store, kEncoding, reinterpret_cast<PCERT_INFO>(info.data()));
    if (!held.signer) return Fail(PACKAGE_E_SIGNER, L"the signer's certificate is not in the signature", ::GetLastError());
    m_signerDigest = CertificateDigest(held.signer);
    std::wstring signer = L"signer \"" + CertificateName(held.signer) + L"\", certificate " + m_signerDigest;
    // The signed attributes must carry the signer's own signature, whatever WinVerifyTrust said.
    if (!::CryptMsgControl(held.message, 0, CMSG_CTRL_VERIFY_SIGNATURE, held.signer->pCertInfo)) {
        DWORD error = ::GetLastError();
        return Fail(PACKAGE_E_SIGNER, signer + Format(L", signature error 0x%08lx", error), error);
    }

    // The chain, from the signature's own certificates and the system's stores, for code signing.
    LPSTR usages[] = {const_cast<LPSTR>(szOID_PKIX_KP_CODE_SIGNING)};
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof(para);
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    // Success only says that a chain was built; its errors stand in the TrustStatus of the
    // elements and are judged below. The null time means now, so a signer whose certificate has
    // expired is refused even if the signature has a time stamp.
    if (!::CertGetCertificateChain(nullptr, held.signer, nullptr, held.store, &para, 0, nullptr, &held.chain) ||
        !held.chain || held.chain->cChain == 0) {
        DWORD error = ::GetLastError();
        return Fail(PACKAGE_E_SIGNER, signer + Format(L", no chain, error 0x%08lx", error), error);
    }
    const CERT_SIMPLE_CHAIN* chain = held.chain->rgpChain[0];
    std::vector<std::wstring> pins = ReadUpdateSigners();
    // cElement stands for "not found". Element 0 is the signer and the search goes upwards, so the
    // pin nearest to the signer wins. With signer, intermediate and root, and the intermediate
    // pinned, anchor is 1: elements 0 and 1 are checked, the root is not.
    DWORD anchor = chain->cElement;
    for (DWORD i = 0; i < chain->cElement && anchor == chain->cElement; ++i) {
        std::wstring digest = CertificateDigest(chain->rgpElement[i]->pCertContext);
        if (!digest.empty() && std::find(pins.begin(), pins.end(), digest) != pins.end()) anchor = i;
    }
    if (anchor == chain->cElement) return Fail(PACKAGE_E_NOT_PINNED, signer);

    // Every certificate from the signer up to the anchor must be valid: time, usage, signature,
    // constraints, not revoked. What lies above the anchor does not count.
    for (DWORD i = 0; i <= anchor; ++i) {
        // An untrusted root is forgiven at the anchor but counts below it. An expired certificate
        // is refused in both places, since neither mask contains that bit.
        DWORD errors = chain->rgpElement[i]->TrustStatus.dwErrorStatus & ~(i == anchor ? kIgnoredAtAnchor : kIgnoredErrors);
        if (errors != 0)
            return Fail(PACKAGE_E_CHAIN, signer + Format(L", certificate %lu \"%ls\" trust errors 0x%08lx", i,
                                                         CertificateName(chain->rgpElement[i]->pCertContext).c_str(),
                                                         errors));
    }
    // A certificate without any usage list counts as valid for every use; a signer must name code signing.
    if (!HasCodeSigningUsage(held.signer)) return Fail(PACKAGE_E_CHAIN, signer + L", no code-signing usage");
    return PACKAGE_OK;
}

// Starts the checked file while it is still held, so the path still names the content that passed.
// On success the caller's holder owns the process handle; on failure it is empty.
int CPackageCheck::Start(const wchar_t* parameters, const wchar_t* folder, int show, CKernelHandle& process,
                         DWORD* processId) {
    process.Reset();
    if (!IsPassed()) return PACKAGE_E_NOT_CHECKED;
    // The quotes keep a path with spaces together as the program's first argument.
    std::wstring line = L"\"" + m_path + L"\"";
    if (parameters && *parameters) line += L" " + std::wstring(parameters);
    // CreateProcessW may write into the command line, so it gets a writable copy with its own
    // zero.
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION info{};
    // The file is named separately from the command line, so Windows does not have to guess where
    // the program name ends. Handles are not inherited, so the new process does not prolong the
    // hold.
    if (!::CreateProcessW(m_path.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder && *folder ? folder : nullptr, &startup, &info)) {
        m_dwError = ::GetLastError();
        return PACKAGE_E_START;
    }
    ::CloseHandle(info.hThread);
    process.Reset(info.hProcess);
    if (processId) *processId = info.dwProcessId;
    return PACKAGE_OK;
}

// Moves the held file over the target by its handle, not by its path, so what arrives is the file
// that was checked. An existing target is replaced, and the hold continues under the new name.
int CPackageCheck::ReplaceTarget(const wchar_t* target) {
    if (!IsPassed()) return PACKAGE_E_NOT_CHECKED;
    wchar_t full[MAX_PATH * 4];
    DWORD length = target && *target ? ::GetFullPathNameW(target, MAX_PATH * 4, full, nullptr) : 0;
    if (length == 0 || length >= MAX_PATH * 4) {
        m_dwError = length ? ERROR_FILENAME_EXCED_RANGE : ::GetLastError();
        return PACKAGE_E_RENAME;
    }
    // The name follows the fixed part of the record directly. A target of 20 characters needs 42
    // bytes there with its zero, while FileNameLength below says 40: it counts bytes and leaves
    // the zero out.
    size_t bytes = offsetof(FILE_RENAME_INFO, FileName) + (length + 1) * sizeof(wchar_t);
    std::vector<BYTE> buffer(bytes, 0);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = length * sizeof(wchar_t);
    memcpy(rename->FileName, full, (length + 1) * sizeof(wchar_t));
    if (!::SetFileInformationByHandle(m_file.Get(), FileRenameInfo, rename, static_cast<DWORD>(bytes))) {
        m_dwError = ::GetLastError();
        return PACKAGE_E_RENAME;
    }
    // The old name no longer exists, so a later Start must use the new one.
    m_path = full;
    return PACKAGE_OK;
}
