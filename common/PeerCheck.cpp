/*
 * Decides whether another process belongs to the same installation as this code.
 * IsInstallationProcess opens the process, compares its user with that of the current process, and
 * then compares folders: the process image, or failing that one of the listed host modules loaded
 * in it, must lie in the folder of the module that contains this code. A step that cannot be
 * carried out counts against the process. The helpers for folder, image path and user also work on
 * their own.
 */
#include "common/PeerCheck.h"
#include "frame/UniqueHandle.h"
#include "common/TextUtil.h"
#include <psapi.h>
#include <algorithm>

// The null entry ends the list; HasHostModule walks until it meets it.
const wchar_t* const g_peerHostModules[] = {L"qvcontrol.dll", nullptr};

namespace {

// The long form of a path, so that a short (8.3) spelling names the same folder.
CString LongPath(const CString& path) {
    wchar_t buffer[1024];
    DWORD n = ::GetLongPathNameW(path, buffer, 1024);
    // The lookup fails for a path that does not exist or cannot be read, and a result of 1024 or
    // more means the buffer was too small. The path is then compared as it was given.
    return (n > 0 && n < 1024) ? CString(buffer) : path;
}

CString FolderOf(const CString& path) {
    int at = path.ReverseFind(L'\\');
    return at < 0 ? CString() : path.Left(at);
}

CString FileOf(const CString& path) {
    int at = path.ReverseFind(L'\\');
    return at < 0 ? path : path.Mid(at + 1);
}

// Two empty folders do not match, so a folder that could not be found out never equals another
// unknown one. The whole path is compared, so a sub-folder is a different folder.
bool SameFolder(const CString& a, const CString& b) {
    return !a.IsEmpty() && !b.IsEmpty() && LongPath(a).CompareNoCase(LongPath(b)) == 0;
}

bool HasHostModule(DWORD processId, const CString& folder, const wchar_t* const* hostModules) {
    if (!hostModules || !hostModules[0]) return false;
    // Reading the module list needs more rights than the limited query used elsewhere here. When
    // they are refused, the answer is false.
    CKernelHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    if (!process) return false;
    std::vector<HMODULE> modules(256);
    DWORD needed = 0;
    // The process may load modules between two calls, so the list is read up to three times with a
    // growing buffer. With 8-byte handles 256 entries hold 2048 bytes; if 2400 are needed, the
    // next try has 300 + 16 = 316 entries.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD size = static_cast<DWORD>(modules.size() * sizeof(HMODULE));
        if (!::K32EnumProcessModulesEx(process.Get(), modules.data(), size, &needed, LIST_MODULES_ALL)) return false;
        if (needed <= size) break;
        modules.resize(needed / sizeof(HMODULE) + 16);
    }
    size_t count = std::min<size_t>(needed / sizeof(HMODULE), modules.size());
    for (size_t i = 0; i < count; ++i) {
        wchar_t name[1024];
        DWORD n = ::K32GetModuleFileNameExW(process.Get(), modules[i], name, 1024);
        // A module whose name cannot be read in full is passed over, and the search goes on with
        // the next.
        if (n == 0 || n >= 1024) continue;
        CString path(name);
        // Name and folder must both match; a module of the same name loaded from elsewhere does
        // not count.
        for (const wchar_t* const* host = hostModules; *host; ++host)
            if (FileOf(path).CompareNoCase(*host) == 0 && SameFolder(FolderOf(path), folder)) return true;
    }
    return false;
}

}

CString GetModuleFolder() {
    // Looking the module up by the address of this function finds the DLL when the code is linked
    // into one, where a null module name would give the program. The reference count is left
    // unchanged, so nothing has to be released.
    HMODULE module = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCWSTR>(&GetModuleFolder), &module))
        return CString();
    wchar_t name[1024];
    DWORD n = ::GetModuleFileNameW(module, name, 1024);
    if (n == 0 || n >= 1024) return CString();
    return FolderOf(CString(name));
}

CString GetProcessImagePath(HANDLE process) {
    wchar_t name[1024];
    DWORD size = 1024;
    if (!::QueryFullProcessImageNameW(process, 0, name, &size)) return CString();
    return CString(name);
}

// The buffer receives a TOKEN_USER whose SID pointer leads into that same buffer, so it must stay
// alive and unresized while the SID is used. Its content counts only when true is returned.
bool GetProcessUser(HANDLE process, std::vector<BYTE>& tokenUser) {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &raw)) return false;
    CKernelHandle token(raw);
    // The first call is made without a buffer and is expected to fail; it only reports the size
    // needed.
    DWORD size = 0;
    ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return false;
    tokenUser.assign(size, 0);
    return ::GetTokenInformation(token.Get(), TokenUser, tokenUser.data(), size, &size) != FALSE;
}

bool GetProcessUser(DWORD processId, std::vector<BYTE>& tokenUser) {
    // The pseudo handle of the current process needs no opening and no closing.
    if (processId == ::GetCurrentProcessId()) return GetProcessUser(::GetCurrentProcess(), tokenUser);
    CKernelHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    return process && GetProcessUser(process.Get(), tokenUser);
}

bool IsInstallationProcess(DWORD processId, CString* why, const wchar_t* const* hostModules) {
    CString reason;
    bool ok = false;
    // The handle stays open to the end of the function. Windows does not reuse a process id while
    // a handle to the process is open, so HasHostModule, which opens the id again, reaches the
    // same process.
    CKernelHandle process(processId ? ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId) : nullptr);
    DWORD error = process ? 0 : ::GetLastError();
    std::vector<BYTE> peerUser, ownUser;
    if (!process) {
        reason.Format(L"process %lu cannot be opened: %s", processId, GetErrorText(error).GetString());
    } else if (!GetProcessUser(process.Get(), peerUser) || !GetProcessUser(::GetCurrentProcess(), ownUser) ||
               !::EqualSid(reinterpret_cast<TOKEN_USER*>(peerUser.data())->User.Sid,
                           reinterpret_cast<TOKEN_USER*>(ownUser.data())->User.Sid)) {
        reason.Format(L"process %lu runs as another user", processId);
    } else {
        CString image = GetProcessImagePath(process.Get());
        CString folder = GetModuleFolder();
        // The modules are searched only when the image itself lies in another folder, which spares
        // the common case the stronger access rights and the enumeration.
        ok = SameFolder(FolderOf(image), folder) || HasHostModule(processId, folder, hostModules);
        if (!ok) reason.Format(L"process %lu [%s] lies outside [%s]", processId, image.GetString(), folder.GetString());
    }
    // Also written on success, when it clears the caller's text.
    if (why) *why = reason;
    return ok;
}
