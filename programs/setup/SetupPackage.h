#pragma once
// The payload of a setup package: the files embedded in the package's resources, installed all
// or none into the installation folder.
#include <windows.h>
#include <string>

// Resource ids (RT_RCDATA): the list of files, and the first file.
enum { SETUP_LIST_ID = 100, SETUP_FIRST_FILE_ID = 101 };

// Exit codes of the package.
enum {
    SETUP_EXIT_OK = 0,
    SETUP_EXIT_FAILED = 1,     // the install failed; the installation is as it was
    SETUP_EXIT_NO_FOLDER = 2,  // "install.ProgramFolder" is not set
    SETUP_EXIT_DAMAGED = 3,    // the embedded list or a file of it is missing or unreadable
};

// The marker in the temporary folder that lives while a package runs ("lumbrel.ca_").
std::wstring GetSetupMarkerPath();

// Installs the files embedded in the module (the package itself, or a package loaded as data)
// into the folder. An exit code; the log names what was done or what failed.
int InstallPackage(HMODULE module, const std::wstring& folder, std::wstring& log);

// The whole run of a package: the marker, "install.ProgramFolder", the install, the marker gone.
int RunSetup(HMODULE module, std::wstring& log);
