/*
 * Lets one copy per user and session run, then shows its modal window. InitInstance settles the
 * mutex and the window lookup before it loads texts, skin and window class; the switches are
 * parsed last, just before the dialog takes their values from the members. It returns FALSE on
 * every path, since the modal window leaves nothing to run after it. The mutex stays held until
 * the application object is destroyed.
 */
#include "programs/qvsmall/SmallApp.h"
#include "programs/qvsmall/LumbrelDlg.h"
#include "common/QuarvBase.h"
#include "common/QuarvSettings.h"
#include "common/QuarvText.h"
#include "common/PathUtil.h"
#include "frame/UniqueHandle.h"
#include "ui/Skin.h"
#include <commctrl.h>
#include <sddl.h>
#include "common/SystemUtil.h"
#include <shellapi.h>
#include <cwctype>

namespace {
// How long a second start waits for the first one's window while the first still starts.
const DWORD kHandOverWait = 10000;

CString UserSid() {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return CString();
    CKernelHandle token(raw);
    // The SID lies in this buffer behind TOKEN_USER, which points to it; a SID takes at most 68
    // bytes, so 256 are enough.
    BYTE buffer[256];
    DWORD size = 0;
    if (!::GetTokenInformation(token.Get(), TokenUser, buffer, sizeof(buffer), &size)) return CString();
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) return CString();
    CString sid(text);
    ::LocalFree(text);
    return sid;
}
}

CSmallApp* GetSmallApp() { return static_cast<CSmallApp*>(AfxGetApp()); }

CString SmallMutexName() { return CString(L"Local\\") + CLASS_LUMBREL_SMALL + L"." + UserSid(); }

CSmallApp::CSmallApp() : CWinApp(L"qvsmall") {}

CSmallApp::~CSmallApp() {
    if (m_hMutex) {
        ::ReleaseMutex(m_hMutex);
        ::CloseHandle(m_hMutex);
    }
}

BOOL CSmallApp::InitInstance() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    CQuarvSettings::WriteProgramFolder(GetProgramFolder());

    // One qvsmall at a time: the mutex first, so that two starts at once cannot both miss the
    // other's window; the running one comes forward instead.
    m_hMutex = ::CreateMutexW(nullptr, FALSE, SmallMutexName());
    if (m_hMutex) {
        DWORD waited = ::WaitForSingleObject(m_hMutex, 0);
        const DWORD start = ::GetTickCount();
        while (waited == WAIT_TIMEOUT) {
            // Another copy holds it: its window comes, or it ends and this start takes its place.
            HWND running = ::FindWindowW(CLASS_LUMBREL_SMALL, nullptr);
            if (running) {
                ::PostMessageW(running, WM_QUARV_COMMAND, MM_SHOW, 0);
                return FALSE;
            }
            // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to
            // 0x00000100 gives 0x200, 512 ms.
            if (::GetTickCount() - start > kHandOverWait) return FALSE;
            // Waiting on the mutex instead of sleeping takes it over as soon as the holder ends;
            // the 100 ms limit brings the next window lookup.
            waited = ::WaitForSingleObject(m_hMutex, 100);
        }
        // An abandoned mutex is owned too: its holder ended without releasing it. After any other
        // result this start owns nothing, so the handle goes and the window lookup below is the
        // only guard left.
        if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
            ::CloseHandle(m_hMutex);
            m_hMutex = nullptr;
        }
    }
    if (HWND running = ::FindWindowW(CLASS_LUMBREL_SMALL, nullptr)) {
        ::PostMessageW(running, WM_QUARV_COMMAND, MM_SHOW, 0);
        return FALSE;
    }

    CQuarvText::Load(CQuarvSettings::ReadLanguage());
    CQuarvSettings::ConvertOldValues();
    g_skin.Init(SMALL_MODE_SMALL, CSkin::GetSkinFolder());

    // The main window's class: the dialog class under the name the other programs look for.
    if (!RegisterDialogClass(m_hInstance, CLASS_LUMBREL_SMALL)) return FALSE;

    ParseCommandLine(::GetCommandLineW());
    m_nMode = SMALL_MODE_SMALL;

    {
        CLumbrelDlg dialog(m_nStarterType, m_nMode, m_nUploadList != 0, m_strUploadList);
        m_pMainWnd = &dialog;
        dialog.DoModal();
        // The dialog lives in this block, so the pointer must not outlast it.
        m_pMainWnd = nullptr;
    }
    return FALSE;
}

void CSmallApp::ParseCommandLine(LPCWSTR commandLine) {
    for (const CString& text : SplitCommandLine(commandLine)) {
        const wchar_t* argument = text.GetString();
        // The tests run left to right and stop at the terminator, so "/" alone is never read past
        // its end. "/P=5" passes with the value at index 3; the program's own path normally fails
        // here.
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
        case L'F':
            m_nUploadList = _wtoi(value);
            // The path is set even for "/F=0"; the number alone decides whether the list is read.
            m_strUploadList = GetAppDataPath(L"upload.txt");
            break;
        default: break;
        }
    }
}
