#pragma once
// The properties dialog of the administration and option pages, in its first form: it takes its
// starting record, owner, page mask and start page as the openers hand them over, and a showing
// keeps what it was handed (GetLastShowing) until the pages themselves are built.
#include "frame/Frame.h"
#include "common/QuarvParse.h"
#include <memory>

class CPropertyDialog {
public:
    // Pages of the mask.
    enum : int {
        PAGE_FILEINFO = 0x1000000,  // information of a server file or folder
        PAGE_SHARE = 0x2000000,     // sharing of a server folder
    };

    explicit CPropertyDialog(CWnd* parent);
    virtual ~CPropertyDialog();

    // Copies a record that has a line into the starting record: 1; else 0 and nothing changes.
    int SetData(CQuarvParse* record);
    // Stores the mask and the owner, takes the start page (or, for 0, the first page of the mask
    // in the dialog's order) and copies the record when one is given.
    void Init(CWnd* owner, CQuarvParse* record, int mask, int start);
    INT_PTR DoModal();

    CQuarvParse* GetRecord() const { return m_pRecord.get(); }
    int GetPageMask() const { return m_nPageMask; }
    int GetStartPage() const { return m_nStartPage; }
    CWnd* GetOwner() const { return m_pOwner; }

    // What a showing was handed.
    struct Showing {
        CQuarvParse record;
        CWnd* parent = nullptr;
        CWnd* owner = nullptr;
        int mask = 0;
        int start = 0;
    };
    // The number of showings so far, and the last one.
    static int GetShowingCount();
    static const Showing& GetLastShowing();

private:
    CWnd* m_pParent;
    CWnd* m_pOwner;
    std::unique_ptr<CQuarvParse> m_pRecord;
    int m_nPageMask;
    int m_nStartPage;
};
