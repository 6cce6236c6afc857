#pragma once
// Which addresses may be handed to the system's browser: an address that comes from a setting, a
// server reply or a control's text must never start a program or open a local file.
#include "frame/String.h"

namespace frame {

// http or https, and nothing that could end the address on the browser's command line.
FRAME_API bool IsWebAddress(const CString& url);

}
