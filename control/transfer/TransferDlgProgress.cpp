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

// The first "%s" is replaced by hand rather than through Format, so any other percent sign in a
// language text stays plain text. A text without "%s" gets the argument after a space, so the
// value is still shown.
CString TextWith(int number, const CString& argument) {
    CString text = GetLangText(number);
    int at = text.Find(L"%s");
    if (at < 0) return text + L" " + argument;
    return text.Left(at) + argument + text.Mid(at + 2);
}

// A row that completed without error or cancel counts as 100 whatever its size, so an empty file
// does not stay at 0. Otherwise a size of zero or less gives 0 and avoids the division. The
// fraction is cut off: 2 of 3 bytes gives 66.
LONGLONG PercentOf(const CQuarvFile* item) {
    if ((item->m_nFlags & ITEM_COMPLETE) && !(item->m_nFlags & (ITEM_CANCEL | ITEM_ERROR))) return 100;
    if (item->m_nSize <= 0) return 0;
    return static_cast<LONGLONG>(static_cast<double>(item->GetDone()) / static_cast<double>(item->m_nSize) * 100.0);
}

}

// ---- The timer -------------------------------------------------------------------------------

namespace {
// TimerRun::state decides who has the thread next. The thread goes from measuring to lingering by
// itself; from lingering either the window takes it back to measuring or it goes to leaving, and
// the interlocked exchange lets only one of the two win.
const LONG kMeasuring = 0, kLingering = 1, kLeaving = 2;
const DWORD kLinger = 1000;  // ms a timer thread waits for the next row before it ends
}

bool CTransferDlg::IsTimerRunning() const {
    // The flag alone is not enough: the thread also stops measuring by itself when the current
    // item is null, and then only the idle event tells. The wait of 0 just looks at the event and
    // does not block.
    return m_bTimerMeasuring && m_pTimer && WaitForSingleObject(m_pTimer->idle.Get(), 0) == WAIT_TIMEOUT;
}

// MM_START measures m_pCurrent, so the current item must be set before the call. MM_END only gives
// the signal and returns at once; StopTimer is the one that waits for the thread to let go.
int CTransferDlg::TimerControl(int code) {
    if (code == MM_START) {
        // One timer at a time.
        StopTimer();
        ReapTimers(false);
        m_nRemain = 0;
        // The bytes already done are the starting point, so the first rate counts only what moves
        // from now on. With 500 bytes done at the start and 800 at the first measurement, the rate
        // is 300 and not 800.
        m_nLastDone = m_pCurrent ? m_pCurrent->GetDone() : 0;
        m_nPercent = 0;
        m_nRate = 0;
        m_pRateItem = m_pCurrent;
        // This succeeds only if the thread is really lingering. If it has set idle but not yet
        // changed its state, or has already left, the exchange fails and a new thread is made
        // below.
        if (m_pTimer && InterlockedCompareExchange(&m_pTimer->state, kMeasuring, kLingering) == kLingering) {
            // The thread of the last row waits for the next: it measures this one.
            ResetEvent(m_pTimer->stop.Get());
            // Both events are cleared before "again" wakes the thread. With the old stop still set
            // MeasureItem would return at once, and with the old idle still set StopTimer would
            // not wait for the new measurement.
            ResetEvent(m_pTimer->idle.Get());
            SetEvent(m_pTimer->again.Get());
        } else {
            // The old run cannot be freed here, because its thread may still use the events and
            // the state in it. It is kept until ReapTimers finds the thread ended.
            if (m_pTimer) m_oldTimers.push_back(std::move(m_pTimer));
            std::unique_ptr<TimerRun> run(new TimerRun());
            run->window = this;
            // Stop and idle are manual-reset events: they stay set however often they are looked
            // at, until the next start clears them. "Again" resets itself, so one signal wakes the
            // thread once.
            run->stop.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
            run->idle.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
            run->again.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
            unsigned id = 0;
            HANDLE thread = (run->stop && run->idle && run->again)
                                ? reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &_ThreadTimer, run.get(), 0, &id))
                                : nullptr;
            // Without a thread m_pTimer stays null and IsTimerRunning says false. The failure is
            // only logged: rows are still drawn through RequestRedraw, but without a measured
            // rate.
            if (!thread) {
                WriteLog(kLogLevel, L"[E] The progress timer cannot be started, %d.", static_cast<int>(GetLastError()));
                return 0;
            }
            run->thread.Reset(thread);
            run->id = id;
            m_pTimer = std::move(run);
        }
        m_nTimerId = m_pTimer->id;
        m_bTimerMeasuring = true;
    } else if (code == MM_END) {
        // The thread message may come before the thread has a queue: the event says it too.
        if (m_nTimerId) PostThreadMessageW(m_nTimerId, WM_QUARV_COMMAND, MM_END, 0);
        if (m_pTimer && m_bTimerMeasuring) SetEvent(m_pTimer->stop.Get());
        m_nTimerId = 0;
    }
    return 0;
}

// The timer is told to end and waited for until it has let go: the window never sleeps, and an
// item is let go only once the timer cannot read it any more.
void CTransferDlg::StopTimer() {
    if (!m_pTimer || !m_bTimerMeasuring) return;
    TimerControl(MM_END);
    if (WaitForSingleObject(m_pTimer->idle.Get(), kTimerEndWait) == WAIT_TIMEOUT) {
        WriteLog(kLogLevel, L"[E] The progress timer does not end.");
        return;
    }
    m_bTimerMeasuring = false;
}

// The lingering thread is told to go now.
void CTransferDlg::EndTimerThread() {
    StopTimer();
    if (!m_pTimer) return;
    // The order against the thread does not matter. If the thread overwrites this with lingering
    // just afterwards, the "again" event still wakes it at once, and it then leaves by its own
    // exchange.
    InterlockedExchange(&m_pTimer->state, kLeaving);
    SetEvent(m_pTimer->again.Get());
    m_oldTimers.push_back(std::move(m_pTimer));
}

// Threads that have left are joined once they have ended (all of them, waiting, when the window goes).
void CTransferDlg::ReapTimers(bool wait) {
    // The runs still alive are moved to the front and the rest is erased. Erasing frees the
    // TimerRun and closes its handles, so it may happen only after the thread itself has ended;
    // idle is not enough for that.
    auto keep = m_oldTimers.begin();
    for (auto& run : m_oldTimers) {
        if (WaitForSingleObject(run->thread.Get(), wait ? INFINITE : 0) == WAIT_OBJECT_0) continue;
        *keep++ = std::move(run);
    }
    m_oldTimers.erase(keep, m_oldTimers.end());
}

void CTransferDlg::SetCurrentItem(CTransferItem* item) {
    if (item != m_pCurrent || !item) {
        // The timer is stopped before the pointer changes, so it does not go on measuring another
        // item with the old start time and byte count. A timer already started for this same item
        // is left running.
        if (IsTimerRunning() && m_pRateItem != item) StopTimer();
    }
    InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&m_pCurrent), item);
}

unsigned __stdcall CTransferDlg::_ThreadTimer(void* argument) {
    auto* run = static_cast<TimerRun*>(argument);
    try {
        run->window->RunTimer(run);
    } catch (...) {
        // The window waits for idle in StopTimer, so it has to be set on this way out too, or the
        // window would block for the full kTimerEndWait.
        SetEvent(run->idle.Get());
    }
    return 0;
}

void CTransferDlg::RunTimer(TimerRun* run) {
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the queue for MM_END
    for (;;) {
        MeasureItem(run);
        InterlockedExchange(&run->state, kLingering);
        WaitForSingleObject(run->again.Get(), kLinger);
        // Taken back for the next row, or gone: timed out, or told to leave.
        if (InterlockedCompareExchange(&run->state, kLeaving, kLingering) != kMeasuring) return;
        WaitForSingleObject(run->again.Get(), 0);
        // An end is signalled twice, by message and by event, so an MM_END of the last row may
        // still be queued after the event was seen. Left there, it would end the next row's
        // measurement at its first pass.
        while (PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE)) {
        }
    }
}

void CTransferDlg::MeasureItem(TimerRun* run) {
    MSG msg;
    const HWND window = m_hWnd;
    const HANDLE stop = run->stop.Get();
    // The row travels in the low 30 bits and the whole-window request in the bit above: row 5
    // drawn whole is 0x40000005.
    auto post = [&](bool whole) {
        LPARAM row = static_cast<LPARAM>(m_nCurrent) & TRANSFER_PROGRESS_ROW;
        if (::IsWindow(window)) ::PostMessageW(window, WM_QUARV_COMMAND, MM_PROGRESS, row | (whole ? TRANSFER_PROGRESS_WHOLE : 0));
    };
    if (!m_pCurrent || WaitForSingleObject(stop, 0) == WAIT_OBJECT_0) {
        SetEvent(run->idle.Get());
        return;
    }
    const DWORD start = timeGetTime();
    m_dwStartTime = start;
    DWORD tRate = start, tDraw = start, tPost = start;
    post(true);
    for (;;) {
        bool end = MsgWaitForMultipleObjects(1, &stop, FALSE, kTick, QS_POSTMESSAGE) == WAIT_OBJECT_0;
        while (PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE))
            if (msg.message == WM_QUARV_COMMAND && msg.wParam == MM_END) end = true;
        if (end) break;
        // The pointer is read once a pass, so the null check and the uses below see the same item
        // even if the window changes m_pCurrent meanwhile.
        CTransferItem* item = m_pCurrent;
        if (!item) {
            m_nPercent = 100;
            post(true);
            SetEvent(run->idle.Get());
            return;
        }
        const DWORD now = timeGetTime();
        // The bytes gained since the last measurement, a little over a second ago, are taken as
        // the rate per second. With 10,000 bytes in all, 4,000 done now and 3,000 then, the rate
        // is 1,000 and 6 seconds remain. Without progress the remaining time is 0, not a division
        // by zero.
        if (now - tRate > 1000) {
            const LONGLONG done = item->GetDone();
            const LONGLONG rate = done - m_nLastDone;
            m_nRate = rate;
            m_nRemain = rate > 0 ? static_cast<int>(std::min<LONGLONG>((item->m_nSize - done) / rate, INT_MAX)) : 0;
            m_nLastDone = done;
            m_pTotal->m_nSeconds += 1;
            tRate = now;
        }
        // Two paces: the totals are asked for about every 100 ms, and the row texts, labels and
        // title about once a second, since those cost more to draw.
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
    // The figures are copied into locals while the item may still be read, because the log line
    // after the idle event must not touch it.
    LONGLONG percent = 0, done = 0, size = 0;
    const bool current = m_pCurrent != nullptr;
    if (CTransferItem* item = m_pCurrent) {
        size = item->m_nSize;
        done = item->GetDone();
        percent = size > 0 ? done * 100 / size : 0;
        m_nPercent = percent;
    }
    post(true);
    // From here nothing of the window is touched: it may let the item go.
    SetEvent(run->idle.Get());
    if (current)
        WriteLog(kLogLevel, L"CTransferDlg::_ThreadTimer msg.wParam == MM_END %I64d, %I64d, %I64d", percent, done, size);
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
    // With both bits set, the error wins over the cancel.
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
    // Progress requests are posted, so the row may have been removed by the time one arrives.
    if (!IsRow(row)) return 0;
    CTransferItem* item = RowItem(row);
    if (whole && item) {
        // The measured rate and remaining time belong to one item only. Another row drawn in the
        // meantime, such as one that just ended, shows zero rather than the running row's figures.
        const bool measured = item == m_pRateItem;
        const LONGLONG rate = measured ? static_cast<LONGLONG>(m_nRate) : 0;
        const int remain = measured && !(item->m_nFlags & ITEM_MAKE) ? static_cast<int>(m_nRemain) : 0;
        CString status = RowStatusText(item, rate, &m_strRate);
        const CString texts[4] = {status, m_strRate, GetSizeText(item->m_nSeconds, SIZE_SECONDS),
                                  GetSizeText(remain, SIZE_SECONDS)};
        const int columns[4] = {3, 5, 6, 7};
        
        bool changed = false;
        // One differing text is enough to go through all four cells; if none differs, the list is
        // not touched.
        for (int i = 0; i < 4 && !changed; ++i) changed = m_list.GetItemText(row, columns[i]) != texts[i];
        if (changed)
            for (int i = 0; i < 4; ++i) SetCell(row, columns[i], texts[i]);

        const CString state = item->GetStatusText();
        // The explorer's status line follows the queue while it runs; a late redraw after the end
        // leaves the end's text there.
        if (IsQueueRunning()) {
            m_strStatus.Format(L" %s [%s] %s", item->m_szName, state.GetString(), m_strRate.GetString());
            PostToMain(MM_STATUSTEXT, reinterpret_cast<LPARAM>(m_strStatus.GetString()), false);
        }

        const LONGLONG left = m_pTotal->m_nSize - m_pTotal->GetDone();
        // The whole queue is estimated at the running row's rate: 30,000 bytes left at 2,000 a
        // second gives 15 seconds. With no rate, or nothing left, it is 0.
        const LONGLONG queueRemain = rate > 0 && left > 0 ? left / rate : 0;
        SetLabel(m_lblRemaining, TextWith(5137, GetSizeText(queueRemain, SIZE_SECONDS)));
        SetLabel(m_lblElapsed, TextWith(5136, GetSizeText(m_pTotal->m_nSeconds, SIZE_SECONDS)));
        CString count;
        count.Format(L"[%d/%d]", m_pTotal->m_nIndex, m_pTotal->m_nCount);
        SetLabel(m_lblCount, count);
        
        CString title, shown;
        title.Format(L"%s %s %s", GetLangText(5130).GetString(), state.GetString(), m_strRate.GetString());
        GetWindowText(shown);
        if (shown != title) {
            SetWindowText(title);
            InvalidateTitle();
        }
        SetStartText();
    }
    DrawTotals();
    return 0;
}

void CTransferDlg::DrawTotals() {
    
    SetLabel(m_lblBytes, GetSizeText(m_pTotal->GetDone(), SIZE_KILO) + L"/" + GetSizeText(m_pTotal->m_nSize, SIZE_KILO));
    // The bar counts in units of 256 bytes, because its position is an int: 1,048,576 bytes done
    // is position 4,096. The range has to be set in the same unit. Negative counts become 0 and
    // larger ones stop at INT_MAX.
    m_progress.SetPos(static_cast<int>(std::min<LONGLONG>(std::max<LONGLONG>(m_pTotal->GetDone(), 0) >> 8, INT_MAX)));
}

bool CTransferDlg::IsQueueRunning() const { return (m_pTotal->m_nFlags & ITEM_RUNNING) != 0; }

namespace {
const UINT_PTR kRedrawTimer = 1;
const UINT kRedrawPeriod = 100;  // ms
}

// The two likely rows are tried first, and each is checked against the item itself, so an outdated
// index cannot name another row. Only then is the list searched; -1 means no row holds the item.
int CTransferDlg::RowOf(CTransferItem* item) const {
    if (!item) return -1;
    if (RowItem(m_nCurrent) == item) return m_nCurrent;
    if (RowItem(item->m_nIndex) == item) return item->m_nIndex;
    LVFINDINFOW find{};
    find.flags = LVFI_PARAM;
    find.lParam = reinterpret_cast<LPARAM>(item);
    return m_list.FindItem(&find);
}

void CTransferDlg::RequestRedraw(CTransferItem* item) {
    if (!GetSafeHwnd()) return;
    if (!item) m_bTotalsDirty = true;
    else if (std::find(m_redraws.begin(), m_redraws.end(), item) == m_redraws.end()) m_redraws.push_back(item);
    // One timer serves all requests until it fires: ten rows that change within 100 ms are drawn
    // in a single pass, each once.
    if (!m_bRedrawPending && SetTimer(kRedrawTimer, kRedrawPeriod, nullptr)) m_bRedrawPending = true;
    // Without a timer the row is drawn now.
    if (!m_bRedrawPending) FlushRedraws();
}

void CTransferDlg::FlushRedraws() {
    if (m_bRedrawPending) {
        KillTimer(kRedrawTimer);
        m_bRedrawPending = false;
    }
    std::vector<CTransferItem*> rows;
    // The list is emptied before drawing, so a request made while drawing is kept for the next
    // pass and does not disturb this loop.
    rows.swap(m_redraws);
    for (CTransferItem* item : rows) ShowProgress(1, RowOf(item));
    // ShowProgress draws the totals along with a row, so they need a call of their own only when
    // no row was waiting.
    if (m_bTotalsDirty && rows.empty()) DrawTotals();
    m_bTotalsDirty = false;
    if (m_pCurrent) MoveFocus(m_nCurrent);
}

void CTransferDlg::OnTimer(UINT_PTR id) {
    if (id == kRedrawTimer) FlushRedraws();
    else CTrayDialog::OnTimer(id);
}

// ---- The end of the queue --------------------------------------------------------------------

void CTransferDlg::EndQueue(bool quiet) {
    // Waiting rows are drawn first, while the queue still counts as running, so their status lines
    // are posted before the end's text and do not replace it.
    FlushRedraws();
    // The value 0 brings back the stored settings, so a policy chosen during this run does not
    // carry over to the next.
    SetDupPolicy(ITEM_DIRECTION_MASK, 0);
    StopTimer();
    SetCurrentItem(nullptr);
    m_nCurrent = -1;
    m_bRequestPending = false;
    PostToMain(MM_REFRESH, 0xF, true);
    m_strEndStatus = GetLangText(9005);
    PostToMain(MM_STATUSTEXT, reinterpret_cast<LPARAM>(m_strEndStatus.GetString()), false);
    // The queue's bits go; logged in (or not) stays as it is.
    if (m_pSocket) m_pSocket->RemoveStatus(SOCK_STATUS_TRANSFER);
    UpdateButtons(0);
    SetTextOf(m_btnStart, GetLangText(5131));
    // From here IsQueueRunning says false, and a progress message still waiting no longer writes
    // to the main control's status line.
    m_pTotal->m_nFlags = 0;
    if (quiet) return;
    // The first case that applies wins: a window being closed ignores both boxes, and exit goes
    // before close. The message box appears only when the window stays open.
    if (m_bClosing) {
        OnCancel();
    } else if (m_chkExitDone.GetCheck() == BST_CHECKED) {
        // The window is reset and its place stored before the main control is told to end.
        OnCancel();
        PostToMain(MM_END, MM_END, true);
    } else if (m_chkCloseDone.GetCheck() == BST_CHECKED) {
        OnCancel();
    } else {
        frame::ShowMessageBox(GetSafeHwnd(), GetLangText(9913), GetLangText(9000), MB_OK | MB_ICONINFORMATION);
    }
}
