#pragma once
// Local paths made from names that come from outside the program (a server reply, a peer's
// record): such a name may only ever name an entry directly inside the folder it is meant for.
#include "frame/String.h"

// True when the name, cleaned as MakePath cleans it, is one plain file or folder name: not empty,
// not made only of dots and blanks ("." and ".." among them), without '\', '/', ':' or control
// characters, and not a reserved device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$,
// CONOUT$, alone or before an extension, in any case).
bool IsSafeFileName(const CString& name);

// True when the folder is an absolute local path ("X:\..." or "\\server\share\...") each of whose
// parts is a safe file name; separators of either kind are accepted.
bool IsSafeLocalFolder(const CString& folder);

// The folder joined with the name (MakePath, path type 1); empty when the name or the folder is
// refused, or when the joined path, once resolved, would not name an entry directly inside the
// folder. An empty result must never be opened, created or deleted.
CString MakeSafeLocalPath(const CString& folder, const CString& name);
