#pragma once
// Resource ids of qvcontrol: one header per window or area (control/<area>/<Window>Res.h), listed
// by the build. Dialog, control, string, icon and menu numbers are those the windows are known
// by; a header names its ids after its window (IDD_FOLDERNAME, IDC_FOLDERNAME_EDIT), so the
// same control number may serve in several windows.
#include "qvcontrol_ids.h"
