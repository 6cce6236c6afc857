#pragma once
// Folders that only the current user can open, for downloaded programs and packages: nobody else
// can plant or swap a file in them between the download and the start.
#include <windows.h>
#include <string>

// Creates a new folder with a random name ("qv" and 32 hex digits) in the temporary folder, whose
// protected access list grants the current user alone full access (inherited by what is created
// inside). The name never names a folder that existed before. Gives the full path without a
// trailing separator, or false with the system's error number in *error.
bool CreatePrivateFolder(std::wstring& folder, DWORD* error = nullptr);

// The same inside another folder (for tests and callers with a folder of their own).
bool CreatePrivateFolderIn(const std::wstring& parent, std::wstring& folder, DWORD* error = nullptr);

// Deletes the files directly inside the folder, then the folder; false when anything is left.
bool RemovePrivateFolder(const std::wstring& folder);
