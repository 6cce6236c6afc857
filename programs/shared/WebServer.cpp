/*
 * Normalizes the configured host in three steps: outer blanks off, trailing slashes off, then a
 * default scheme added.
 */
#include "programs/shared/WebServer.h"
#include "common/QuarvSettings.h"

CString GetWebServerAddress() {
    CString host = CQuarvSettings::ReadWebHost();
    host.Trim();
    while (!host.IsEmpty() && host[host.GetLength() - 1] == L'/') host = host.Left(host.GetLength() - 1);
    if (host.Find(L"://") < 0) host = L"http://" + host;
    return host;
}
