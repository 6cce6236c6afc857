// The program's operator delete, which notes when the watched block comes back. Blocks are taken and
// given back with malloc and free, as the runtime's own operators do, so both kinds mix safely.
#include "tests/ui/DeleteWatch.h"
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<const void*> g_watched{nullptr};
std::atomic<bool> g_freed{false};

void Note(void* p) {
    if (p && p == g_watched.load()) g_freed = true;
}
}

namespace deletewatch {
void Watch(const void* block) {
    g_freed = false;
    g_watched = block;
}
bool Freed() { return g_freed; }
void Stop() { g_watched = nullptr; }
}

void operator delete(void* p) noexcept {
    Note(p);
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    Note(p);
    std::free(p);
}
