#pragma once
// Resources of the date tests, in DateTests.rc.
#define IDD_DATE_TEST 3200
#define IDC_DATE_EDIT 3201
#define IDC_DATE_PICKER 3202
#define IDC_DATE_LABEL 3203
#define IDC_DATE_CALENDAR_LABEL 3204
