#pragma once
// Resource ids of the UI kit's test program.
#define IDB_TEST_FACE 101
#define IDR_TEST_PICTURE 102
#define IDI_TEST_TRAY 103
#define IDR_TEST_TRAY_MENU 104
#define ID_TRAY_OPEN 40001
#define ID_TRAY_ABOUT 40002
#define ID_TRAY_EXIT 40003
#define IDD_TEST_TRAY 110
#define IDD_TEST_KIT 120
#define IDC_KIT_FIRST 1200
#define IDB_TEST_UPLOAD 105
#define IDB_TEST_FOLDER 106
#define IDB_TEST_TICK 107
