#include "common/SafePath.h"
#include "common/PathUtil.h"
#include <vector>

namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// The system opens these names (with any extension, and with trailing dots or blanks before it)
// as devices wherever the path points.
bool IsDeviceName(const CString& name) {
    int dot = name.Find(L'.');
    CString base = dot < 0 ? name : name.Left(dot);
    base.TrimRight(L" .");
    static const wchar_t* const kFixed[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* fixed : kFixed)
        if (base.CompareNoCase(fixed) == 0) return true;
    if (base.GetLength() != 4) return false;
    CString stem = base.Left(3);
    if (stem.CompareNoCase(L"COM") != 0 && stem.CompareNoCase(L"LPT") != 0) return false;
    wchar_t digit = base[3];
    return (digit >= L'0' && digit <= L'9') || digit == 0x00B9 || digit == 0x00B2 || digit == 0x00B3;
}

bool IsPlainName(const CString& name) {
    if (name.IsEmpty()) return false;
    bool onlyDotsAndBlanks = true;
    for (int i = 0; i < name.GetLength(); ++i) {
        wchar_t c = name[i];
        if (c < 0x20 || c == L'\\' || c == L'/' || c == L':') return false;
        if (c != L'.' && c != L' ') onlyDotsAndBlanks = false;
    }
    return !onlyDotsAndBlanks && !IsDeviceName(name);
}

CString FullPath(const CString& path) {
    DWORD size = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (size == 0) return CString();
    std::vector<wchar_t> buffer(size + 1);
    DWORD n = GetFullPathNameW(path, size + 1, buffer.data(), nullptr);
    if (n == 0 || n > size) return CString();
    return CString(buffer.data(), static_cast<int>(n));
}

}  // namespace

bool IsSafeFileName(const CString& name) {
    return IsPlainName(CleanFileName(name));
}

bool IsSafeLocalFolder(const CString& folder) {
    // The same form the joined path will have: cleaned parts, local separators only.
    CString path = MakePath(PATH_LOCAL, folder, CString());
    bool drive = path.GetLength() >= 2 && IsAsciiLetter(path[0]) && path[1] == L':' &&
                 (path.GetLength() == 2 || path[2] == L'\\');
    bool share = path.GetLength() > 2 && path[0] == L'\\' && path[1] == L'\\';
    if (!drive && !share) return false;  // relative, drive-relative or rooted without a drive
    int parts = 0;
    int pos = 2;
    while (pos >= 0 && pos < path.GetLength()) {
        CString part = path.Tokenize(L"\\", pos);
        if (pos < 0) break;
        if (!IsPlainName(part)) return false;
        ++parts;
    }
    // A share path needs its server and share names.
    return !share || parts >= 2;
}

CString MakeSafeLocalPath(const CString& folder, const CString& name) {
    if (!IsSafeFileName(name) || !IsSafeLocalFolder(folder)) return CString();
    CString path = MakePath(PATH_LOCAL, folder, name);

    // Whatever the checks above missed, the resolved path must be one entry below the folder.
    CString root = MakePath(PATH_LOCAL, folder, CString());
    if (root.GetLength() == 2) root += L'\\';  // "X:" alone would resolve to the drive's current folder
    CString base = FullPath(root);
    CString full = FullPath(path);
    base.TrimRight(L'\\');
    if (base.IsEmpty() || full.GetLength() <= base.GetLength() + 1) return CString();
    if (full.Left(base.GetLength()).CompareNoCase(base) != 0 || full[base.GetLength()] != L'\\')
        return CString();
    if (full.Find(L'\\', base.GetLength() + 1) >= 0) return CString();
    return path;
}
