// A small program that the tests of checked starts run in place of an updater or a package: it
// leaves "<its own path>.ran" holding its command line and its working folder (UTF-8, one a
// line), waits when asked ("-wait=<ms>") and ends with the code asked ("-exit=<n>", else 0).
// A program started without arguments (a setup package) takes them from the environment
// variable QVSTUB_OPTIONS. Self-contained, so it runs from any folder.
#include <windows.h>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
    char bytes[4096];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof(bytes), nullptr, nullptr);
    return n > 0 ? std::string(bytes) : std::string();
}

int Option(const wchar_t* line, const wchar_t* name, int fallback) {
    const wchar_t* at = wcsstr(line, name);
    return at ? _wtoi(at + wcslen(name)) : fallback;
}

}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    const wchar_t* line = GetCommandLineW();
    wchar_t self[MAX_PATH * 2] = L"", folder[MAX_PATH * 2] = L"";
    GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    GetCurrentDirectoryW(MAX_PATH * 2, folder);
    std::wstring report = std::wstring(self) + L".ran";
    if (FILE* out = _wfopen(report.c_str(), L"wb")) {
        fprintf(out, "%s\n%s\n", Utf8(line).c_str(), Utf8(folder).c_str());
        fclose(out);
    }
    wchar_t options[256] = L"";
    GetEnvironmentVariableW(L"QVSTUB_OPTIONS", options, 256);
    const wchar_t* from = wcsstr(line, L" -") ? line : options;
    Sleep(static_cast<DWORD>(Option(from, L"-wait=", 0)));
    return Option(from, L"-exit=", 0);
}
