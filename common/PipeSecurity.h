#pragma once
// The security of a program's pipe: one access-allowed entry, for the user the process runs as.
// Nobody else (other users, services, sandboxed code) may open the pipe.
#include <windows.h>
#include <vector>

class CPipeSecurity {
public:
    CPipeSecurity();

    // Null when the user's identity could not be read; the pipe is then not made at all.
    LPSECURITY_ATTRIBUTES GetAttributes();
    PSECURITY_DESCRIPTOR GetDescriptor() { return IsValid() ? &m_descriptor : nullptr; }
    bool IsValid() const { return m_bValid; }

private:
    CPipeSecurity(const CPipeSecurity&) = delete;
    CPipeSecurity& operator=(const CPipeSecurity&) = delete;

    std::vector<BYTE> m_user;  // the TOKEN_USER of this process
    std::vector<BYTE> m_acl;
    SECURITY_DESCRIPTOR m_descriptor;
    SECURITY_ATTRIBUTES m_attributes;
    bool m_bValid = false;
};
