/*
 * Routes the calendar's click notifications to CNotifyParent and holds the static members of
 * CRefusePopups.
 */
#include "tests/ui/DateFixtures.h"

namespace datetest {

BEGIN_MESSAGE_MAP(CNotifyParent, frametest::CTestParent)
    ON_NOTIFY(NM_CLICK, kCalendarId, OnClick)
    ON_NOTIFY(NM_DBLCLK, kCalendarId, OnDoubleClick)
END_MESSAGE_MAP()

int CRefusePopups::refused = 0;
HHOOK CRefusePopups::s_hook = nullptr;

}
