/*
 * The number of the help dialog's template, and the child id of the web view created in it.
 */
#pragma once
#define IDD_HELPWINDOW 8083
#define IDC_HELPWINDOW_VIEW 1
