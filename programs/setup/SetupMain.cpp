// The setup package: installs its embedded files into "install.ProgramFolder" and ends with 0
// only when all of them are in. It takes no arguments and shows nothing; the outcome goes to
// the standard error stream when the starter gave one.
#include "programs/setup/SetupPackage.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    std::wstring log;
    int result = RunSetup(instance, log);
    HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    if (error && error != INVALID_HANDLE_VALUE) {
        std::wstring line = L"setup: " + log + L"\r\n";
        int n = ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
        if (n > 0) {
            std::string bytes(static_cast<size_t>(n), '\0');
            ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), &bytes[0], n, nullptr, nullptr);
            DWORD written = 0;
            ::WriteFile(error, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        }
    }
    return result;
}
