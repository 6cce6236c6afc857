#pragma once
// The service's web server, where the updater and the setup packages are fetched from.
#include "frame/String.h"

// Scheme and host of the installation's "install.WebHost" ("http://" in front when the value
// names no scheme), without a trailing slash.
CString GetWebServerAddress();
