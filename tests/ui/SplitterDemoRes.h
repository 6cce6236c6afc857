#pragma once
// Resources of the UI kit's test program: the splitter and header demonstration dialog.
#define IDD_SPLITTER_DEMO 4710
#define IDC_DEMO_HINT 4711
#define IDC_DEMO_TREE 4712
#define IDC_DEMO_TITLE 4713
#define IDC_DEMO_LIST 4714
#define IDC_DEMO_STATUS 4715
#define IDC_DEMO_OUTER 4716
#define IDC_DEMO_INNER 4717
