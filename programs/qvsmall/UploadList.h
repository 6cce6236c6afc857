#pragma once
// The upload list ("upload.txt"): an INI file that names the user ([USER] domain, id, pw), the
// server folder ([TARGET] target) and the local files and folders to send ([SOURCE] source1,
// source2, ... up to a missing key or "___END___").
#include "frame/Frame.h"
#include "common/QuarvParse.h"
#include <memory>
#include <vector>

struct UploadList {
    // The "login" request, built; empty when the list names no domain or a user value is refused.
    CQuarvParse login;
    // One "file" row per source that was read, in the list's order; the end record is not here.
    std::vector<std::unique_ptr<CQuarvParse>> rows;
};

// Reads the list at the path. A value longer than its limit (59 characters for the user's,
// 259 for paths) is refused, never cut: a refused user leaves the login empty, a refused target
// queues no row, a refused or unreadable source is left out. Each refusal is logged; the
// password never is.
void ReadUploadListFile(const CString& path, UploadList& list);
