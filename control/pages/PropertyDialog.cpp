/*
 * Collects what an opener hands over, and DoModal notes it in a process-wide store instead of
 * opening a window.
 */
#include "control/pages/PropertyDialog.h"

namespace {
struct Showings {
    int count = 0;
    CPropertyDialog::Showing last;
};
// Built on first use, so no record is constructed during static set-up.
Showings& TheShowings() {
    static Showings showings;
    return showings;
}

// The pages a start page of 0 is chosen from, in this order.
const int kPageOrder[] = {0x10000000, 0x20000000, 0x1000000, 0x2000000, 0x8000000, 0x4000000, 0x100000,
                          0x200000,   0x10000,    0x20000,   0x80000,   0x400000,  0x40000};
}

CPropertyDialog::CPropertyDialog(CWnd* parent)
    : m_pParent(parent), m_pOwner(nullptr), m_pRecord(new CQuarvParse), m_nPageMask(0), m_nStartPage(0) {}

CPropertyDialog::~CPropertyDialog() = default;

int CPropertyDialog::SetData(CQuarvParse* record) {
    if (!record || record->GetLength() < 1) return 0;
    m_pRecord->Copy(record);
    return 1;
}

void CPropertyDialog::Init(CWnd* owner, CQuarvParse* record, int mask, int start) {
    m_nPageMask = mask;
    m_pOwner = owner;
    // A mask of 0x3000000 with start 0 gives 0x1000000, the first match in kPageOrder. Without a
    // match the start stays 0; a nonzero start is taken even if the mask lacks it.
    if (start == 0)
        for (int page : kPageOrder)
            if (mask & page) {
                start = page;
                break;
            }
    m_nStartPage = start;
    if (record) m_pRecord->Copy(record);
}

INT_PTR CPropertyDialog::DoModal() {
    Showings& showings = TheShowings();
    ++showings.count;
    showings.last.record.Copy(m_pRecord.get());
    // Plain pointers are kept, so they may outlast the windows they name.
    showings.last.parent = m_pParent;
    showings.last.owner = m_pOwner;
    showings.last.mask = m_nPageMask;
    showings.last.start = m_nStartPage;
    return IDCANCEL;
}

int CPropertyDialog::GetShowingCount() { return TheShowings().count; }
const CPropertyDialog::Showing& CPropertyDialog::GetLastShowing() { return TheShowings().last; }
