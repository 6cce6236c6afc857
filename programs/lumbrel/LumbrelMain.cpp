// The program's one application object.
#include "programs/lumbrel/ExecApp.h"

CExecApp theApp;
