// Compiled into every module built on the framework: joins it to the module chain.
#include "frame/ModuleState.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {
struct ModuleRegistration {
    ModuleRegistration() { frame::RegisterModule(reinterpret_cast<HMODULE>(&__ImageBase)); }
    ~ModuleRegistration() { frame::UnregisterModule(reinterpret_cast<HMODULE>(&__ImageBase)); }
} g_moduleRegistration;
}
