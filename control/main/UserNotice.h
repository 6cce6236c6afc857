#pragma once
// Texts meant for the user: each goes to the log (as every report does) and into a message box
// (caption text 9000) that opens once the handler that reported it has returned. The boxes of
// the process open one at a time, in the order reported; one never opens inside another.
// User-interface thread only.
#include "frame/Frame.h"

// Level of the reports of texts for the user.
#define USER_TEXT_LEVEL 256
#define USER_CHECK_LEVEL 8448

// Logs the text at the level and queues its box; the box belongs to the owner (none when the
// owner is gone by then).
void ReportUserText(CWnd* owner, const CString& text, UINT level = USER_TEXT_LEVEL);
// The language text of the number.
void ReportUserText(CWnd* owner, int number, UINT level = USER_TEXT_LEVEL);
// Only the box, for a text whose report went to the log in a form of its own.
void ShowUserText(CWnd* owner, const CString& text);
// Text 526 (no connection to the server), followed by the system's text of the error when it
// has one (0: none).
CString ConnectFailureText(int error);
// Boxes waiting, and whether one is open now.
int GetPendingUserTexts();
bool IsUserTextShowing();
