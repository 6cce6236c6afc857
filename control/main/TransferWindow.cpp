#include "control/main/TransferWindow.h"
#include "common/CommandCodes.h"
#include "common/QuarvParse.h"
#include <memory>

namespace {

// Until the library has its transfer window: a hidden window that takes what the main control
// hands on and frees the posted copies.
class CTransferPlaceholder : public CWnd {
public:
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument) {
        if ((code == MM_UPLOAD || code == MM_TRANSFER) && argument) delete reinterpret_cast<CQuarvParse*>(argument);
        return 0;
    }

protected:
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTransferPlaceholder, CWnd)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
END_MESSAGE_MAP()

}

CWnd* CreateTransferWindow() {
    CTransferPlaceholder* window = new CTransferPlaceholder;
    // A failed creation has deleted the object already.
    if (!window->CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 100, 100, ::GetDesktopWindow(), nullptr)) return nullptr;
    return window;
}

BOOL PostReplyCopy(CWnd* transfer, WPARAM code, const CQuarvParse* reply) {
    if (!transfer || !transfer->GetSafeHwnd() || !reply) return FALSE;
    std::unique_ptr<CQuarvParse> copy(const_cast<CQuarvParse*>(reply)->Clone());
    if (!transfer->PostMessage(WM_QUARV_COMMAND, code, reinterpret_cast<LPARAM>(copy.get()))) return FALSE;
    copy.release();
    return TRUE;
}
