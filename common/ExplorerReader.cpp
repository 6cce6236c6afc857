/*
 * Finds a window and copies its accessibility description into a fixed buffer. Read clears the
 * text first and takes the given window or searches the explorer for one; then it loads the
 * accessibility library, asks for the window's IAccessible and reads the description. A step that
 * fails ends in 0 with the text left empty.
 */
#include "common/ExplorerReader.h"
#include "frame/UniqueHandle.h"
#include <oleacc.h>
#include <cwchar>

namespace {

template <typename F>
F ProcOf(const CModuleHandle& library, LPCSTR name) {
    return library ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library.Get(), name))) : nullptr;
}

BOOL CALLBACK KeepLastList(HWND child, LPARAM found) {
    wchar_t name[32] = {0};
    if (GetClassNameW(child, name, 32) && wcscmp(name, L"SysListView32") == 0) *reinterpret_cast<HWND*>(found) = child;
    // TRUE keeps the enumeration going, so a later match overwrites an earlier one and the last
    // remains.
    return TRUE;
}

} // namespace

CExplorerReader::CExplorerReader() { m_szText[0] = 0; }

int CExplorerReader::Read(HWND window) {
    m_szText[0] = 0;
    m_hWnd = window;
    if (!m_hWnd) {
        HWND explorer = FindWindowW(L"ExploreWClass", nullptr);
        if (!explorer) return 0;
        EnumChildWindows(explorer, &KeepLastList, reinterpret_cast<LPARAM>(&m_hWnd));
        if (!m_hWnd) return 0;
    }

    // Loaded on demand: nothing else in the programs needs accessibility.
    CModuleHandle oleacc(LoadLibraryW(L"oleacc.dll"));
    using FromWindow = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
    auto fromWindow = ProcOf<FromWindow>(oleacc, "AccessibleObjectFromWindow");
    if (!fromWindow) return 0;

    CComPtr<IAccessible> accessible;  // released before the library goes (declared after it)
    if (FAILED(fromWindow(m_hWnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible), accessible.PutVoid())) ||
        !accessible)
        return 0;
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR description = nullptr;
    HRESULT hr = accessible->get_accDescription(self, &description);
    int read = 0;
    if (SUCCEEDED(hr) && description) {
        wcsncpy(m_szText, description, 1023);
        // wcsncpy adds no zero when the description has 1023 characters or more.
        m_szText[1023] = 0;
        read = 1;
    }
    // The caller owns the returned BSTR and has to free it.
    if (description) SysFreeString(description);
    return read;
}
