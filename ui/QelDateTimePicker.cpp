/*
 * Parses the text typed into the picker with COleDateTimeEx and writes the time and its validity
 * back into the notification.
 */
#include "ui/QelDateTimePicker.h"
#include "ui/DialogItem.h"
#include "ui/OleDateTimeEx.h"

BEGIN_MESSAGE_MAP(CQelDateTimePicker, CDateTimeCtrl)
    ON_NOTIFY_REFLECT(DTN_USERSTRINGW, OnUserString)
END_MESSAGE_MAP()

BOOL CQelDateTimePicker::AttachPicker(CWnd* parent, UINT id) { return AttachDialogItem(*this, parent, id); }

void CQelDateTimePicker::OnUserString(NMHDR* header, LRESULT* result) {
    auto* typed = reinterpret_cast<NMDATETIMESTRINGW*>(header);
    COleDateTimeEx value;
    // The conversion runs only after a successful parse; if either fails, the picker is told there
    // is no date.
    if (value.ParseText(typed->pszUserString, 0, LOCALE_USER_DEFAULT) && value.GetAsSystemTime(typed->st))
        typed->dwFlags = GDT_VALID;
    else
        typed->dwFlags = GDT_NONE;
    *result = 0;
}
