/*
 * Does the part of the string class that depends on the C runtime or on Windows: formatting,
 * resource strings, case changes and comparison without case. Formatting goes over the arguments
 * twice, first to measure and then to write.
 */
#include "frame/String.h"
#include "frame/ModuleState.h"
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace frame {

std::wstring FormatArgs(const wchar_t* fmt, va_list args) {
    // Measuring uses up a va_list, so it works on a copy and leaves args fresh for the writing
    // pass.
    va_list copy;
    va_copy(copy, args);
    int n = _vscwprintf(fmt, copy);
    va_end(copy);
    if (n <= 0) return std::wstring();
    // The extra place takes the terminator, which resize drops again: for "%d" and 42, n is 2, the
    // buffer holds 3 and the result has 2 characters.
    std::wstring out(static_cast<size_t>(n) + 1, L'\0');
    _vsnwprintf(&out[0], out.size(), fmt, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string FormatArgs(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = _vscprintf(fmt, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n) + 1, '\0');
    _vsnprintf(&out[0], out.size(), fmt, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

bool LoadResourceString(UINT id, std::wstring& out) {
    // String tables hold blocks of 16; find the module that has this block.
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW((id >> 4) + 1), RT_STRING);
    const wchar_t* p = nullptr;
    // With a size of 0, LoadStringW stores a pointer to the read-only resource text instead of
    // copying it. That text need not end in a null, so n must bound the copy.
    int n = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&p), 0);
    if (n <= 0 || !p) return false;
    out.assign(p, static_cast<size_t>(n));
    return true;
}

void UpperCase(wchar_t* p, size_t n) { CharUpperBuffW(p, static_cast<DWORD>(n)); }
void LowerCase(wchar_t* p, size_t n) { CharLowerBuffW(p, static_cast<DWORD>(n)); }
void UpperCase(char* p, size_t n) { CharUpperBuffA(p, static_cast<DWORD>(n)); }
void LowerCase(char* p, size_t n) { CharLowerBuffA(p, static_cast<DWORD>(n)); }
int CompareNoCase(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b); }
int CompareNoCase(const char* a, const char* b) { return _stricmp(a, b); }

}
