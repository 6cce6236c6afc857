/*
 * Numbers of the folder name dialog's template and edit control.
 */
#pragma once
#define IDD_FOLDERNAME 202
#define IDC_FOLDERNAME_EDIT 217
