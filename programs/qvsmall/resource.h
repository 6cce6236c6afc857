#pragma once
// Resource ids of qvsmall.

#define IDD_LUMBREL_SMALL 8013

// Controls of the main window (8300-8399).
#define IDC_SMALL_USER 8301
#define IDC_SMALL_ROWS 8302
