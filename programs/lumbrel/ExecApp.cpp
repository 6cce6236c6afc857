#include "programs/lumbrel/ExecApp.h"
#include "programs/lumbrel/ExecDlg.h"
#include "programs/lumbrel/StartDlg.h"
#include "common/CommandCodes.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/QuarvSettings.h"
#include "common/QuarvText.h"
#include <commctrl.h>
#include <shellapi.h>
#include <cwctype>

CExecApp* GetExecApp() { return static_cast<CExecApp*>(AfxGetApp()); }

CExecApp::CExecApp() : CWinApp(L"lumbrel"), m_instance(CLASS_LUMBREL_EXEC) {
    m_szDomain[0] = m_szUserID[0] = m_szPassword[0] = L'\0';
}

CExecApp::~CExecApp() { ClearPassword(); }

void CExecApp::ClearPassword() { ::SecureZeroMemory(m_szPassword, sizeof(m_szPassword)); }

bool CExecApp::RegisterExecClass(HINSTANCE instance) {
    WNDCLASSW dialogClass{};
    if (!::GetClassInfoW(nullptr, L"#32770", &dialogClass)) return false;
    dialogClass.hInstance = instance;
    dialogClass.lpszClassName = CLASS_LUMBREL_EXEC;
    return ::RegisterClassW(&dialogClass) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool CExecApp::TakeUpdateFailedMark() {
    CQuarvSettings settings;
    CString mark;
    if (!settings.GetRegistry(L"", L"program.UpdateFailed", mark)) return false;
    settings.DelRegistry(L"", L"program.UpdateFailed");
    return mark == L"Y";
}

BOOL CExecApp::InitInstance() {
    // Every start names its own folder, also one that ends at once.
    CQuarvSettings::WriteProgramFolder(GetProgramFolder());

    // The mutex before the window: a copy still in its start dialog has no window yet.
    if (!m_instance.Take()) {
        // Another copy runs, perhaps still in its start dialog: it comes forward once its window
        // exists. When it ends before that, this start goes on in its place.
        if (m_instance.HandOver(CLASS_LUMBREL_EXEC, WM_QUARV_COMMAND, MM_SHOW, 0, HAND_OVER_WAIT) || !m_instance.IsHeld())
            return FALSE;
    }
    if (HWND running = ::FindWindowW(CLASS_LUMBREL_EXEC, nullptr)) {
        if (::IsWindow(running)) {
            ::PostMessageW(running, WM_QUARV_COMMAND, MM_SHOW, 0);
            return FALSE;
        }
    }

    CQuarvText::Load(CQuarvSettings::ReadLanguage());
    CQuarvSettings::ConvertOldValues();

    {
        CStartDlg start;
        start.m_bSkipUpdate = TakeUpdateFailedMark();
        start.DoModal();
        if (start.GetUpdate()) return FALSE;
    }

    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    RegisterExecClass(m_hInstance);
    ParseCommandLine(::GetCommandLineW());

    CExecDlg dialog(this);
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    ClearPassword();
    return FALSE;
}

void CExecApp::ParseCommandLine(LPCWSTR commandLine) {
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(commandLine, &count);
    if (!arguments) return;
    const struct {
        wchar_t letter;
        WCHAR* buffer;
    } switches[] = {{L'h', m_szDomain}, {L'u', m_szUserID}, {L'p', m_szPassword}};
    // The first argument is the program's path. A switch is "/x" or "-x" with its value after the
    // letter; one with no value changes nothing.
    for (int i = 1; i < count; ++i) {
        LPCWSTR argument = arguments[i];
        if ((argument[0] == L'/' || argument[0] == L'-') && argument[1] && argument[2])
            for (const auto& option : switches)
                if (std::towlower(argument[1]) == option.letter) {
                    wcsncpy(option.buffer, argument + 2, LOGIN_TEXT_SIZE - 1);
                    option.buffer[LOGIN_TEXT_SIZE - 1] = L'\0';
                }
    }
    // The split copy holds the password too.
    for (int i = 0; i < count; ++i) ::SecureZeroMemory(arguments[i], wcslen(arguments[i]) * sizeof(wchar_t));
    ::LocalFree(arguments);
}
