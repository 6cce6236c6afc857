#pragma once
// The server copy and move dialog (dialog 8088).
#define IDD_COPYMOVE 8088
#define IDC_COPYMOVE_COUNT 8194
#define IDC_COPYMOVE_SOURCE 8195
#define IDC_COPYMOVE_TARGET 8196
#define IDC_COPYMOVE_PROGRESS 8016
