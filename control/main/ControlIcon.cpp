/*
 * Loads the icon at two system sizes and sets both on a window.
 */
#include "control/main/ControlIcon.h"
#include "control/main/ControlIconRes.h"

namespace {
HICON LoadControlIcon(int widthMetric, int heightMetric) {
    LPCWSTR name = MAKEINTRESOURCEW(IDI_CONTROL);
    // AfxFindResourceHandle picks the module that holds the icon, which need not be the host
    // program.
    return static_cast<HICON>(::LoadImageW(AfxFindResourceHandle(name, RT_GROUP_ICON), name, IMAGE_ICON,
                                           ::GetSystemMetrics(widthMetric), ::GetSystemMetrics(heightMetric),
                                           LR_SHARED));
}
}

void SetControlIcon(CWnd* wnd) {
    // Without a window handle there is nothing to receive the icons.
    if (!wnd || !wnd->GetSafeHwnd()) return;
    wnd->SetIcon(LoadControlIcon(SM_CXICON, SM_CYICON), TRUE);
    wnd->SetIcon(LoadControlIcon(SM_CXSMICON, SM_CYSMICON), FALSE);
}
