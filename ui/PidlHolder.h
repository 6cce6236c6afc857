#pragma once
// The owner of one item-ID list made with the shell allocator (null when empty). Copies are deep.
#include <windows.h>
#include <shlobj.h>

class CPidlHolder {
public:
    CPidlHolder() = default;
    // Takes over a list made with the shell allocator.
    explicit CPidlHolder(LPITEMIDLIST adopt) : m_pidl(adopt) {}
    CPidlHolder(const CPidlHolder& other);
    CPidlHolder& operator=(const CPidlHolder& other);
    CPidlHolder(CPidlHolder&& other) noexcept : m_pidl(other.Detach()) {}
    CPidlHolder& operator=(CPidlHolder&& other) noexcept;
    ~CPidlHolder() { Reset(); }

    LPITEMIDLIST Get() const { return m_pidl; }
    operator LPITEMIDLIST() const { return m_pidl; }
    // Frees the list held, then yields the holder's slot, so that a shell call returning a new list
    // (IEnumIDList::Next, SHGetSpecialFolderLocation) stores straight into it.
    LPITEMIDLIST* operator&();
    // Frees the list held and takes over another (or none).
    void Reset(LPITEMIDLIST adopt = nullptr);
    // Hands the list out; the holder is empty afterwards.
    LPITEMIDLIST Detach();

private:
    LPITEMIDLIST m_pidl = nullptr;
};
