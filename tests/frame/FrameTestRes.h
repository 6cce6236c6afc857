#pragma once
// Resources of the framework tests, in FrameTests.rc.
#define IDR_TEST_MENU 600
#define IDB_TEST_STRIP 601
#define ID_TEST_OPEN 40001
#define ID_TEST_SAVE 40002
#define ID_TEST_EXIT 40003
#define ID_TEST_RECENT 40004
#define IDS_TEST_FILES 610
#define IDS_TEST_MISSING 611  // in the same block of 16 as IDS_TEST_FILES, but not in the table
#define IDD_TEST_EXCHANGE 620
#define IDC_TEST_NAME 1101
#define IDC_TEST_COUNT 1102
#define IDC_TEST_SIZE 1103
#define IDC_TEST_OFFSET 1104
#define IDC_TEST_REMEMBER 1105
#define IDC_TEST_SMALL 1106
#define IDC_TEST_MEDIUM 1107
#define IDC_TEST_LARGE 1108
#define IDC_TEST_KEEP 1109
#define IDC_TEST_LANGUAGE 1110
#define IDD_TEST_FORM 630
#define IDC_TEST_FORM_NAME 1120
#define IDC_TEST_FORM_NOTE 1121
#define IDC_TEST_FORM_FAR 1122
