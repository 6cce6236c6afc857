/*
 * Puts a waiting qvupdate0.exe in the place of qvupdate.exe once CPackageCheck has passed it. An
 * empty folder name or a missing file ends the call before anything is checked or logged.
 */
#include "programs/lumbrel/UpdaterSwap.h"
#include "common/Log.h"
#include "common/PackageCheck.h"

int SwapUpdater(const CString& folder) {
    CString fresh = folder + L"\\qvupdate0.exe", updater = folder + L"\\qvupdate.exe";
    if (folder.IsEmpty() || ::GetFileAttributesW(fresh) == INVALID_FILE_ATTRIBUTES) return SWAP_NOTHING;
    CPackageCheck check;
    int result = check.CheckSigned(fresh, CPackageCheck::CHECK_FOR_RENAME);
    // The object that checked the file also renames it.
    if (result == PACKAGE_OK) result = check.ReplaceTarget(updater);
    if (result != PACKAGE_OK) {
        WriteLog(LOG_LEVEL, L"[E] %s does not replace the updater and is left: %s", fresh.GetString(), check.GetLogText().c_str());
        return result;
    }
    WriteLog(LOG_LEVEL, L"[M] The updater was replaced by %s: %s", fresh.GetString(), check.GetLogText().c_str());
    return SWAP_REPLACED;
}
