#pragma once
// The record of the logged-in user: first the login request (domain, id, scrambled password,
// flag, version), after a successful login the server's login reply with the plain password.
// The one instance is g_LoginInfo; the main control fills and clears it, every window reads it
// through the getters (no network, no locks: user-interface thread only).
#include "common/QuarvParse.h"

class CLoginInfo : public CQuarvParse {
public:
    CLoginInfo();
    ~CLoginInfo() override;

    CString GetID() const;
    CString GetDomain() const;
    // "pw" as plain text: a scrambled value is unscrambled.
    CString GetPW() const;
    CString GetName() const;
    CString GetDomainName() const;
    CString GetDeptName() const;
    CString GetDutyName() const;
    int GetAuthor() const;
    int GetDQuota() const;
    // Megabytes.
    int GetQuota() const;
    // Bytes used.
    __int64 GetSize() const;
    // Kbytes a second; 200 when missing or 0.
    int GetTrafficUpload() const;
    int GetTrafficDownload() const;
    // "ucount" is "users/limit": the number after the slash goes into the first argument, the
    // one before it into the second; numbers that are not there give 0.
    void GetUCount(int& limit, int& users) const;
    // "email", or "id@domain" when it is empty.
    CString GetEmail() const;
    // 1 when more bytes are used than the quota's megabytes hold (equal is not full), else 0.
    int IsQuotaFull() const;

    // Takes the user keys of a "user" reply about the logged-in user ("init", "view"): each key
    // of the reply replaces or joins the record's, except "id", "domain" and "pw", and the
    // command stays: the record still logs in again and hands the user over as it did.
    void TakeUserKeys(CQuarvParse* reply);
};

extern CLoginInfo g_LoginInfo;
