/*
 * Copying duplicates the list, moving transfers it, and both assignments pass the incoming list to
 * Reset, which frees the one held before.
 */
#include "ui/PidlHolder.h"
#include "ui/ShellMalloc.h"
#include <memory>
#include <utility>

CPidlHolder::CPidlHolder(const CPidlHolder& other) : m_pidl(CShellMalloc::Copy(other.m_pidl)) {}

CPidlHolder& CPidlHolder::operator=(const CPidlHolder& other) {
    if (this != std::addressof(other)) Reset(CShellMalloc::Copy(other.m_pidl));
    return *this;
}

CPidlHolder& CPidlHolder::operator=(CPidlHolder&& other) noexcept {
    if (this != std::addressof(other)) Reset(other.Detach());
    return *this;
}

LPITEMIDLIST* CPidlHolder::operator&() {
    Reset();
    return &m_pidl;
}

void CPidlHolder::Reset(LPITEMIDLIST adopt) {
    // The slot takes the new list before the old one is freed, and adopting the list already held
    // frees nothing.
    LPITEMIDLIST old = std::exchange(m_pidl, adopt);
    if (old && old != adopt) CShellMalloc::Free(old);
}

LPITEMIDLIST CPidlHolder::Detach() { return std::exchange(m_pidl, nullptr); }
