#pragma once
// The send-mail dialog, in its first form: it takes the sender's address and today's date when it
// is made and its mode flags; a showing with flag 0x10 asks its parent for the selected files
// (MM_PICK with itself as argument) and takes each record the parent answers with, and keeps what
// it was handed (GetLastShowing) until the dialog itself is built.
#include "frame/Frame.h"
#include "common/QuarvParse.h"
#include <memory>
#include <vector>

class CSendMailDialog : public CWnd {
public:
    enum { FLAG_ASK_PARENT = 0x10 };

    explicit CSendMailDialog(CWnd* parent);
    ~CSendMailDialog() override;

    void SetFlag(int flags) { m_nFlag = flags; }
    int GetFlag() const { return m_nFlag; }
    const CString& GetFrom() const { return m_strFrom; }
    const CString& GetDate() const { return m_strDate; }
    INT_PTR DoModal();

    struct Showing {
        CWnd* parent = nullptr;
        int flags = 0;
        CString from;
        std::vector<std::unique_ptr<CQuarvParse>> attachments;
    };
    static int GetShowingCount();
    static const Showing& GetLastShowing();

protected:
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);
    DECLARE_MESSAGE_MAP()

private:
    CWnd* m_pParent;
    int m_nFlag;
    CString m_strFrom;
    CString m_strDate;
    std::vector<std::unique_ptr<CQuarvParse>> m_attachments;
};
