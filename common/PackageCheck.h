#pragma once
// The check a downloaded program or setup package must pass before it runs or replaces an
// installed program. The file is opened once and held with writes and deletes shut out, so what
// was checked is what starts: its size and SHA-256 must be those announced, its Authenticode
// signature must verify, and its signer must chain (code-signing usage, through the signature's
// own certificates) to a certificate pinned by "install.UpdateSigner". Chain and pin are checked
// apart from WinVerifyTrust, which on some systems accepts any signer. No framework: the setup
// package links it too.
#include "frame/UniqueHandle.h"
#include <string>

// Results: 0 passed, else the reason of the refusal.
enum {
    PACKAGE_OK = 0,
    PACKAGE_E_NO_PIN = -2001,       // "install.UpdateSigner" names no usable certificate
    PACKAGE_E_OPEN = -2002,         // the file cannot be opened for reading with writes and deletes shut out
    PACKAGE_E_ANNOUNCED = -2003,    // the announced size or digest is not usable
    PACKAGE_E_SIZE = -2004,         // the size is not the announced one
    PACKAGE_E_DIGEST = -2005,       // the SHA-256 is not the announced one
    PACKAGE_E_UNSIGNED = -2006,     // no Authenticode signature
    PACKAGE_E_SIGNATURE = -2007,    // the signature does not verify (changed after signing, damaged)
    PACKAGE_E_SIGNER = -2008,       // the signer's certificate or signature cannot be read or verified
    PACKAGE_E_NOT_PINNED = -2009,   // no certificate of the signer's chain is pinned
    PACKAGE_E_CHAIN = -2010,        // the chain up to the pinned certificate is not valid for code signing
    PACKAGE_E_NOT_CHECKED = -2011,  // start or rename asked without a passed check
    PACKAGE_E_START = -2012,        // the process could not be created
    PACKAGE_E_RENAME = -2013,       // the checked file could not be renamed
};

// A short English text of a result, for the log ("passed" for 0, "unknown" for other numbers).
const wchar_t* GetPackageCheckText(int result);

class CPackageCheck {
public:
    // Check flags.
    enum {
        CHECK_FOR_RENAME = 1,  // also open for deletion, so that ReplaceTarget can rename it
    };

    CPackageCheck() = default;
    CPackageCheck(const CPackageCheck&) = delete;
    CPackageCheck& operator=(const CPackageCheck&) = delete;

    // Opens the file (its full path) and checks it against the announced size and digest
    // (64 hex digits, either case), its signature and the pinned signers. The file stays held,
    // passed or not, until Close or the destructor; a new check closes the old one first.
    int Check(const wchar_t* path, long long size, const wchar_t* digest, unsigned flags = 0);
    // The same without an announcement: signature and pinned signer only (an updater that
    // lies beside the programs and replaces one of them).
    int CheckSigned(const wchar_t* path, unsigned flags = 0);

    // After a passed check: starts the file by its full quoted path, with the parameters
    // (may be null), in the folder (null: the caller's), shown as given (SW_*). The hold is kept;
    // the caller closes it once the process exists. 0 with the process handle, else a result.
    int Start(const wchar_t* parameters, const wchar_t* folder, int show, CKernelHandle& process,
              DWORD* processId = nullptr);
    // After a passed check with CHECK_FOR_RENAME: the checked file replaces the target (or takes
    // its name) in one rename through the held handle. 0, else PACKAGE_E_RENAME or NOT_CHECKED.
    int ReplaceTarget(const wchar_t* target);

    void Close();

    int GetResult() const { return m_nResult; }
    bool IsPassed() const { return m_nResult == PACKAGE_OK && m_file; }
    HANDLE GetFile() const { return m_file.Get(); }
    // The full path that was checked (and is started).
    const std::wstring& GetPath() const { return m_path; }
    // The SHA-256 of the signer's certificate, 64 lower-case hex digits (empty before it is read).
    const std::wstring& GetSignerDigest() const { return m_signerDigest; }
    // One line for the log: the result's text and what was found (error numbers, the signer).
    std::wstring GetLogText() const;
    // The system's error number of the last failed step (0 when none).
    DWORD GetError() const { return m_dwError; }

private:
    int Run(const wchar_t* path, bool announced, long long size, const wchar_t* digest, unsigned flags);
    int Fail(int result, const std::wstring& detail, DWORD error = 0);
    int VerifyTrust();
    int VerifySigner();

    CKernelHandle m_file;
    std::wstring m_path;
    std::wstring m_detail;
    std::wstring m_signerDigest;
    int m_nResult = PACKAGE_E_NOT_CHECKED;
    DWORD m_dwError = 0;
};
