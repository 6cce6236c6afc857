/*
 * Loads a control library at run time, creates its windows inside a host window and drives them
 * with messages. LoadAll gives the working order: the library first, then the main control and the
 * views, and SetConfig last because it hands over the pointers made before it. After that ShowView
 * brings one view to the front, hides the other two and places the host, while state queries,
 * commands and closing reach the library's windows as WM_QUARV_COMMAND. These later calls check
 * each stored pointer against the window handle remembered with it, because a window can go away
 * without the host being told.
 */
#include "programs/shared/ControlHost.h"
#include "common/CommandCodes.h"
#include "common/InstallJournal.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/PeerCheck.h"
#include "common/QuarvSettings.h"

namespace {

const wchar_t kLibraryName[] = L"qvcontrol.dll";
// The setup package keeps this file in the temporary folder while it installs.
const wchar_t kSetupMarker[] = L"lumbrel.ca_";

// Whatever an install left half done in the folder is undone before anything is loaded from it;
// not while a setup is at work there.
void UndoInterruptedInstall(const CString& folder) {
    CString marker = GetTempFolder() + kSetupMarker;
    // Only the marker's existence is tested, not its contents.
    if (::GetFileAttributesW(marker) != INVALID_FILE_ATTRIBUTES) {
        WriteLog(LOG_LEVEL, L"[M] An install is running (%s): the installation is left as it is.", marker.GetString());
        return;
    }
    std::wstring text;
    int result = UndoLeftJournal(folder.GetString(), &text);
    // Zero means there is nothing to report; a negative result is logged as an error, a positive
    // one as a message.
    if (result != 0)
        WriteLog(LOG_LEVEL, L"%s Left install in %s: %s (%d).", result < 0 ? L"[E]" : L"[M]", folder.GetString(),
                 text.c_str(), result);
}

}

CControlHost::CControlHost(CWnd* host, int appType)
    : m_nState(0), m_nLayout(0), m_nAppType(appType), m_hModule(nullptr), m_pMain(nullptr), m_pInsertView(nullptr),
      m_pLoginView(nullptr), m_pDiskView(nullptr), m_pHost(host), m_strLibraryName(kLibraryName), m_dwLoadError(0) {}

CControlHost::~CControlHost() {
    if (m_hModule) ::FreeLibrary(m_hModule);
}

// A path separator or a drive colon would lead out of the library folder, so such names are
// refused. So is any change once the library is loaded, since the name would no longer match the
// module in use.
bool CControlHost::SetLibraryName(LPCWSTR name) {
    if (!name || !*name || wcspbrk(name, L"\\/:") || m_hModule) return false;
    m_strLibraryName = name;
    return true;
}

CString CControlHost::GetLibraryFolder() const { return GetModuleFolder(); }

// Calling it again after a success changes nothing. The library's name or path is stored before
// anything can fail, so GetLibraryPath has something to show in an error message.
BOOL CControlHost::Load() {
    if (m_hModule) return TRUE;
    CString folder = GetLibraryFolder();
    if (folder.IsEmpty()) {
        m_dwLoadError = ERROR_PATH_NOT_FOUND;
        m_strLibrary = m_strLibraryName;
        WriteLog(LOG_LEVEL, L"[E] The program's folder is not known: %s is not loaded.", m_strLibraryName.GetString());
        return FALSE;
    }
    m_strLibrary = folder + L"\\" + m_strLibraryName;
    UndoInterruptedInstall(folder);
    // By its full path, and what it needs from its own folder first.
    m_hModule = ::LoadLibraryExW(m_strLibrary, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m_hModule) {
        // Read at once, because the calls that build the message can change the thread's last
        // error.
        m_dwLoadError = ::GetLastError();
        CString message = CQuarvRegistry::GetErrorText(m_dwLoadError);
        message.TrimRight();
        WriteLog(LOG_LEVEL, L"[E] %s cannot be loaded, Error : %lu, Message : %s", m_strLibrary.GetString(), m_dwLoadError,
                 message.GetString());
        return FALSE;
    }
    return TRUE;
}

// Needs a loaded library. The export name is widened through unsigned char, so that a character
// above 127 does not turn into a negative value on the way.
FARPROC CControlHost::FindProc(LPCSTR name) {
    FARPROC function = ::GetProcAddress(m_hModule, name);
    if (!function) {
        DWORD error = ::GetLastError();
        CString exportName;
        for (const char* c = name; *c; ++c) exportName += static_cast<wchar_t>(static_cast<unsigned char>(*c));
        // Only the first missing export keeps its name and error number for the caller; later ones
        // are just logged.
        if (m_strMissing.IsEmpty()) {
            m_strMissing = exportName;
            m_dwLoadError = error;
        }
        WriteLog(LOG_LEVEL, L"[E] %s has no export %s, Error : %lu.", m_strLibrary.GetString(), exportName.GetString(), error);
    }
    return function;
}

int CControlHost::LoadAll() { return LoadAll(nullptr, nullptr, nullptr); }

int CControlHost::LoadAll(LPCWSTR domain, LPCWSTR userId, LPCWSTR password) {
    if (!Load()) return 0;
    // Each step runs whatever the one before gave: a missing export leaves only its window null.
    CreateMain(domain, userId, password);
    CreateDiskView();
    CreateLoginView();
    CreateInsertView();
    SetConfig();
    return 1;
}

// A result of 1 does not prove that the control exists: it is also given without a library and
// when GetLumbrel2 returned null. Only a missing export gives 0.
int CControlHost::CreateMain(LPCWSTR domain, LPCWSTR userId, LPCWSTR password) {
    if (!m_hModule) return 1;
    auto getLumbrel = FindExport<QV_GETLUMBREL2>("GetLumbrel2");
    if (!getLumbrel) return 0;
    m_pMain = getLumbrel(m_pHost, m_nAppType, domain, userId, password);
    m_hMainWnd = m_pMain ? m_pMain->GetSafeHwnd() : nullptr;
    return 1;
}

// The library only names the class, through the out parameter; the object and its window are made
// here. Null stands for a failure at whichever step.
CWnd* CControlHost::CreateView(LPCSTR exportName) {
    if (!m_hModule || !m_pHost) return nullptr;
    auto initView = FindExport<QV_INITVIEW>(exportName);
    if (!initView) return nullptr;
    CRuntimeClass* viewClass = nullptr;
    initView(&viewClass);
    // This test is what makes the cast from CObject to CWnd below valid.
    if (!viewClass || !viewClass->IsDerivedFrom(RUNTIME_CLASS(CWnd))) return nullptr;
    CObject* object = viewClass->CreateObject();
    if (!object) return nullptr;
    CWnd* view = static_cast<CWnd*>(object);
    CRect rect;
    m_pHost->GetClientRect(&rect);
    // The view starts 2 pixels in and reaches beyond the client area on the right and at the
    // bottom: a client area of 800 by 600 gives 2, 2, 811, 615, a view of 809 by 613.
    rect.left = 2;
    rect.top = 2;
    rect.right += 11;
    rect.bottom += 15;
    CCreateContext context;
    context.m_pNewViewClass = viewClass;
    if (!view->Create(nullptr, nullptr, WS_CHILD, rect, m_pHost, 1, &context)) {
        // A view frees itself when its creation fails; any other window is freed here.
        if (!view->IsKindOf(RUNTIME_CLASS(CView))) delete view;
        return nullptr;
    }
    return view;
}

// Pointer and handle are set together, since Alive needs both; after a failure both are null.
int CControlHost::CreateShownView(LPCSTR exportName, CWnd*& view, HWND& handle) {
    view = CreateView(exportName);
    handle = view ? view->GetSafeHwnd() : nullptr;
    if (!view) return 0;
    view->ShowWindow(SW_SHOW);
    return 1;
}

int CControlHost::CreateDiskView() { return CreateShownView("InitDisk", m_pDiskView, m_hDiskWnd); }
int CControlHost::CreateLoginView() { return CreateShownView("InitLogin", m_pLoginView, m_hLoginWnd); }
int CControlHost::CreateInsertView() { return CreateShownView("InitInsert", m_pInsertView, m_hInsertWnd); }

// Passes the pointers as they are at this moment, so it has to follow the creation of the windows.
// A window that could not be created is passed as null.
int CControlHost::SetConfig() {
    if (!m_hModule) return 1;
    auto setConfig = FindExport<QV_SETCONFIG>("SetConfig");
    if (!setConfig) return 0;
    setConfig(1, m_pMain);
    setConfig(2, m_pDiskView);
    setConfig(3, m_pInsertView);
    setConfig(4, m_pLoginView);
    setConfig(5, nullptr);
    setConfig(6, m_pHost);
    return 1;
}

CRect CControlHost::GetWorkArea() const {
    CRect area;
    // When the work area cannot be read, the whole desktop is used, task bar included.
    if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) ::GetWindowRect(::GetDesktopWindow(), &area);
    return area;
}

// The object may already be freed, so wnd is compared but not dereferenced. IsWindow alone would
// not do, because the system can give an old handle value to a new window; the permanent map shows
// whether the handle still belongs to this very object.
CWnd* CControlHost::Alive(CWnd* wnd, HWND handle) {
    return wnd && handle && ::IsWindow(handle) && CWnd::FromHandlePermanent(handle) == wnd ? wnd : nullptr;
}

void CControlHost::ShowOnTop(CWnd* view) {
    // Without SWP_NOMOVE the view also moves to 0, 0 in the host, so the offset of 2 from
    // CreateView ends here.
    if (view) view->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

void CControlHost::Hide(CWnd* view) {
    if (view) view->ShowWindow(SW_HIDE);
}

int CControlHost::ShowView(int layout) {
    CRect area = GetWorkArea();
    // Remembered before any check, because ResizeView goes by it even when the host could not be
    // placed.
    m_nLayout = layout;
    // Without a host window nothing can be laid out, yet the answer is the one the switch would
    // give.
    if (!m_pHost || !m_pHost->IsWindow()) return layout >= HOST_LAYOUT_EXPLORER && layout <= HOST_LAYOUT_LOGIN ? 1 : 0;
    const DWORD resizable = WS_THICKFRAME | WS_MAXIMIZEBOX;
    CQuarvSettings settings;
    CRect target;
    switch (layout) {
    case HOST_LAYOUT_EXPLORER: {
        Hide(InsertView());
        Hide(LoginView());
        ShowOnTop(DiskView());
        // In types 4 and 16 neither the centring nor the saved position applies.
        if (IsEmbedded()) {
            m_pHost->GetClientRect(&target);
            break;
        }
        m_pHost->ModifyStyle(0, resizable, SWP_FRAMECHANGED);
        // Centred as for a height of 750.
        int left = (area.right - 850) / 2, top = (area.bottom - 750) / 2;
        // A work area of 1920 by 1040 gives left 535 and top 145, so the window covers 535, 145 to
        // 1385, 845. Being 700 high, it sits 25 pixels above the true centre.
        target.SetRect(left, top, left + 850, top + 700);
        CRect saved = settings.GetMainWindowPos();
        // A right or bottom edge of 0 stands for no saved position; otherwise the saved rectangle
        // replaces both place and size.
        if (saved.right != 0 && saved.bottom != 0) target = saved;
        break;
    }
    case HOST_LAYOUT_INSERT: {
        Hide(DiskView());
        Hide(LoginView());
        m_pHost->ModifyStyle(resizable, 0, SWP_FRAMECHANGED);
        ShowOnTop(InsertView());
        int left = (area.right - 439) / 2, top = (area.bottom - 372) / 2;
        target.SetRect(left, top, left + 439, top + 372);
        break;
    }
    case HOST_LAYOUT_LOGIN: {
        Hide(DiskView());
        Hide(InsertView());
        // The frame as it is now: from the window's corner to the client area's.
        CRect window;
        m_pHost->GetWindowRect(&window);
        CPoint client(0, 0);
        m_pHost->ClientToScreen(&client);
        // Measured before the style change below, which alters the frame. With a frame of 8 at the
        // left and 31 at the top the window becomes 338 by 431.
        int frameX = client.x - window.left, frameY = client.y - window.top;
        m_pHost->ModifyStyle(resizable, 0, SWP_FRAMECHANGED);
        ShowOnTop(LoginView());
        int left = (area.right - 330) / 2, top = (area.bottom - 400) / 2;
        target.SetRect(left, top, left + 330 + frameX, top + 400 + frameY);
        CRect saved = settings.GetLoginWindowPos();
        // Only the saved corner is used here; the size stays the computed one.
        if (saved.right != 0 && saved.bottom != 0) target.MoveToXY(saved.left, saved.top);
        break;
    }
    default:
        // The host is not moved and the views stay as they are.
        return 0;
    }
    m_pHost->MoveWindow(&target, TRUE);
    return 1;
}

// Takes edges, while MoveWindow wants a size: 0, 30, 800, 600 becomes 800 wide and 570 high. In
// the other layouts it does nothing.
void CControlHost::ResizeView(int left, int top, int right, int bottom) {
    CWnd* view = DiskView();
    if (m_nLayout != HOST_LAYOUT_EXPLORER || !view) return;
    view->MoveWindow(left, top, right - left, bottom - top, TRUE);
}

int CControlHost::GetState() {
    // Sent, not posted, so the caller waits for the answer. It is kept for the time when the main
    // control is gone.
    if (CWnd* main = Main()) m_nState = static_cast<int>(main->SendMessage(WM_QUARV_COMMAND, MM_STATUS, 0));
    return m_nState;
}

int CControlHost::Close() {
    CWnd* main = Main();
    if (!main) return 1;
    WriteLog(LOG_LEVEL, L"[m] Lumbrel Control close [%d].", m_nAppType);
    if (m_nAppType == 1) ShowView(HOST_LAYOUT_LOGIN);
    // Sent: the main control has stopped its transfer, logged out and closed its connection
    // when the call returns.
    main->SendMessage(WM_QUARV_COMMAND, MM_END, 0);
    // Comes last: destroying the host takes its child windows with it, and the main control has to
    // be there to handle MM_END.
    if ((m_nAppType == 1 || m_nAppType == 5) && m_pHost && m_pHost->IsWindow()) m_pHost->DestroyWindow();
    return 0;
}

// Returns before the command is handled, and gives 0 even when the target is unknown or its window
// is gone.
int CControlHost::PostCommand(int target, UINT code, LPARAM argument) {
    CWnd* window = target == HOST_TARGET_MAIN    ? Main()
                   : target == HOST_TARGET_DISK  ? DiskView()
                   : target == HOST_TARGET_LOGIN ? LoginView()
                                                 : nullptr;
    if (window) window->PostMessage(WM_QUARV_COMMAND, code, argument);
    return 0;
}

// One matching bit is enough: state 0x02 or 0x20 opens the explorer layout, state 0x01 the login
// layout.
void CControlHost::OnOpen() { ShowView((GetState() & HOST_STATE_ACTIVE) ? HOST_LAYOUT_EXPLORER : HOST_LAYOUT_LOGIN); }

void CControlHost::ShowAbout() { PostCommand(HOST_TARGET_MAIN, MM_ABOUT, 0); }

void CControlHost::OnLogin() {
    // An active connection is only asked to log out; the layout is not changed here.
    if (GetState() & HOST_STATE_ACTIVE) PostCommand(HOST_TARGET_MAIN, MM_LOGOUT, MM_LOGGEDOUT);
    else ShowView(HOST_LAYOUT_LOGIN);
}

void CControlHost::ShowTransfer() { PostCommand(HOST_TARGET_MAIN, MM_SHOW, 7); }
