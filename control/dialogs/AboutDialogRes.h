/*
 * Numbers that tie the About dialog's template and its version control to the code.
 */
#pragma once
#define IDD_ABOUTBOX 100
#define IDC_ABOUT_VERSION 1007
