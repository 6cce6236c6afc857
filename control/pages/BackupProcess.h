#pragma once
// The process-wide backup scheduler: started after every login, stopped when the desktop program
// logs out. The schedule itself (items, scheduler thread, queueing runs) is not here yet: the
// instance only marks that the scheduler is on. User-interface thread only.
#include "frame/Frame.h"

class CBackupProcess {
public:
    CBackupProcess();
    virtual ~CBackupProcess();
    // (message, code, argument): MM_SCHEDULE with MM_START or MM_END, MM_REFRESH; 0.
    int Command(UINT message, WPARAM code, LPARAM argument);
    bool IsScheduling() const { return m_bScheduling; }

private:
    bool m_bScheduling;
};

// Makes the one instance and starts it, unless it exists.
void StartBackupProcess();
// Stops and deletes the instance, when it exists.
void StopBackupProcess();
// Asks the instance to read the schedule again, when it exists.
void ReloadBackupProcess();
// The instance, or null.
CBackupProcess* GetBackupProcess();
