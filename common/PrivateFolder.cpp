/*
 * Makes and removes folders whose access list admits the current user alone. The list is given to
 * CreateDirectoryW itself, so the folder never exists with wider access. CreatePrivateFolder only
 * finds the temporary folder; CreatePrivateFolderIn reads the user's SID, builds the list and
 * tries random names. RemovePrivateFolder works from the path alone and expects files, no
 * subfolders.
 */
#include "common/PrivateFolder.h"
#include "frame/UniqueHandle.h"
#include <bcrypt.h>
#include <vector>

namespace {

// The current user's SID, copied out of the process token.
bool ReadUserSid(std::vector<BYTE>& sid, DWORD* error) {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) {
        *error = ::GetLastError();
        return false;
    }
    CKernelHandle token(raw);
    // One aligned buffer for the structure and the SID behind it: User.Sid points into this same
    // buffer, so the SID is copied out before the function returns.
    union {
        TOKEN_USER user;
        BYTE bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    } info;
    DWORD size = 0;
    if (!::GetTokenInformation(token.Get(), TokenUser, &info, sizeof(info), &size)) {
        *error = ::GetLastError();
        return false;
    }
    sid.assign(::GetLengthSid(info.user.User.Sid), 0);
    return ::CopySid(static_cast<DWORD>(sid.size()), sid.data(), info.user.User.Sid) != FALSE;
}

std::wstring RandomName(DWORD* error) {
    BYTE random[16];
    NTSTATUS status = ::BCryptGenRandom(nullptr, random, sizeof(random), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(status)) {
        *error = ERROR_GEN_FAILURE;
        return std::wstring();
    }
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring name = L"qv";
    for (BYTE b : random) {
        // High half first: byte 0xA7 gives "a7", so 16 bytes give 32 digits.
        name += kDigits[b >> 4];
        name += kDigits[b & 15];
    }
    return name;
}

}

bool CreatePrivateFolderIn(const std::wstring& parent, std::wstring& folder, DWORD* error) {
    DWORD dummy = 0;
    if (!error) error = &dummy;
    *error = 0;
    std::vector<BYTE> sid;
    if (!ReadUserSid(sid, error)) return false;
    // ACCESS_ALLOWED_ACE already holds the first DWORD of the SID, so that is taken off once: a
    // 28-byte SID gives 8 + 12 - 4 + 28 = 44 bytes.
    DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + static_cast<DWORD>(sid.size());
    std::vector<BYTE> aclBytes((aclSize + 3) & ~3u, 0);
    PACL acl = reinterpret_cast<PACL>(aclBytes.data());
    SECURITY_DESCRIPTOR descriptor;
    // Protected: the temporary folder's inheritable entries (other users, groups) do not apply.
    if (!::InitializeAcl(acl, static_cast<DWORD>(aclBytes.size()), ACL_REVISION) ||
        !::AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS,
                                 sid.data()) ||
        !::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) ||
        !::SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
        *error = ::GetLastError();
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), &descriptor, FALSE};
    std::wstring base = parent;
    if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base += L'\\';
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::wstring name = RandomName(error);
        if (name.empty()) return false;
        std::wstring path = base + name;
        if (::CreateDirectoryW(path.c_str(), &attributes)) {
            folder = path;
            return true;
        }
        *error = ::GetLastError();
        // Only a taken name is worth another draw; an error such as a missing parent would come
        // back.
        if (*error != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

bool CreatePrivateFolder(std::wstring& folder, DWORD* error) {
    wchar_t temp[MAX_PATH + 1];
    DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    // A length above MAX_PATH is the size the call wanted, and the buffer then holds no path; 0 is
    // a failure with its own error number.
    if (length == 0 || length > MAX_PATH) {
        if (error) *error = length ? ERROR_BUFFER_OVERFLOW : ::GetLastError();
        return false;
    }
    return CreatePrivateFolderIn(temp, folder, error);
}

bool RemovePrivateFolder(const std::wstring& folder) {
    if (folder.empty()) return false;
    WIN32_FIND_DATAW found;
    CFindHandle search(::FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (search) {
        do {
            // Subfolders are left alone, and one that holds the folder open makes RemoveDirectoryW
            // fail and the result false.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            std::wstring file = folder + L"\\" + found.cFileName;
            ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileW(file.c_str());
        } while (::FindNextFileW(search.Get(), &found));
    }
    // The open search keeps a handle on the folder, so it must be closed before the folder can go.
    search.Reset();
    return ::RemoveDirectoryW(folder.c_str()) != FALSE;
}
