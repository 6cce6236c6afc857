/*
 * Carries out a showing in one synchronous pass: DoModal creates the window, lets the parent's
 * MM_PICK answers collect in m_attachments through OnQuarvCommand, moves them into a record shared
 * by the whole process, destroys the window and returns IDCANCEL. The static accessors read that
 * record, in which a later showing replaces the earlier one's details while the count goes on.
 */
#include "control/pages/SendMailDialog.h"
#include "control/main/LoginInfo.h"
#include "common/CommandCodes.h"
#include "common/TextUtil.h"

namespace {
struct Showings {
    int count = 0;
    CSendMailDialog::Showing last;
};
Showings& TheShowings() {
    static Showings showings;
    return showings;
}
}

BEGIN_MESSAGE_MAP(CSendMailDialog, CWnd)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
END_MESSAGE_MAP()

CSendMailDialog::CSendMailDialog(CWnd* parent)
    : m_pParent(parent), m_nFlag(0), m_strFrom(g_LoginInfo.GetEmail()), m_strDate(GetDateTimeText(1)) {}

CSendMailDialog::~CSendMailDialog() {
    if (GetSafeHwnd()) DestroyWindow();
}

INT_PTR CSendMailDialog::DoModal() {
    // A hidden window of its own, so that the parent's answers have somewhere to go.
    if (!CreateEx(0, nullptr, L"Send Mail", WS_POPUP, 0, 0, 10, 10, m_pParent ? m_pParent->GetSafeHwnd() : nullptr,
                  nullptr))
        return -1;
    m_attachments.clear();
    // SendMessage returns after the parent has handled the request, so answers it sends meanwhile
    // are in m_attachments before they are moved below.
    if ((m_nFlag & FLAG_ASK_PARENT) && m_pParent && m_pParent->GetSafeHwnd())
        m_pParent->SendMessage(WM_QUARV_COMMAND, MM_PICK, reinterpret_cast<LPARAM>(this));
    Showings& showings = TheShowings();
    ++showings.count;
    showings.last.parent = m_pParent;
    showings.last.flags = m_nFlag;
    showings.last.from = m_strFrom;
    showings.last.attachments = std::move(m_attachments);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    m_attachments.clear();
    DestroyWindow();
    return IDCANCEL;
}

LRESULT CSendMailDialog::OnQuarvCommand(WPARAM code, LPARAM argument) {
    if (code == MM_PICK && argument) {
        std::unique_ptr<CQuarvParse> copy(new CQuarvParse);
        copy->Copy(reinterpret_cast<CQuarvParse*>(argument));
        m_attachments.push_back(std::move(copy));
    }
    return 0;
}

int CSendMailDialog::GetShowingCount() { return TheShowings().count; }
const CSendMailDialog::Showing& CSendMailDialog::GetLastShowing() { return TheShowings().last; }
