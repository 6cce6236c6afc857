#pragma once
// The modal picker of a department (kind 1) or a job title (kind 2) of the domain, read from the
// local list files "db.dept" and "db.duty" that the server's list replies fill. The user picker
// (kind 5) shows the department tree; its user list is not here yet.
#include "frame/Frame.h"
#include "common/QuarvParse.h"
#include <memory>
#include <vector>

class CSelectUserDialog : public CDialog {
public:
    explicit CSelectUserDialog(CWnd* parent = nullptr);
    ~CSelectUserDialog() override;

    // The kind is the low four bits of the value; set before DoModal.
    void SetType(int kind) { m_nType = kind & 0xF; }
    int GetType() const { return m_nType; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    virtual LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);

    // Results after IDOK: the department's code or the job title's number as text, and its name.
    CString m_strCode;
    CString m_strName;
    std::unique_ptr<CQuarvParse> m_pUser;

protected:
    DECLARE_MESSAGE_MAP()

private:
    void FillDepartments();
    void FillDuties();
    void FitToShown(int shownId);

    CTreeCtrl m_tree;
    CListCtrl m_duties;
    std::vector<CString> m_codes;  // the tree items' department codes, by item data
    int m_nType;
    CWnd* m_pParent;
};

// Each 512-byte record of a list file ("db.dept", "db.duty", "db.user") in file order; a missing
// file gives none.
std::vector<std::unique_ptr<CQuarvParse>> ReadListFile(const wchar_t* name);
