#pragma once
// The shell's folder browser with a title, opened on a start folder; gives the chosen file-system path.
#include "frame/Frame.h"

class CQuarvFolder {
public:
    // An empty start folder opens the browser on the process's current directory.
    CQuarvFolder(int flags, const CString& startFolder, CWnd* owner);
    CQuarvFolder(const CQuarvFolder& other) = default;
    CQuarvFolder& operator=(const CQuarvFolder& other) = default;
    virtual ~CQuarvFolder();

    void SetTitle(const CString& title) { m_title = title; }
    // IDOK when a file-system folder was chosen, else IDCANCEL.
    virtual INT_PTR DoModal();
    const CString& GetFolderName() const { return m_folder; }

    // The folder the next browser opens on: the start folder of the last picker made.
    static CString m_initialFolder;

protected:
    static int CALLBACK BrowseCallbackProc(HWND wnd, UINT message, LPARAM lParam, LPARAM data);

private:
    int m_flags;  // kept for the callers; the browser's flags are fixed
    CWnd* m_owner;
    CString m_title;
    CString m_folder;
};
