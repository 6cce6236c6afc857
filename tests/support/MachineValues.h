#pragma once
// The installation's values (HKEY_LOCAL_MACHINE "SOFTWARE\NorVane\Lumbrel\") in tests.
#include <windows.h>
#include <string>
#include <vector>

namespace qvtest {

// Writes a text value, or removes it for a null value, wherever HKEY_LOCAL_MACHINE points now
// (a ScratchMachineRegistry of this process, or the machine's own).
bool SetInstallValue(const wchar_t* name, const wchar_t* value);

// The machine's own values, set for the fixture's life and put back as they were after: a child
// program cannot be redirected, so it reads these. Cases that use it run one at a time, which
// "[machine]" in their name asks for. Signature checks need it too: crypt32 finds its own
// registrations under HKEY_LOCAL_MACHINE, which a ScratchMachineRegistry hides.
class MachineValues {
public:
    bool Set(const wchar_t* name, const wchar_t* value);  // null removes it
    MachineValues() = default;
    ~MachineValues();

private:
    MachineValues(const MachineValues&) = delete;
    MachineValues& operator=(const MachineValues&) = delete;
    struct Saved {
        std::wstring name;
        bool existed;
        DWORD type;
        std::vector<BYTE> data;
    };
    std::vector<Saved> m_saved;
};

}
