/*
 * Creates and destroys the transfer dialog, and passes replies to it as heap copies whose
 * ownership moves with the message.
 */
#include "control/main/TransferWindow.h"
#include "control/transfer/TransferDlg.h"
#include "control/transfer/TransferDlgRes.h"
#include "common/CommandCodes.h"
#include "common/QuarvParse.h"
#include <memory>

CWnd* CreateTransferWindow() {
    std::unique_ptr<CTransferDlg> window(new CTransferDlg);
    if (!window->Create(IDD_TRANSFER, CWnd::GetDesktopWindow())) {
        // A failed Create may still leave a window, which has to go before the unique_ptr frees
        // its object.
        if (window->GetSafeHwnd()) window->DestroyWindow();
        return nullptr;
    }
    return window.release();
}

void DestroyTransferWindow(CWnd* window) {
    CTransferDlg* transfer = DYNAMIC_DOWNCAST(CTransferDlg, window);
    if (!transfer) return;
    if (transfer->GetSafeHwnd()) transfer->DestroyWindow();
    delete transfer;
}

BOOL PostReplyCopy(CWnd* transfer, WPARAM code, const CQuarvParse* reply) {
    if (!transfer || !transfer->GetSafeHwnd() || !reply) return FALSE;
    std::unique_ptr<CQuarvParse> copy(const_cast<CQuarvParse*>(reply)->Clone());
    if (!transfer->PostMessage(WM_QUARV_COMMAND, code, reinterpret_cast<LPARAM>(copy.get()))) return FALSE;
    // Given up only after the post has succeeded; from here on the receiver owns the copy.
    copy.release();
    return TRUE;
}
