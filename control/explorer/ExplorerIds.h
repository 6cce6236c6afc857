#pragma once
// Control ids of the explorer view's item controls, and the desktop as a drop target.
#define IDC_REMOTE_TREE 209
#define IDC_REMOTE_FILE 210
#define IDC_LOCAL_TREE 211
#define IDC_LOCAL_FILE 212
#define IDC_DESKTOP_TARGET 213  // a drop target only: no control has it
#define IDC_INFO_LIST 215

// The lParam of a command the drag-and-drop manager gives the explorer view.
#define DROP_COMMAND_ARGUMENT 0x83A

// MM_HITTEST questions (lParam) that every item control answers at the last message position.
#define HITTEST_FLAGS 1       // the Flags under the cursor; a folder there is drop-highlighted
#define HITTEST_RECORD 2      // the FILEITEMDATA under the cursor (a list's current folder when no row)
#define HITTEST_FOLDER 3      // a list's current-folder record (a tree answers 0)
#define HITTEST_ITEM 4        // the row index (-1 for none) or node handle (0 for none)
#define HITTEST_UNHIGHLIGHT 11  // removes the drop highlight; 0
