#pragma once
// The signed test programs of the build (bin\packages\<variant>\...) and ways to damage copies.
#include <windows.h>
#include <map>
#include <string>
#include <vector>

namespace qvtest {

// The folder of the running test program (bin), without a trailing separator.
std::wstring BinFolder();
// The setup package's file name of this architecture.
const wchar_t* SetupPackageName();
// bin\packages\<variant>\<name>: variants signed, othersigner, wrongusage, forged, unsigned.
std::wstring PackageFile(const wchar_t* variant, const wchar_t* name);

std::vector<BYTE> ReadFileBytes(const std::wstring& path);
bool WriteBytes(const std::wstring& path, const std::vector<BYTE>& bytes);
// 64 lower-case hex digits.
std::wstring DigestOf(const std::vector<BYTE>& bytes);
// The offset just past the signature (the PKCS#7 block of the first certificate-table entry),
// 0 when the program carries none.
size_t SignatureEnd(const std::vector<BYTE>& program);

// Every file below a folder, with its bytes, by its path relative to the folder.
using FileTree = std::map<std::wstring, std::vector<BYTE>>;
FileTree ReadTree(const std::wstring& root);
// The relative paths of the tree, for failure messages.
std::string TreeNames(const FileTree& tree);

// Sets TMP and TEMP of this process (and so of the programs it starts) for the fixture's life.
class TempFolderOverride {
public:
    explicit TempFolderOverride(const std::wstring& folder);
    ~TempFolderOverride();
private:
    std::wstring m_tmp, m_temp;
    bool m_hadTmp = false, m_hadTemp = false;
};

}
