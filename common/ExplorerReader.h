#pragma once
// Reads the accessibility description of a window, by default the file list of the
// Windows file explorer.
#include <windows.h>

class CExplorerReader {
public:
    CExplorerReader();

    // With 0, takes the last "SysListView32" child of the explorer's "ExploreWClass" window.
    // 1 when a description was read into the text, 0 otherwise (the text is then empty).
    int Read(HWND window);

    LPCWSTR GetText() const { return m_szText; }
    HWND GetWindow() const { return m_hWnd; }

private:
    wchar_t m_szText[1024];
    HWND m_hWnd = nullptr;
};
