#include "programs/qvsmall/SmallApp.h"
#include "programs/qvsmall/LumbrelDlg.h"
#include "common/QuarvBase.h"
#include "common/QuarvSettings.h"
#include "common/QuarvText.h"
#include "common/PathUtil.h"
#include "common/SystemUtil.h"
#include <shellapi.h>
#include <cwctype>

CSmallApp theApp;

CSmallApp* GetSmallApp() { return &theApp; }

CSmallApp::CSmallApp() : CWinApp(L"qvsmall") {}

BOOL CSmallApp::InitInstance() {
    CQuarvSettings::WriteProgramFolder(GetProgramFolder());

    // One qvsmall at a time: the running one comes forward instead.
    if (HWND running = ::FindWindowW(CLASS_LUMBREL_SMALL, nullptr)) {
        ::PostMessageW(running, WM_QUARV_COMMAND, MM_SHOW, 0);
        return FALSE;
    }

    CQuarvText::Load(CQuarvSettings::ReadLanguage());
    CQuarvSettings::ConvertOldValues();

    // The main window's class: the dialog class under the name the other programs look for.
    if (!RegisterDialogClass(m_hInstance, CLASS_LUMBREL_SMALL)) return FALSE;

    ParseCommandLine(::GetCommandLineW());
    m_nMode = SMALL_MODE_SMALL;

    CLumbrelDlg dialog(m_nStarterType, m_nMode);
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

void CSmallApp::ParseCommandLine(LPCWSTR commandLine) {
    for (const CString& text : SplitCommandLine(commandLine)) {
        const wchar_t* argument = text.GetString();
        if ((argument[0] != L'/' && argument[0] != L'-') || !argument[1] || argument[2] != L'=') continue;
        const wchar_t* value = argument + 3;
        switch (std::towupper(argument[1])) {
        case L'N': m_nNumber = _wtoi(value); break;
        case L'T':
            m_nMode = _wcsicmp(value, L"mail") == 0 ? SMALL_MODE_MAIL : _wcsicmp(value, L"small") == 0 ? SMALL_MODE_SMALL : 0;
            break;
        case L'H': m_nHandle = _wtoi(value); break;
        case L'S': m_nSession = _wtoi(value); break;
        case L'P': m_nStarterType = _wtoi(value); break;
        case L'F': m_nUploadList = _wtoi(value); break;
        default: break;
        }
    }
}
