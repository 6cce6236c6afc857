#pragma once
// Private window messages and the command codes (wParam of WM_QUARV_COMMAND) shared by every program.

#define WM_QUARV_COMMAND 0x7F2  // wParam a command code, lParam its argument (often a CQuarvParse*)
#define WM_QUARV_SOCKET 0x7F3   // socket events: lParam low word FD_READ/FD_CONNECT/FD_CLOSE, high word the error
#define WM_QUARV_PIPE 0x7F4     // a record received on the program's pipe

// Notification-area icon callbacks.
#define WM_TRAY_LUMBREL 0x403   // lumbrel's tray dialog
#define WM_TRAY_TRANSFER 0x404  // the transfer window

// The date control and its drop-down calendar.
#define WM_DTC_NEWTEXT 0x7E9       // wParam a heap CString* the receiver deletes (may be null)
#define WM_DTC_HIDEDROPDOWN 0x466  // no arguments

#define MM_ERROR 2036
#define MM_BROKEN 2037
#define MM_START 2038
#define MM_CLOSE 2039
#define MM_END 2040
#define MM_BEGIN 2041
#define MM_ABOUT 2042
#define MM_LOGGEDOUT 2043
#define MM_CONNECTION 2046
#define MM_RECEIVE 2047
#define MM_SEND 2048
#define MM_STATUS 2050
#define MM_KEEPALIVE 2051
#define MM_LOGIN 2055
#define MM_LOGOUT 2056
#define MM_DOWNLOAD 2057
#define MM_UPLOAD 2058
#define MM_BACKUP 2059
#define MM_NEXT 2060
#define MM_CANCEL 2061
#define MM_PAUSE 2062
#define MM_RESUME 2063
#define MM_OPEN 2064
#define MM_REMOTELIST 2065  // a listing request on its way from the remote tree to the explorer view
#define MM_USERINFO 2065    // the same number under the name the explorer view's callers use
#define MM_LOCALOPEN 2066
#define MM_LOCALSELECT 2067
#define MM_PANEBUTTON 2068
#define MM_PANEBUTTON2 2069
#define MM_FOLDERINFO 2070
#define MM_MAKEFOLDER 2075
#define MM_DELETE 2076
#define MM_RENAME 2077
#define MM_FORWARD 2078
#define MM_BACK 2079
#define MM_UP 2080
#define MM_SEARCH 2081
#define MM_FOLDER 2082
#define MM_TRANSFER 2083
#define MM_FOCUS 2085
#define MM_PANEUPDATE 2086
#define MM_SHOW 2087
#define MM_APPLY 2088
#define MM_USER 2094
#define MM_DOMAIN 2097
#define MM_PROGRESS 2098
#define MM_REFRESH 2099
#define MM_PICK 2100
#define MM_MESSAGE 2101
#define MM_MOVE 2104
#define MM_COPY 2105
#define MM_HITTEST 2106
#define MM_SCHEDULE 2107
#define MM_HELP 2114
#define MM_LANGUAGE 2115
#define MM_STATUSTEXT 2118
#define MM_BOARD 2119
#define MM_PEER 2124
#define MM_PEER_EXEC 2125
#define MM_PEER_UPDATE 2126
#define MM_PEER_SMALL 2127
#define MM_CLICK_HOME 2225
#define MM_CLICK_NEWFOLDER 2226
#define MM_CLICK_DELETE 2227
#define MM_CLICK_UPLOAD 2228
#define MM_CLICK_DOWNLOAD 2229
#define MM_CLICK_MAIL 2230
#define MM_CLICK_NOTICE 2231
#define MM_CLICK_OPTION 2232
#define MM_CLICK_HELP 2233
#define MM_CLICK_ADMIN 2234
#define MM_SETLANGUAGE 2236
