#include "programs/qvsmall/LumbrelDlg.h"
#include "programs/qvsmall/SmallApp.h"
#include "programs/qvsmall/resource.h"
#include "common/Log.h"
#include "common/QuarvSocket.h"
#include <memory>

namespace {
const int kDefaultTraffic = 200;
}

BEGIN_MESSAGE_MAP(CLumbrelDlg, CDialog)
    ON_WM_DESTROY()
    ON_MESSAGE(WM_QUARV_PIPE, OnPipeReceive)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
END_MESSAGE_MAP()

CLumbrelDlg::CLumbrelDlg(int starterType, int mode)
    : CDialog(IDD_LUMBREL_SMALL), m_nStarterType(starterType), m_nMode(mode) {}

BOOL CLumbrelDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    WriteLog(LOG_LEVEL, L"[M] Start small transfer window%s%d.%d.",
             L".........................................................", m_nStarterType, m_nMode);
    m_pipe.Start(this, CLASS_LUMBREL_SMALL, PEER_SMALL, SMALL_MODE_SMALL);
    // An embedded starter (range 4 or 16) makes the sockets use the embedded server's address.
    CQuarvBase* starter = GetStarter();
    CQuarvSocket::SetLumbrelParent(starter ? starter->GetRange() : 0);
    if (CWnd* start = GetDlgItem(IDOK)) start->EnableWindow(FALSE);
    return TRUE;
}

void CLumbrelDlg::OnDestroy() {
    // Tells every peer window that this program closes, while the window still exists.
    m_pipe.Stop();
    CDialog::OnDestroy();
}

// The queue runs with the transfer window; until then Start only stays out of the dialog's way.
void CLumbrelDlg::OnOK() {}

void CLumbrelDlg::OnCancel() { EndDialog(IDCANCEL); }

CQuarvBase* CLumbrelDlg::GetStarter() {
    CQuarvBase* starter = m_pipe.GetOuter(m_nStarterType);
    return starter == &m_pipe ? nullptr : starter;
}

LRESULT CLumbrelDlg::OnPipeReceive(WPARAM code, LPARAM argument) {
    auto* record = reinterpret_cast<CQuarvParse*>(argument);
    if (code != MM_RECEIVE || !record) return 0;
    if (record->IsCommand("file")) {
        if (record->Check("status", L"end")) {
            // The end of a batch of rows; with an upload list the user came from the list.
            std::unique_ptr<CQuarvParse> info(record->GetInfo());
            if (!GetSmallApp()->m_nUploadList && info) TakeUser(info.get());
            if (CWnd* start = GetDlgItem(IDOK)) start->EnableWindow(TRUE);
        } else {
            ::SendDlgItemMessageW(m_hWnd, IDC_SMALL_ROWS, LB_ADDSTRING, 0,
                                  reinterpret_cast<LPARAM>(record->GetString("name").GetString()));
        }
    } else if (record->IsCommand("pipe") && record->IsSubCommand("make") && record->Check("status", L"next")) {
        if (record->Check("option", L"user")) {
            std::unique_ptr<CQuarvParse> info(record->GetInfo());
            if (info) {
                TakeUser(info.get());
                WriteLog(LOG_LEVEL, L"[M] User Information %s@%s.", m_login.GetString("id").GetString(),
                         m_login.GetString("domain").GetString());
                CString user = m_login.GetString("id") + L"@" + m_login.GetString("domain");
                SetDlgItemText(IDC_SMALL_USER, user);
            }
        }
    } else if (record->IsCommand("message") && record->IsSubCommand("list") && record->Check("status", L"next")) {
        RelayStatusText(record->GetString("message"));
    }
    return 0;
}

// The user's login request from the starter, with the traffic limits it carries.
void CLumbrelDlg::TakeUser(CQuarvParse* record) {
    m_login.Copy(record);
    m_login.SetInt("flag", 2);
    m_login.Build();
    int download = m_login.GetInt("trafficdownload");
    int upload = m_login.GetInt("trafficupload");
    CQuarvSocket::SetTraffic(download ? download : kDefaultTraffic, FALSE);
    CQuarvSocket::SetTraffic(upload ? upload : kDefaultTraffic, TRUE);
    if (CWnd* start = GetDlgItem(IDOK)) start->EnableWindow(TRUE);
}

LRESULT CLumbrelDlg::OnQuarvCommand(WPARAM code, LPARAM argument) {
    CQuarvBase* starter = GetStarter();
    switch (code) {
    case MM_SHOW:
        if (m_nMode != SMALL_MODE_SMALL) break;
        if (IsIconic()) {
            ShowWindow(SW_RESTORE);
            ShowWindow(SW_SHOW);
        } else {
            FlashWindow(TRUE);
        }
        break;
    case MM_END:
        if (argument == MM_END && starter) starter->SendPeer(WM_QUARV_COMMAND, MM_END, MM_END);
        break;
    case MM_REFRESH:
        if (starter) starter->SendPeer(WM_QUARV_COMMAND, MM_REFRESH, argument);
        break;
    case MM_STATUSTEXT:
        if (argument) RelayStatusText(CString(reinterpret_cast<const wchar_t*>(argument)));
        break;
    default:
        break;
    }
    return 0;
}

void CLumbrelDlg::RelayStatusText(const CString& text) {
    CQuarvBase* starter = GetStarter();
    if (!starter || !starter->PipeOpen()) return;
    CQuarvParse record;
    record.SetCommand("message");
    record.SetSubCommand("list");
    record.SetString("status", L"next");
    record.SetString("message", text);
    if (starter->PipeWrite(&record)) {
        record.SetCommand("message");
        record.SetSubCommand("list");
        record.SetString("status", L"end");
        starter->PipeWrite(&record);
    }
    starter->PipeClose();
}
