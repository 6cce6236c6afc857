#include "control/main/LoginInfo.h"
#include <cstring>
#include <cwchar>

CLoginInfo g_LoginInfo;

namespace {
const int kDefaultTraffic = 200;
// The keys that make the login itself; a user reply never changes them.
const char* const kLoginKeys[] = {"id", "domain", "pw"};

bool IsLoginKey(const char* key) {
    for (const char* k : kLoginKeys)
        if (strcmp(k, key) == 0) return true;
    return false;
}
}

CLoginInfo::CLoginInfo() = default;
CLoginInfo::~CLoginInfo() = default;

CString CLoginInfo::GetID() const { return GetString("id"); }
CString CLoginInfo::GetDomain() const { return GetString("domain"); }
CString CLoginInfo::GetPW() const { return GetString("pw"); }
CString CLoginInfo::GetName() const { return GetString("name"); }
CString CLoginInfo::GetDomainName() const { return GetString("domainname"); }
CString CLoginInfo::GetDeptName() const { return GetString("deptname"); }
CString CLoginInfo::GetDutyName() const { return GetString("dutyname"); }
int CLoginInfo::GetAuthor() const { return GetInt("author"); }
int CLoginInfo::GetDQuota() const { return GetInt("dquota"); }
int CLoginInfo::GetQuota() const { return GetInt("quota"); }
__int64 CLoginInfo::GetSize() const { return GetInt64("size"); }

int CLoginInfo::GetTrafficUpload() const {
    int kbytes = GetInt("trafficupload");
    return kbytes == 0 ? kDefaultTraffic : kbytes;
}

int CLoginInfo::GetTrafficDownload() const {
    int kbytes = GetInt("trafficdownload");
    return kbytes == 0 ? kDefaultTraffic : kbytes;
}

void CLoginInfo::GetUCount(int& limit, int& users) const {
    limit = 0;
    users = 0;
    CString text = GetString("ucount");
    swscanf(text.GetString(), L"%d/%d", &users, &limit);
}

CString CLoginInfo::GetEmail() const {
    CString email = GetString("email");
    if (!email.IsEmpty()) return email;
    email.Format(L"%s@%s", GetID(), GetDomain());
    return email;
}

int CLoginInfo::IsQuotaFull() const {
    // The quota is an unsigned count of megabytes (at most 2^52 bytes, so the product fits a
    // signed 64-bit number); the size is compared as a signed number.
    __int64 quota = static_cast<__int64>(static_cast<DWORD>(GetQuota())) * 1048576;
    return GetSize() > quota ? 1 : 0;
}

void CLoginInfo::TakeUserKeys(CQuarvParse* reply) {
    if (!reply || reply == this) return;
    // A copy of the reply's own class, whose items this class may read.
    CLoginInfo incoming;
    incoming.Copy(reply);
    for (int i = 0; i < QV_MAX_ITEMS && incoming.m_pItems[i]; ++i) {
        const CQuarvPacketItem& item = *incoming.m_pItems[i];
        if (IsLoginKey(item.m_szKey)) continue;
        SetValue(item.m_szKey, item.GetValue(), item.m_nLength, item.m_cMark);
    }
    Build();
}
