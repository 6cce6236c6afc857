#pragma once
// The installation's own values under HKEY_LOCAL_MACHINE "SOFTWARE\NorVane\Lumbrel\", read with no
// framework so that the setup package can read them too.
#include <windows.h>
#include <string>
#include <vector>

// The text of a REG_SZ or REG_EXPAND_SZ value (not expanded); empty when missing, of another type
// or longer than 32767 characters.
std::wstring ReadInstallText(LPCWSTR name);

// "install.ProgramFolder": the folder the setup installs into and the programs start from;
// empty when unset.
std::wstring ReadInstallFolder();

// "install.UpdateSigner": the SHA-256 digests of the certificates that may sign packages, as
// 64 hex digits each, separated by ';', ',' or blanks. Entries of another form are skipped and
// counted in *skipped. None (unset, empty or nothing usable): no package passes.
std::vector<std::wstring> ReadUpdateSigners(int* skipped = nullptr);
