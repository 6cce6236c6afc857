// The transfer window's progress: the timer thread that measures the running row, the row texts,
// labels, bar and title it asks for, and the end of the queue.
#include "control/transfer/TransferDlg.h"
#include "control/main/WindowRegistry.h"
#include "control/transfer/TransferItem.h"
#include "common/Log.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocket.h"
#include "common/QuarvText.h"
#include "common/TextUtil.h"
#include <mmsystem.h>
#include <process.h>
#include <algorithm>
#include <climits>

namespace {

const UINT kLogLevel = 0x4200;
const DWORD kTick = 10;            // the timer looks at its queue and the clock this often (ms)
const DWORD kTimerEndWait = 5000;  // the most the window waits for the timer to end

CString TextWith(int number, const CString& argument) {
    CString text = GetLangText(number);
    int at = text.Find(L"%s");
    if (at < 0) return text + L" " + argument;
    return text.Left(at) + argument + text.Mid(at + 2);
}

LONGLONG PercentOf(const CQuarvFile* item) {
    if ((item->m_nFlags & ITEM_COMPLETE) && !(item->m_nFlags & (ITEM_CANCEL | ITEM_ERROR))) return 100;
    if (item->m_nSize <= 0) return 0;
    return static_cast<LONGLONG>(static_cast<double>(item->GetDone()) / static_cast<double>(item->m_nSize) * 100.0);
}

}

// ---- The timer -------------------------------------------------------------------------------

bool CTransferDlg::IsTimerRunning() const {
    return m_hTimer && WaitForSingleObject(m_hTimer.Get(), 0) == WAIT_TIMEOUT;
}

int CTransferDlg::TimerControl(int code) {
    if (code == MM_START) {
        // One timer at a time.
        StopTimer();
        m_nRemain = 0;
        m_nLastDone = m_pCurrent ? m_pCurrent->GetDone() : 0;
        m_nPercent = 0;
        m_nRate = 0;
        m_pRateItem = m_pCurrent;
        if (!m_hTimerReady) m_hTimerReady.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (m_hTimerReady) ResetEvent(m_hTimerReady.Get());
        unsigned id = 0;
        HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &_ThreadTimer, this, 0, &id));
        if (!thread) {
            WriteLog(kLogLevel, L"[E] The progress timer cannot be started, %d.", static_cast<int>(GetLastError()));
            return 0;
        }
        m_hTimer.Reset(thread);
        m_nTimerId = id;
        // Its queue exists before anyone posts to it.
        HANDLE waits[2] = {m_hTimerReady.Get(), thread};
        WaitForMultipleObjects(m_hTimerReady ? 2 : 1, m_hTimerReady ? waits : waits + 1, FALSE, kTimerEndWait);
    } else if (code == MM_END) {
        if (m_nTimerId) PostThreadMessageW(m_nTimerId, WM_QUARV_COMMAND, MM_END, 0);
        m_nTimerId = 0;
    }
    return 0;
}

// The timer is told to end and waited for: the window never sleeps, and an item is let go only
// once the timer cannot read it any more.
void CTransferDlg::StopTimer() {
    TimerControl(MM_END);
    if (!m_hTimer) return;
    if (WaitForSingleObject(m_hTimer.Get(), kTimerEndWait) == WAIT_TIMEOUT) {
        WriteLog(kLogLevel, L"[E] The progress timer does not end.");
        return;
    }
    m_hTimer.Reset();
}

void CTransferDlg::SetCurrentItem(CTransferItem* item) {
    if (item != m_pCurrent || !item) {
        if (IsTimerRunning() && m_pRateItem != item) StopTimer();
    }
    InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&m_pCurrent), item);
}

unsigned __stdcall CTransferDlg::_ThreadTimer(void* window) {
    auto* self = static_cast<CTransferDlg*>(window);
    try {
        self->RunTimer(self->m_hTimerReady.Get());
    } catch (...) {
    }
    return 0;
}

void CTransferDlg::RunTimer(HANDLE ready) {
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the queue for MM_END
    if (ready) SetEvent(ready);
    const HWND window = m_hWnd;
    auto post = [&](bool whole) {
        LPARAM row = static_cast<LPARAM>(m_nCurrent) & TRANSFER_PROGRESS_ROW;
        if (::IsWindow(window)) ::PostMessageW(window, WM_QUARV_COMMAND, MM_PROGRESS, row | (whole ? TRANSFER_PROGRESS_WHOLE : 0));
    };
    if (!m_pCurrent) return;
    const DWORD start = timeGetTime();
    m_dwStartTime = start;
    DWORD tRate = start, tDraw = start, tPost = start;
    post(true);
    for (;;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kTick, QS_POSTMESSAGE);
        bool end = false;
        while (PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE))
            if (msg.message == WM_QUARV_COMMAND && msg.wParam == MM_END) end = true;
        if (end) break;
        CTransferItem* item = m_pCurrent;
        if (!item) {
            m_nPercent = 100;
            post(true);
            return;
        }
        const DWORD now = timeGetTime();
        if (now - tRate > 1000) {
            const LONGLONG done = item->GetDone();
            const LONGLONG rate = done - m_nLastDone;
            m_nRate = rate;
            m_nRemain = rate > 0 ? static_cast<int>(std::min<LONGLONG>((item->m_nSize - done) / rate, INT_MAX)) : 0;
            m_nLastDone = done;
            m_pTotal->m_nSeconds += 1;
            tRate = now;
        }
        if (now - tDraw > 100 && ::IsWindow(window)) {
            item->m_nSeconds = static_cast<int>((now - start) / 1000);
            m_nPercent = item->m_nSize > 0 ? static_cast<LONGLONG>(static_cast<double>(item->GetDone()) /
                                                                    static_cast<double>(item->m_nSize) * 100.0)
                                           : 0;
            if (now - tPost > 1000) {
                post(true);
                tPost = now;
            } else {
                post(false);
            }
            tDraw = now;
        }
    }
    if (CTransferItem* item = m_pCurrent) {
        const LONGLONG size = item->m_nSize, done = item->GetDone();
        m_nPercent = size > 0 ? done * 100 / size : 0;
        WriteLog(kLogLevel, L"CTransferDlg::_ThreadTimer msg.wParam == MM_END %I64d, %I64d, %I64d",
                 static_cast<LONGLONG>(m_nPercent), done, size);
    }
    post(true);
}

// ---- Drawing ---------------------------------------------------------------------------------

CString CTransferDlg::RowStatusText(CTransferItem* item, LONGLONG rate, CString* rateText) const {
    const DWORD flags = item->m_nFlags;
    const CString percent = GetSizeText(PercentOf(item), SIZE_PERCENT);
    const CString speed = GetSizeText(rate, SIZE_KILO) + L"/s";
    if (flags & ITEM_MAKE) {
        rateText->Empty();
        return GetLangText((flags & ITEM_COMPLETE) ? 9862 : 9861);
    }
    if (flags & (ITEM_ERROR | ITEM_CANCEL)) {
        *rateText = speed;
        // A refusal shows its reason, as the server numbered it.
        CString word = (flags & ITEM_ERROR) ? (item->errorNum ? GetLangText(item->errorNum) : GetLangText(9869))
                                            : GetLangText(9868);
        CString status;
        status.Format(L"%s/s %s", percent.GetString(), word.GetString());
        return status;
    }
    if (flags & ITEM_COPY) *rateText = GetLangText(9866);
    else if (flags & ITEM_MOVE) *rateText = GetLangText(9865);
    else *rateText = speed;
    return percent;
}

int CTransferDlg::ShowProgress(int whole, int row) {
    if (!IsRow(row)) return 0;
    CTransferItem* item = RowItem(row);
    if (whole && item) {
        const bool measured = item == m_pRateItem;
        const LONGLONG rate = measured ? static_cast<LONGLONG>(m_nRate) : 0;
        const int remain = measured && !(item->m_nFlags & ITEM_MAKE) ? static_cast<int>(m_nRemain) : 0;
        CString status = RowStatusText(item, rate, &m_strRate);
        m_list.SetRedraw(FALSE);
        m_list.SetItemText(row, 3, status);
        m_list.SetItemText(row, 5, m_strRate);
        m_list.SetItemText(row, 6, GetSizeText(item->m_nSeconds, SIZE_SECONDS));
        m_list.SetItemText(row, 7, GetSizeText(remain, SIZE_SECONDS));
        m_list.SetRedraw(TRUE);
        m_list.Update(row);

        const CString state = item->GetStatusText();
        m_strStatus.Format(L" %s [%s] %s", item->m_szName, state.GetString(), m_strRate.GetString());
        PostToMain(MM_STATUSTEXT, reinterpret_cast<LPARAM>(m_strStatus.GetString()), false);

        const LONGLONG left = m_pTotal->m_nSize - m_pTotal->GetDone();
        const LONGLONG queueRemain = rate > 0 && left > 0 ? left / rate : 0;
        m_lblRemaining.SetText(TextWith(5137, GetSizeText(queueRemain, SIZE_SECONDS)));
        m_lblElapsed.SetText(TextWith(5136, GetSizeText(m_pTotal->m_nSeconds, SIZE_SECONDS)));
        CString count;
        count.Format(L"[%d/%d]", m_pTotal->m_nIndex, m_pTotal->m_nCount);
        m_lblCount.SetText(count);
        CString title;
        title.Format(L"%s %s %s", GetLangText(5130).GetString(), state.GetString(), m_strRate.GetString());
        SetWindowText(title);
        InvalidateTitle();
        SetStartText();
    }
    m_lblBytes.SetText(GetSizeText(m_pTotal->GetDone(), SIZE_KILO) + L"/" + GetSizeText(m_pTotal->m_nSize, SIZE_KILO));
    m_progress.SetPos(static_cast<int>(std::min<LONGLONG>(std::max<LONGLONG>(m_pTotal->GetDone(), 0) >> 8, INT_MAX)));
    return 0;
}

bool CTransferDlg::IsQueueRunning() const { return (m_pTotal->m_nFlags & ITEM_RUNNING) != 0; }

// ---- The end of the queue --------------------------------------------------------------------

void CTransferDlg::EndQueue(bool quiet) {
    SetDupPolicy(ITEM_DIRECTION_MASK, 0);
    StopTimer();
    SetCurrentItem(nullptr);
    m_nCurrent = -1;
    m_bRequestPending = false;
    PostToMain(MM_REFRESH, 0xF, true);
    m_strStatus = GetLangText(9005);
    PostToMain(MM_STATUSTEXT, reinterpret_cast<LPARAM>(m_strStatus.GetString()), false);
    // The queue's bits go; logged in (or not) stays as it is.
    if (m_pSocket) m_pSocket->RemoveStatus(SOCK_STATUS_TRANSFER);
    UpdateButtons(0);
    m_btnStart.SetWindowText(GetLangText(5131));
    m_pTotal->m_nFlags = 0;
    if (quiet) return;
    if (m_bClosing) {
        OnCancel();
    } else if (m_chkExitDone.GetCheck() == BST_CHECKED) {
        OnCancel();
        PostToMain(MM_END, MM_END, true);
    } else if (m_chkCloseDone.GetCheck() == BST_CHECKED) {
        OnCancel();
    } else {
        frame::ShowMessageBox(GetSafeHwnd(), GetLangText(9913), GetLangText(9000), MB_OK | MB_ICONINFORMATION);
    }
}
