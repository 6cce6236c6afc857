#pragma once
// A small two-column list (control 215) that keeps the last eleven rows added; nothing creates
// it yet. A click or the focus tells the explorer view (MM_FOCUS) as the item controls do.
#include "control/explorer/ExplorerIds.h"
#include "frame/Frame.h"

class CInfoList : public CListCtrl {
public:
    CInfoList();
    ~CInfoList() override;

    // A report list with its two columns (texts 9808 and 9809).
    BOOL CreateList(CWnd* parent, const RECT& rect, UINT id = IDC_INFO_LIST);
    void InitColumns();
    // Appends a row of two texts and shows it; the oldest row goes once there are more than 11.
    // The new row's index.
    int AddRow(LPCWSTR first, LPCWSTR second);

    enum { MAX_ROWS = 11 };

protected:
    afx_msg void OnClick(NMHDR* header, LRESULT* result);
    afx_msg void OnSetFocus(CWnd* previous);
    afx_msg void OnWindowPosChanging(WINDOWPOS* position);
    DECLARE_MESSAGE_MAP()

private:
    void TellFocus();
};
