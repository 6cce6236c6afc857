/*
 * Holds one heap instance whose flag follows MM_SCHEDULE, and the functions that create, notify
 * and delete it; a second start or a stop without an instance changes nothing.
 */
#include "control/pages/BackupProcess.h"
#include "common/CommandCodes.h"

namespace {
CBackupProcess* g_backupProcess = nullptr;
}

CBackupProcess::CBackupProcess() : m_bScheduling(false) {}

CBackupProcess::~CBackupProcess() = default;

int CBackupProcess::Command(UINT, WPARAM code, LPARAM argument) {
    if (code == MM_SCHEDULE && argument == MM_START) m_bScheduling = true;
    else if (code == MM_SCHEDULE && argument == MM_END) m_bScheduling = false;
    return 0;
}

void StartBackupProcess() {
    if (g_backupProcess) return;
    g_backupProcess = new CBackupProcess;
    g_backupProcess->Command(WM_QUARV_COMMAND, MM_SCHEDULE, MM_START);
}

void StopBackupProcess() {
    if (!g_backupProcess) return;
    g_backupProcess->Command(WM_QUARV_COMMAND, MM_SCHEDULE, MM_END);
    delete g_backupProcess;
    // Cleared so that the next StartBackupProcess makes a fresh instance instead of returning
    // early.
    g_backupProcess = nullptr;
}

void ReloadBackupProcess() {
    if (g_backupProcess) g_backupProcess->Command(WM_QUARV_COMMAND, MM_REFRESH, 0);
}

CBackupProcess* GetBackupProcess() { return g_backupProcess; }
