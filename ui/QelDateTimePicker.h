#pragma once
// The system's date and time picker, reading what is typed into it (with DTS_APPCANPARSE) as the date
// edit does.
#include "frame/DateTimeCtrl.h"

class CQelDateTimePicker : public CDateTimeCtrl {
public:
    CQelDateTimePicker() = default;
    ~CQelDateTimePicker() override = default;

    // Takes over the parent's picker with that identifier; 0 when the parent or the picker is missing.
    BOOL AttachPicker(CWnd* parent, UINT id);

protected:
    afx_msg void OnUserString(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()
};
