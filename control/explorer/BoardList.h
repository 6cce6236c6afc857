#pragma once
// The list of recent notices (control 8107 of the explorer view): title, writer, date and views
// of the newest notices, newest on top. It asks the main control for them ("board"/"list") and
// takes each reply row from the view (AddRow); a double click opens the properties dialog on the
// notice board page at that notice. Each row owns a copy of its notice's record.
#include "frame/Frame.h"
#include "common/QuarvParse.h"
#include "ui/GradientHeaderCtrl.h"

class CBoardList : public CListCtrl {
public:
    CBoardList();
    ~CBoardList() override;

    // Empties the list, makes its four columns, the skin's small tree images and the header font.
    void Init();
    // One notice at the top.
    void AddRow(CQuarvParse* record);
    // Empties the list and asks for the newest notices (5 for a number of 0 or less).
    void Refresh(int range);
    // The column texts from the language table again.
    void Relabel();
    CQuarvParse* GetRowRecord(int row) const;
    CQuarvParse* GetRequest() const { return m_pRecord; }

protected:
    void PreSubclassWindow() override;
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);
    afx_msg void OnDblClick(NMHDR* header, LRESULT* result);
    afx_msg void OnDeleteItem(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void OpenNotice(int row);

    CGradientHeaderCtrl m_header;
    CQuarvParse* m_pRecord;
    CFont m_font;
};
