#pragma once
// Resource ids of lumbrel.

#define IDD_LUMBREL_DIALOG 102  // the main dialog (window class "ClassNameLumbrelExec")
#define IDR_MAINFRAME 128       // the program's icon
#define IDD_START 130           // the start dialog
#define IDR_TRAY_MENU 140       // the tray menu

// The start dialog.
#define IDC_START_TEXT 1000

// The tray menu's commands.
#define ID_TRAY_ABOUT 32771
#define ID_TRAY_OPEN 32772
#define ID_TRAY_EXIT 32774
#define ID_TRAY_LOGIN 32775
#define ID_TRAY_TRANSFER 32777
