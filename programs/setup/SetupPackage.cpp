/*
 * Installs files that a module carries as raw resources. RunSetup puts a marker file into the
 * temporary folder, asks for the installation folder and calls InstallPackage, which walks the
 * list resource line by line, finds the resource each line names and adds it to one
 * CInstallJournal. The journal's Install runs only after the whole list has been read, so a
 * damaged entry ends the run before that step. Whatever happens, the caller gets one exit code and
 * one log text.
 */
#include "programs/setup/SetupPackage.h"
#include "common/InstallJournal.h"
#include "common/InstallValues.h"
#include "frame/UniqueHandle.h"
#include <cwchar>
#include <vector>

namespace {

// Points into the module's own resource data and owns nothing; it is usable only while the module
// stays loaded.
struct Block {
    const BYTE* data = nullptr;
    DWORD size = 0;
};

bool LoadBlock(HMODULE module, int id, Block& block) {
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    block.data = loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
    block.size = found ? ::SizeofResource(module, found) : 0;
    return block.data != nullptr;
}

// Measures first, then converts. Text that is empty or not valid UTF-8 gives an empty string,
// which InstallPackage ends up reporting as a package without files.
std::wstring FromUtf8(const BYTE* text, size_t size) {
    int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(text),
                                  static_cast<int>(size), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(text), static_cast<int>(size), &out[0], n);
    return out;
}

}

std::wstring GetSetupMarkerPath() {
    wchar_t temp[MAX_PATH + 1];
    DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) return std::wstring();
    // GetTempPathW ends its result with a backslash, so the name can follow directly.
    return std::wstring(temp) + L"lumbrel.ca_";
}

int InstallPackage(HMODULE module, const std::wstring& folder, std::wstring& log) {
    // The list: one line a file, "<resource id>\t<path in the installation folder>".
    Block list;
    if (!LoadBlock(module, SETUP_LIST_ID, list)) {
        log = L"the package has no file list";
        return SETUP_EXIT_DAMAGED;
    }
    std::wstring text = FromUtf8(list.data, list.size);
    CInstallJournal journal(folder);
    size_t start = 0, count = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        if (line.empty()) continue;
        size_t tab = line.find(L'\t');
        // _wtoi stops at the tab: "101\tbin\a.dll" gives 101, and the path is what follows the
        // tab. A line without a tab gets 0, which is below SETUP_FIRST_FILE_ID, so it is refused
        // before tab + 1 is used.
        int id = tab == std::wstring::npos ? 0 : _wtoi(line.c_str());
        Block file;
        if (id < SETUP_FIRST_FILE_ID || !LoadBlock(module, id, file)) {
            log = L"the package's entry [" + line + L"] is damaged";
            return SETUP_EXIT_DAMAGED;
        }
        journal.AddData(line.substr(tab + 1), file.data, file.size);
        ++count;
    }
    if (count == 0) {
        log = L"the package holds no files";
        return SETUP_EXIT_DAMAGED;
    }
    int result = journal.Install();
    if (result != INSTALL_OK) {
        wchar_t code[32];
        swprintf(code, 32, L"install %d: ", result);
        log = code + journal.GetLogText();
        return SETUP_EXIT_FAILED;
    }
    wchar_t done[96];
    swprintf(done, 96, L"%u files installed into ", static_cast<unsigned>(count));
    log = done + folder;
    return SETUP_EXIT_OK;
}

int RunSetup(HMODULE module, std::wstring& log) {
    // While the marker exists the updater knows a package is at work; it goes on every road out.
    std::wstring marker = GetSetupMarkerPath();
    // CREATE_ALWAYS also takes over a marker left by an earlier run. When it cannot be created the
    // install still goes ahead.
    CKernelHandle created(marker.empty() ? nullptr
                                         : ::CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    // The file outlives its handle, and its existence alone is the signal, so the handle is not
    // held during the install.
    created.Reset();
    std::wstring folder = ReadInstallFolder();
    int result = SETUP_EXIT_NO_FOLDER;
    if (folder.empty()) log = L"install.ProgramFolder is not set";
    else result = InstallPackage(module, folder, log);
    if (!marker.empty()) ::DeleteFileW(marker.c_str());
    return result;
}
