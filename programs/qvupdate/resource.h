#pragma once
// Resource ids of qvupdate.

#define IDR_UPDATE_ICON 128
#define IDD_UPDATE_ABOUT 100
#define IDS_UPDATE_ABOUT 101
#define IDD_UPDATE 102

// The system menu's about entry.
#define IDM_UPDATE_ABOUT 16

// Controls of the updater's window.
#define IDC_UPDATE_FILE_BAR 1000
#define IDC_UPDATE_TOTAL_BAR 1001
#define IDC_UPDATE_FILE_LABEL 1002
#define IDC_UPDATE_FILE_BYTES 1003
#define IDC_UPDATE_TOTAL_LABEL 1004
#define IDC_UPDATE_TOTAL_BYTES 1005
#define IDC_UPDATE_STATUS 1006

// Controls of the about box.
#define IDC_UPDATE_ABOUT_VERSION 1101
