/*
 * Wraps Windows calls for version texts, starting programs, showing web pages, dialog classes and
 * command lines. GetVersionText works through a table of version.dll functions that is filled once
 * and then shared. OpenURL either creates a child view or, without a parent, hands the address to
 * Internet Explorer over COM, where the small scope types release what the call took. Failures
 * come back as empty, zero, null or false results, except in RunAndWait, whose result is the same
 * either way.
 */
#include "common/SystemUtil.h"
#include "frame/HtmlView.h"
#include "frame/UniqueHandle.h"
#include <exdisp.h>
#include <shellapi.h>
#include <vector>

namespace {

// version.dll is loaded from the system folder when first needed, so that every module that
// links the shared library does not have to link it too.
struct VersionApi {
    typedef DWORD(WINAPI* SizeFn)(LPCWSTR, LPDWORD);
    typedef BOOL(WINAPI* InfoFn)(LPCWSTR, DWORD, DWORD, LPVOID);
    typedef BOOL(WINAPI* QueryFn)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
    SizeFn size = nullptr;
    InfoFn info = nullptr;
    QueryFn query = nullptr;

    VersionApi() {
        HMODULE dll = LoadLibraryExW(L"version.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!dll) dll = LoadLibraryW(L"version.dll");
        if (!dll) return;
        // The step through void* lets the FARPROC be cast to another function type without a
        // compiler warning.
        size = reinterpret_cast<SizeFn>(reinterpret_cast<void*>(GetProcAddress(dll, "GetFileVersionInfoSizeW")));
        info = reinterpret_cast<InfoFn>(reinterpret_cast<void*>(GetProcAddress(dll, "GetFileVersionInfoW")));
        query = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(GetProcAddress(dll, "VerQueryValueW")));
    }
    // The three functions are used together, so a single missing one makes the whole table
    // unusable.
    bool Ready() const { return size && info && query; }
};

const VersionApi& Version() {
    // Built on the first call, and by one thread only. The library is not freed afterwards, so the
    // pointers stay valid for as long as the process runs.
    static const VersionApi api;
    return api;
}

// COM for the length of a call. A thread that already runs another apartment keeps it (the call
// fails with RPC_E_CHANGED_MODE and COM is usable as it is); only a successful call is undone.
struct ComScope {
    // S_FALSE, given when the thread already has COM in this mode, is a success too and needs its
    // own CoUninitialize.
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ComScope() = default;
    ~ComScope() { if (SUCCEEDED(hr)) CoUninitialize(); }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
};

// A VARIANT that frees what it holds; empty (VT_EMPTY) stands for an argument not given.
struct Variant {
    VARIANT v;
    Variant() { VariantInit(&v); }
    explicit Variant(LPCWSTR text) {
        VariantInit(&v);
        v.bstrVal = SysAllocString(text);
        // The type is set only once the string exists, so a failed allocation leaves the value
        // VT_EMPTY, which OpenInExplorer checks for the address.
        if (v.bstrVal) v.vt = VT_BSTR;
    }
    ~Variant() { VariantClear(&v); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
};

void OpenInExplorer(LPCWSTR address, LPCWSTR targetFrame) {
    // Declared before the browser pointer so that it is destroyed after it: the interface must be
    // released while COM is still initialised.
    ComScope com;
    CComPtr<IWebBrowser2> browser;
    if (FAILED(CoCreateInstance(CLSID_InternetExplorer, nullptr, CLSCTX_LOCAL_SERVER, IID_IWebBrowser2,
                                browser.PutVoid())) || !browser)
        return;
    browser->put_Visible(VARIANT_TRUE);
    Variant url(address);
    if (url.v.vt != VT_BSTR) return;
    Variant flags;
    Variant target(targetFrame && *targetFrame ? targetFrame : L"_top");
    Variant postData;
    Variant headers(L"Content-Type: application/x-www-form-urlencoded\r\n");
    browser->Navigate(url.v.bstrVal, &flags.v, &target.v, &postData.v, &headers.v);
}

}

int GetOSMajorVersion() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // From Windows 8.1 on the answer depends on the program's manifest: a program that does not
    // declare support for newer systems is told 6. A failed call gives 0.
    if (!GetVersionExW(&info)) return 0;
#pragma GCC diagnostic pop
    return static_cast<int>(info.dwMajorVersion);
}

CString GetVersionText(LPCWSTR name, HMODULE module) {
    const VersionApi& api = Version();
    if (!name || !api.Ready()) return CString();
    // __ImageBase is the linker's symbol for the start of the module that contains this code, and
    // that address is the module's handle. In a DLL this gives the DLL and not the program that
    // loaded it.
    if (!module) module = reinterpret_cast<HMODULE>(&__ImageBase);
    wchar_t path[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    // A result equal to the buffer size means that the path was cut, and a cut path would name
    // another file or none.
    if (n == 0 || n >= MAX_PATH) return CString();

    DWORD handle = 0;
    DWORD size = api.size(path, &handle);
    if (size == 0) return CString();
    std::vector<BYTE> data(size);
    if (!api.info(path, 0, size, data.data())) return CString();

    CString block;
    struct Translation { WORD language; WORD codePage; };
    Translation* list = nullptr;
    UINT listBytes = 0;
    // The table is used only when it holds exactly one pair of language and code page (4 bytes).
    // Language 0x0409 with code page 0x04B0 gives the block "040904B0"; any other table size leads
    // to the user's default language with code page 04B0, which is Unicode.
    if (api.query(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&list), &listBytes) &&
        list && listBytes == sizeof(Translation)) {
        block.Format(L"\\StringFileInfo\\%02X%02X%02X%02X\\%s", HIBYTE(list->language), LOBYTE(list->language),
                     HIBYTE(list->codePage), LOBYTE(list->codePage), name);
    } else {
        block.Format(L"\\StringFileInfo\\%04X04B0\\%s", GetUserDefaultLangID(), name);
    }
    LPWSTR value = nullptr;
    UINT length = 0;
    if (!api.query(data.data(), block, reinterpret_cast<LPVOID*>(&value), &length) || !value) return CString();
    // value points into data, so the text has to be copied before the buffer goes.
    CString text(value);
    text.Replace(L',', L'.');
    text.Remove(L' ');
    return text;
}

int RunAndWait(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // No error box: the updater runs its packages unattended.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.hwnd = window;
    info.lpVerb = verb;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = folder;
    info.nShow = SW_HIDE;
    // The shell can succeed without giving a process, for example when a running program takes
    // over the document; there is nothing to wait for then. SEE_MASK_NOCLOSEPROCESS is what makes
    // it hand over the handle, which the caller must close.
    if (!ShellExecuteExW(&info) || !info.hProcess) return 1;
    CKernelHandle process(info.hProcess);
    // Check first, then sleep: a process that has already ended costs no wait.
    while (WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT) Sleep(500);
    return 1;
}

CHtmlView* OpenURL(CWnd* parent, LPCWSTR address, LPCWSTR targetFrame) {
    if (!parent) {
        if (address) OpenInExplorer(address, targetFrame);
        return nullptr;
    }
    CRect client;
    parent->GetClientRect(&client);
    auto* view = new CHtmlView;
    // A failed Create has already deleted the view.
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, parent, 1)) return nullptr;
    view->Navigate2(address, 0, targetFrame);
    return view;
}

bool RegisterDialogClass(HINSTANCE instance, LPCWSTR className) {
    WNDCLASSW dialogClass{};
    if (!::GetClassInfoW(nullptr, L"#32770", &dialogClass)) return false;
    // The rest of the system class, including its window procedure and extra window bytes, is
    // kept, because the dialog manager relies on both.
    dialogClass.hInstance = instance;
    dialogClass.lpszClassName = className;
    return ::RegisterClassW(&dialogClass) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// A null command line gives an empty list. An empty one does not: CommandLineToArgvW then returns
// the path of the running program.
std::vector<CString> SplitCommandLine(LPCWSTR commandLine) {
    std::vector<CString> out;
    int count = 0;
    LPWSTR* arguments = commandLine ? ::CommandLineToArgvW(commandLine, &count) : nullptr;
    if (!arguments) return out;
    // The arguments are copied out first, since the array and its strings are one block that a
    // single LocalFree releases.
    for (int i = 0; i < count; ++i) out.emplace_back(arguments[i]);
    ::LocalFree(arguments);
    return out;
}
