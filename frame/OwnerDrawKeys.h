#pragma once
// Enter on an owner-drawn button. The dialog manager takes a focused button as the default one only
// when it answers DLGC_DEFPUSHBUTTON, which owner-drawn buttons never do: Enter would then run the
// dialog's default command (often OK) even while the focus sits on Cancel.
#include "frame/FrameApi.h"

namespace frame {

// For Enter pressed on an enabled owner-drawn button inside the dialog: clicks that button
// (BM_CLICK, so that the button sees a press and a release as from the mouse) and answers true.
FRAME_API bool PressFocusedOwnerDrawButton(HWND dialog, const MSG* msg);

}
