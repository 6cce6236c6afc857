/*
 * Builds, once in the constructor, an access list with a single entry for this process's user, and
 * hands it out through pointers into the object itself, so the object must outlive their use.
 */
#include "common/PipeSecurity.h"
#include "common/PeerCheck.h"

CPipeSecurity::CPipeSecurity() : m_descriptor{}, m_attributes{} {
    if (!GetProcessUser(GetCurrentProcessId(), m_user)) return;
    PSID sid = reinterpret_cast<TOKEN_USER*>(m_user.data())->User.Sid;
    DWORD size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + ::GetLengthSid(sid);
    // The access list must be a multiple of four bytes long: 45 would become 48, 44 stays.
    m_acl.assign((size + 3) & ~3u, 0);
    PACL acl = reinterpret_cast<PACL>(m_acl.data());
    if (!::InitializeAcl(acl, static_cast<DWORD>(m_acl.size()), ACL_REVISION) ||
        !::AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, sid) ||
        !::InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(&m_descriptor, TRUE, acl, FALSE))
        return;
    m_attributes.nLength = sizeof(m_attributes);
    m_attributes.lpSecurityDescriptor = &m_descriptor;
    m_attributes.bInheritHandle = FALSE;
    m_bValid = true;
}

LPSECURITY_ATTRIBUTES CPipeSecurity::GetAttributes() { return m_bValid ? &m_attributes : nullptr; }
