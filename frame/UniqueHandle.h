#pragma once
// The one owner of a system handle: move-only, closed on every path. A traits class says what
// "no handle" is, which values count as failure, and how the handle is closed.
// windows.h brings SOCKET and closesocket (through winsock.h, or winsock2.h when that came first).
#include <windows.h>
#include <utility>

template <class Traits>
class CUniqueHandle {
public:
    using Type = typename Traits::Type;

    CUniqueHandle() noexcept = default;
    explicit CUniqueHandle(Type handle) noexcept : m_handle(Normal(handle)) {}
    ~CUniqueHandle() { Reset(); }
    CUniqueHandle(CUniqueHandle&& other) noexcept : m_handle(other.Release()) {}
    CUniqueHandle& operator=(CUniqueHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    CUniqueHandle(const CUniqueHandle&) = delete;
    CUniqueHandle& operator=(const CUniqueHandle&) = delete;

    Type Get() const noexcept { return m_handle; }
    explicit operator bool() const noexcept { return m_handle != Traits::Empty(); }

    // Closes what is held and takes the new handle (a failure value counts as none).
    void Reset(Type handle = Traits::Empty()) noexcept {
        Type old = std::exchange(m_handle, Normal(handle));
        if (old != Traits::Empty()) Traits::Close(old);
    }
    // Gives the handle up without closing it.
    Type Release() noexcept { return std::exchange(m_handle, Traits::Empty()); }

    // For APIs that return the handle through an out argument: closes what is held first.
    Type* Put() noexcept {
        Reset();
        return &m_handle;
    }

private:
    static Type Normal(Type handle) noexcept { return Traits::IsFailure(handle) ? Traits::Empty() : handle; }
    Type m_handle = Traits::Empty();
};

namespace handle_traits {

// Kernel objects: null and CreateFile's INVALID_HANDLE_VALUE both mean none.
struct Kernel {
    using Type = HANDLE;
    static Type Empty() noexcept { return nullptr; }
    static bool IsFailure(Type h) noexcept { return h == nullptr || h == INVALID_HANDLE_VALUE; }
    static void Close(Type h) noexcept { ::CloseHandle(h); }
};

// FindFirstFile's search handle: INVALID_HANDLE_VALUE means none, closed by FindClose.
struct Find {
    using Type = HANDLE;
    static Type Empty() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsFailure(Type h) noexcept { return h == nullptr || h == INVALID_HANDLE_VALUE; }
    static void Close(Type h) noexcept { ::FindClose(h); }
};

struct Socket {
    using Type = SOCKET;
    static Type Empty() noexcept { return INVALID_SOCKET; }
    static bool IsFailure(Type s) noexcept { return s == INVALID_SOCKET; }
    static void Close(Type s) noexcept { ::closesocket(s); }
};

struct RegKey {
    using Type = HKEY;
    static Type Empty() noexcept { return nullptr; }
    static bool IsFailure(Type k) noexcept { return k == nullptr; }
    static void Close(Type k) noexcept { ::RegCloseKey(k); }
};

struct Module {
    using Type = HMODULE;
    static Type Empty() noexcept { return nullptr; }
    static bool IsFailure(Type m) noexcept { return m == nullptr; }
    static void Close(Type m) noexcept { ::FreeLibrary(m); }
};

template <class I>
struct Com {
    using Type = I*;
    static Type Empty() noexcept { return nullptr; }
    static bool IsFailure(Type p) noexcept { return p == nullptr; }
    static void Close(Type p) noexcept { p->Release(); }
};

}  // namespace handle_traits

using CKernelHandle = CUniqueHandle<handle_traits::Kernel>;
using CFindHandle = CUniqueHandle<handle_traits::Find>;
using CSocketHandle = CUniqueHandle<handle_traits::Socket>;
using CRegKey = CUniqueHandle<handle_traits::RegKey>;
using CModuleHandle = CUniqueHandle<handle_traits::Module>;

// A COM interface pointer; adopts a reference (no AddRef on construction).
template <class I>
class CComPtr : public CUniqueHandle<handle_traits::Com<I>> {
public:
    using CUniqueHandle<handle_traits::Com<I>>::CUniqueHandle;
    I* operator->() const noexcept { return this->Get(); }
    void** PutVoid() noexcept { return reinterpret_cast<void**>(this->Put()); }
};
