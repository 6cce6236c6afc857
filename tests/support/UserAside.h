#pragma once
// For runs of real child programs, which read the current user's own settings and application-data
// folder and cannot be redirected: both moved aside for a case and put back after it.
#include <windows.h>
#include <string>
#include <vector>

namespace qvtest {

// The current user's "SOFTWARE\NorVane\Lumbrel" moved to a key of the test's own and back.
class UserSettingsAside {
public:
    UserSettingsAside();
    ~UserSettingsAside();

private:
    std::wstring m_aside;
    bool m_saved = false;
};

// The current user's application-data folder pointed at a folder for the object's life.
class AppDataAside {
public:
    explicit AppDataAside(const std::wstring& folder);
    ~AppDataAside();

private:
    std::vector<BYTE> m_old;
    DWORD m_type = REG_EXPAND_SZ;
    bool m_had = false;
};

}  // namespace qvtest
