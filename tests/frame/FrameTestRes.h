#pragma once
// Resources of the framework tests, in FrameTests.rc.
#define IDR_TEST_MENU 600
#define IDB_TEST_STRIP 601
#define ID_TEST_OPEN 40001
#define ID_TEST_SAVE 40002
#define ID_TEST_EXIT 40003
#define ID_TEST_RECENT 40004
