/*
 * Holds the single application object, constructed before the program's entry point runs.
 */
#include "programs/qvsmall/SmallApp.h"

CSmallApp theApp;
