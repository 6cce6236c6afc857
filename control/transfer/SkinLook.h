#pragma once
// The look shared by the transfer window and its two dialogs: pictures read from the skin folder
// beside the program, and the window shape with rounded corners.
#include "frame/Frame.h"
#include <memory>

class CQuarvMoveWnd;

// The skin folder's file: the program folder, "program.Skin", the name.
CString GetSkinFile(LPCWSTR name);
// A bitmap of a skin picture that belongs to the caller; one without a handle when the file is
// missing or is no picture.
std::unique_ptr<CBitmap> LoadSkinBitmap(LPCWSTR name);
// Gives the window a region of its client rectangle with corners rounded at radius 10: four
// circles of diameter 20 in the corners and the five bands between them. The window owns it.
void SetRoundWindowRegion(CWnd* wnd);
// Presses, moves and releases of the left button on the window itself drag it by its client
// area; called with every message of the window.
void DragByClientArea(CQuarvMoveWnd& move, CWnd* wnd, UINT message, LPARAM lParam);
