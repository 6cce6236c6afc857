#include "programs/qvupdate/UpdateApp.h"
#include "programs/qvupdate/UpdateDlg.h"
#include "common/Log.h"
#include "common/QuarvBase.h"
#include "common/SystemUtil.h"

namespace {

// Held for the program's life: a second updater would download and install over the first one.
// "Global\": the installation is the machine's, whoever runs the updater.
const wchar_t kMutexName[] = L"Global\\LumbrelUpdateRunning";

}

CUpdateApp theApp;

CUpdateApp::CUpdateApp() : CWinApp(L"qvupdate") {}

void CUpdateApp::ParseCommandLine(LPCWSTR commandLine) {
    std::vector<CString> arguments = SplitCommandLine(commandLine);
    // The first argument is the program's own path.
    for (size_t i = 1; i < arguments.size(); ++i) {
        const wchar_t* argument = arguments[i].GetString();
        if (argument[0] != L'-' || !argument[1]) continue;
        const wchar_t* value = argument[2] ? argument + 3 : argument + 2;
        switch (argument[1]) {
        case L'm': m_nTestFlag = wcscmp(value, L"test") == 0 ? UPDATE_TEST_FLAG : 0; break;
        case L't': m_nMode = *value ? _wtoi(value) : UPDATE_MODE_PROGRAM; break;
        default: break;
        }
    }
}

BOOL CUpdateApp::InitInstance() {
    CKernelHandle running(::CreateMutexW(nullptr, FALSE, kMutexName));
    DWORD error = ::GetLastError();
    if (!running || error == ERROR_ALREADY_EXISTS) {
        // Another updater holds it (or another user's, which this one may not even open).
        WriteLog(0x100, L"[M] qvupdate already runs (%lu): this start ends.", running ? 0ul : error);
        if (HWND window = ::FindWindowW(CLASS_LUMBREL_UPDATE, nullptr)) ::SetForegroundWindow(window);
        return FALSE;
    }

    ParseCommandLine(::GetCommandLineW());

    if (!RegisterDialogClass(m_hInstance, CLASS_LUMBREL_UPDATE)) return FALSE;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);

    CUpdateDlg dialog(m_nMode, m_nTestFlag);
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}
