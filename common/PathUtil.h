#pragma once
// Paths of the two kinds the client handles (local and server), the program's folders and the
// user's application-data folder.
#include "frame/String.h"

// Path types: 1 is a local path; any other type is a server path.
enum { PATH_LOCAL = 1, PATH_SERVER = 2 };

// The separator of a path type: the local one ('\') for type 1, else the server one ('/' until
// the main server says it runs on Windows).
wchar_t GetPathSeparator(int type);
// Type 2 sets the server separator, type 1 the local one; other types change nothing.
void SetPathSeparator(wchar_t separator, int type);

// Replaces each of * ? " < > | by a blank.
CString CleanFileName(const CString& name);
// Joins the parts that are not empty with the type's separator, each part cleaned of the
// characters CleanFileName replaces; every '\' and '/' of the result becomes that separator.
CString MakePath(int type, const CString& part1, const CString& part2);
CString MakePath(int type, const CString& part1, const CString& part2, const CString& part3,
                 const CString& part4 = CString());

// The part after the last local separator (the whole path when there is none, or when whole is set).
CString GetFileName(const CString& path, BOOL whole);
// The part before the last local separator (empty when there is none; the whole path when whole is set).
CString GetFolderPath(const CString& path, BOOL whole);

// The folder of the running program's file, without a trailing separator.
CString GetProgramFolder();
// The system's temporary folder, with its trailing separator.
CString GetTempFolder();
// The user's roaming application-data folder; empty when the system names none.
CString GetAppDataRoot();
// The sub-folder "lumbrel" of the application-data folder, created when missing; empty when the
// application-data folder is unknown.
CString GetAppDataFolder();
// GetAppDataFolder + '\' + name; empty when the folder is unknown.
CString GetAppDataPath(const CString& name);
// "lumbrel" + '\' + folder + '\' + name [+ '\' + second] below the application-data folder; every
// component is created as a folder, so the whole result exists as a folder.
CString GetAppDataPath(const CString& folder, const CString& name, LPCWSTR second);

// The size of the first file matching the path; 0 when there is none.
LONGLONG GetFileSize64(LPCWSTR path);
// 1 when the file exists, else 0: opening with no access touches no data, and ERROR_ALREADY_EXISTS
// after OPEN_ALWAYS tells a file that was there from one the test made (which is deleted again).
int FileExists(LPCWSTR path);
// FileExists, with the outcome always logged.
int IsExist(LPCWSTR path);
