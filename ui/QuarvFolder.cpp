/*
 * Runs the shell's folder dialog and turns the chosen item into a path. The constructor stores the
 * start folder in a static string that all pickers share; DoModal opens the dialog, whose callback
 * reads that string to make the first selection and then shows each selected path as status text.
 */
#include "ui/QuarvFolder.h"
#include "frame/UniqueHandle.h"
#include <shlobj.h>

CString CQuarvFolder::m_initialFolder;

CQuarvFolder::CQuarvFolder(int flags, const CString& startFolder, CWnd* owner) : m_flags(flags), m_owner(owner) {
    if (!startFolder.IsEmpty()) {
        m_initialFolder = startFolder;
    } else {
        wchar_t current[MAX_PATH] = L"";
        ::GetCurrentDirectoryW(MAX_PATH, current);
        m_initialFolder = current;
    }
}

CQuarvFolder::~CQuarvFolder() {}

int CALLBACK CQuarvFolder::BrowseCallbackProc(HWND wnd, UINT message, LPARAM lParam, LPARAM) {
    try {
        if (message == BFFM_INITIALIZED && !m_initialFolder.IsEmpty()) {
            // The posted message is read after this call returns, so the pointer must outlive it;
            // the static string does, as long as nobody changes it meanwhile.
            LPARAM path = reinterpret_cast<LPARAM>(m_initialFolder.GetString());
            ::SendMessageW(wnd, BFFM_SETSELECTIONW, TRUE, path);
            // Once more after what the browser's start has queued: Wine's browser, on a busy
            // machine, drops the first selection and stays on the desktop.
            ::PostMessageW(wnd, BFFM_SETSELECTIONW, TRUE, path);
        } else if (message == BFFM_SELCHANGED) {
            wchar_t path[MAX_PATH] = L"";
            if (lParam && ::SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path))
                ::SendMessageW(wnd, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path));
        }
    } catch (...) {
    }
    return 0;
}

INT_PTR CQuarvFolder::DoModal() {
    // Cleared first, so a cancelled second run does not report the folder of the run before.
    m_folder.Empty();
    // S_FALSE means COM was already started on this thread; it still needs its own CoUninitialize.
    HRESULT init = ::CoInitialize(nullptr);
    if (init != S_OK && init != S_FALSE) return IDCANCEL;
    {
        CComPtr<IMalloc> malloc;
        if (SUCCEEDED(::CoGetMalloc(1, malloc.Put())) && malloc) {
            BROWSEINFOW info{};
            info.hwndOwner = m_owner->GetSafeHwnd();
            info.pidlRoot = nullptr;
            info.lpszTitle = m_title.GetString();
            info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS | BIF_EDITBOX;
            info.lpfn = &BrowseCallbackProc;
            if (PIDLIST_ABSOLUTE pidl = ::SHBrowseForFolderW(&info)) {
                wchar_t path[MAX_PATH] = L"";
                if (::SHGetPathFromIDListW(pidl, path)) m_folder = path;
                malloc->Free(pidl);
            }
        }
    }
    ::CoUninitialize();
    return m_folder.IsEmpty() ? IDCANCEL : IDOK;
}
