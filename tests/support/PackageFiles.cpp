/*
 * Locates the built test packages beside the running program, moves whole files in and out of byte
 * vectors, and works out where a program's signature ends. The vector is the common currency:
 * ReadFileBytes fills it, SignatureEnd and DigestOf examine it, WriteBytes stores it. ReadTree
 * walks a folder through the recursive AddTree into a map, which TreeNames turns into text.
 * TempFolderOverride stands apart: it saves two environment variables through ReadVariable and
 * restores them when it ends.
 */
#include "tests/support/PackageFiles.h"
#include "common/Sha256.h"
#include "frame/UniqueHandle.h"
#include <cstring>

namespace qvtest {

std::wstring BinFolder() {
    wchar_t path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    std::wstring folder(path, n);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

const wchar_t* SetupPackageName() {
#ifdef _WIN64
    return L"setup_lumbrelUx64.exe";
#else
    return L"setup_lumbrelU.exe";
#endif
}

std::wstring PackageFile(const wchar_t* variant, const wchar_t* name) {
    return BinFolder() + L"\\packages\\" + variant + L"\\" + name;
}

std::vector<BYTE> ReadFileBytes(const std::wstring& path) {
    CKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size{};
    // A file that cannot be opened and an empty file both give an empty vector, so callers cannot
    // tell them apart.
    if (!file || !GetFileSizeEx(file.Get(), &size)) return {};
    std::vector<BYTE> bytes(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() && !ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return {};
    bytes.resize(read);
    return bytes;
}

bool WriteBytes(const std::wstring& path, const std::vector<BYTE>& bytes) {
    CKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    // CREATE_ALWAYS has already emptied the file, so having no bytes to write is success;
    // otherwise a short write counts as failure.
    return file && (bytes.empty() || (WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                                                nullptr) && written == bytes.size()));
}

std::wstring DigestOf(const std::vector<BYTE>& bytes) {
    BYTE digest[CSha256::DIGEST_SIZE] = {};
    Sha256Of(bytes.data(), bytes.size(), digest);
    return DigestToHex(digest);
}

size_t SignatureEnd(const std::vector<BYTE>& program) {
    auto u32 = [&](size_t at) -> DWORD {
        DWORD v = 0;
        // A read past the end yields 0, which as the certificate offset means "no signature".
        if (at + 4 <= program.size()) memcpy(&v, &program[at], 4);
        return v;
    };
    DWORD pe = u32(0x3C);
    if (pe + 0x80 > program.size()) return 0;
    WORD magic = static_cast<WORD>(u32(pe + 24) & 0xFFFF);
    // The optional header starts 24 bytes past the PE offset (4 of signature, 20 of file header);
    // its directories begin 96 bytes in for PE32, 112 for PE32+.
    size_t directories = pe + 24 + (magic == 0x10B ? 96 : 112);
    // Unlike the other directories, this one holds a file offset, not an RVA, so it indexes the
    // bytes directly.
    DWORD offset = u32(directories + 8 * IMAGE_DIRECTORY_ENTRY_SECURITY);
    size_t der = offset + 8;  // past the WIN_CERTIFICATE header
    if (offset == 0 || der + 4 > program.size() || program[der] != 0x30) return 0;
    size_t length = program[der + 1], header = 2;
    // DER long form: the low seven bits count the length bytes that follow. 30 82 05 DC gives two
    // bytes, length 1500 and header 4, so the end is der + 1504.
    if (length & 0x80) {
        size_t bytes = length & 0x7F;
        length = 0;
        for (size_t i = 0; i < bytes; ++i) length = (length << 8) | program[der + 2 + i];
        header = 2 + bytes;
    }
    return der + header + length <= program.size() ? der + header + length : 0;
}

namespace {
void AddTree(const std::wstring& root, const std::wstring& relative, FileTree& tree) {
    WIN32_FIND_DATAW found;
    CFindHandle search(FindFirstFileW(((relative.empty() ? root : root + L"\\" + relative) + L"\\*").c_str(), &found));
    if (!search) return;
    do {
        std::wstring name = found.cFileName, path = relative.empty() ? name : relative + L"\\" + name;
        // Following these two entries would recurse without end.
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) AddTree(root, path, tree);
        else tree[path] = ReadFileBytes(root + L"\\" + path);
    } while (FindNextFileW(search.Get(), &found));
}

bool ReadVariable(const wchar_t* name, std::wstring& value) {
    wchar_t text[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableW(name, text, MAX_PATH * 2);
    // A buffer that is too small returns the size needed instead of the length copied, hence the
    // upper check.
    if (n == 0 || n >= MAX_PATH * 2) return false;
    value.assign(text, n);
    return true;
}
}

FileTree ReadTree(const std::wstring& root) {
    FileTree tree;
    AddTree(root, L"", tree);
    return tree;
}

std::string TreeNames(const FileTree& tree) {
    std::string text;
    for (const auto& file : tree) {
        int n = WideCharToMultiByte(CP_UTF8, 0, file.first.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string name(static_cast<size_t>(n > 0 ? n : 1), '\0');
        WideCharToMultiByte(CP_UTF8, 0, file.first.c_str(), -1, &name[0], n, nullptr, nullptr);
        text += name.c_str() + std::string(" ");
    }
    return text;
}

TempFolderOverride::TempFolderOverride(const std::wstring& folder) {
    m_hadTmp = ReadVariable(L"TMP", m_tmp);
    m_hadTemp = ReadVariable(L"TEMP", m_temp);
    SetEnvironmentVariableW(L"TMP", folder.c_str());
    SetEnvironmentVariableW(L"TEMP", folder.c_str());
}

TempFolderOverride::~TempFolderOverride() {
    // A null value removes the variable, which restores one that was not set before.
    SetEnvironmentVariableW(L"TMP", m_hadTmp ? m_tmp.c_str() : nullptr);
    SetEnvironmentVariableW(L"TEMP", m_hadTemp ? m_temp.c_str() : nullptr);
}

}
