// The one owner of system handles: every path closes what it holds, and only that.
#include "tests/support/TestSupport.h"
#include "frame/UniqueHandle.h"
#include <utility>

namespace {

// Asks the system whether the value still names an open handle of this process. Windows may give a
// closed value out again, so the tests ask before they open another handle.
bool IsOpenHandle(HANDLE h) {
    DWORD flags = 0;
    return ::GetHandleInformation(h, &flags) != FALSE;
}

// The event has no name, so each call makes a new object and its handle is the caller's to close.
HANDLE NewEvent() { return ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }

// Counts its references, so a test sees every Release.
class CCounted : public IUnknown {
public:
    // Starts with the one reference that a creator owns. Release only counts and never deletes, so
    // the object can live on the stack and be read after the last reference is gone.
    LONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }
};

}

TEST_CASE("A kernel handle is closed by Reset and by the holder's end, given up by Release, moved with its owner") {
    HANDLE raw = NewEvent();
    {
        CKernelHandle held(raw);
        CHECK(static_cast<bool>(held));
        CHECK(held.Get() == raw);
    }
    CHECK_FALSE(IsOpenHandle(raw));

    CKernelHandle first(NewEvent());
    HANDLE a = first.Get();
    CKernelHandle second(std::move(first));
    CHECK_FALSE(static_cast<bool>(first));
    CHECK(second.Get() == a);
    CKernelHandle third(NewEvent());
    HANDLE b = third.Get();
    third = std::move(second);  // the handle it held is closed, the moved one kept
    CHECK_FALSE(IsOpenHandle(b));
    CHECK(third.Get() == a);
    CHECK(IsOpenHandle(a));

    // Release hands the handle back without closing it. Reset with that value takes it in again,
    // and the empty Reset closes it.
    HANDLE given = third.Release();
    CHECK(given == a);
    CHECK_FALSE(static_cast<bool>(third));
    CHECK(IsOpenHandle(a));
    third.Reset(given);
    third.Reset();
    CHECK_FALSE(IsOpenHandle(a));

    // What CreateFile answers on failure counts as no handle.
    CKernelHandle failed(::CreateFileW(L"Z:\\no\\such\\folder\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    CHECK_FALSE(static_cast<bool>(failed));
    // INVALID_HANDLE_VALUE is turned into null here, so callers have one empty value to test.
    CHECK(failed.Get() == nullptr);

    // Put closes what is held before the call fills it.
    CKernelHandle out(NewEvent());
    HANDLE before = out.Get();
    // Points into the holder itself, so the handle written through it belongs to the holder with
    // no further call.
    HANDLE* slot = out.Put();
    CHECK_FALSE(IsOpenHandle(before));
    CHECK(*slot == nullptr);
    *slot = NewEvent();
    CHECK(IsOpenHandle(out.Get()));
}

TEST_CASE("Search, registry, library and COM holders close each with their own call") {
    qvtest::ScratchFolder folder;
    WIN32_FIND_DATAW data;
    {
        CFindHandle none(::FindFirstFileW((folder.Path() + L"\\nothing*").c_str(), &data));
        CHECK_FALSE(static_cast<bool>(none));
        // The empty value of a search holder is INVALID_HANDLE_VALUE, unlike the null of a kernel
        // handle holder.
        CHECK(none.Get() == INVALID_HANDLE_VALUE);
        // The pattern matches at least the folder's own dot entry, so the search succeeds though
        // the folder is empty.
        CFindHandle found(::FindFirstFileW((folder.Path() + L"\\*").c_str(), &data));
        REQUIRE(static_cast<bool>(found));
        HANDLE search = found.Get();
        found.Reset();
        CHECK_FALSE(::FindNextFileW(search, &data));  // closed
    }

    HKEY raw = nullptr;
    REQUIRE(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &raw) == ERROR_SUCCESS);
    {
        CRegKey key(raw);
        DWORD subKeys = 0;
        CHECK(::RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr) == ERROR_SUCCESS);
    }
    // The copy in raw still has the old value, and the query fails because the holder closed the
    // key at the end of its block.
    CHECK(::RegQueryInfoKeyW(raw, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr) != ERROR_SUCCESS);

    {
        CModuleHandle library(::LoadLibraryW(L"frame_testdll.dll"));
        REQUIRE(static_cast<bool>(library));
        // GetModuleHandleW adds no reference, so the holder's is the only one taken here and its
        // end unloads the library.
        CHECK(::GetModuleHandleW(L"frame_testdll.dll") == library.Get());
    }
    CHECK(::GetModuleHandleW(L"frame_testdll.dll") == nullptr);

    CCounted object;
    {
        CComPtr<IUnknown> pointer(&object);  // adopts the reference it is given
        CHECK(object.refs == 1);
        void* queried = nullptr;
        CHECK(pointer->QueryInterface(IID_IDispatch, &queried) == E_NOINTERFACE);
        // Provides the reference that the second pointer adopts, so the count is 2. The move
        // releases the first pointer's reference and leaves 1, and the end of the block releases
        // the last.
        object.AddRef();
        CComPtr<IUnknown> other(&object);
        pointer = std::move(other);  // the first reference goes
        CHECK(object.refs == 1);
    }
    CHECK(object.refs == 0);
}

TEST_CASE("A socket holder closes its socket") {
    WSADATA wsa;
    // Winsock has to be started before a socket is made, and it stays up until after the checks on
    // the closed one.
    REQUIRE(::WSAStartup(MAKEWORD(2, 2), &wsa) == 0);
    SOCKET raw = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    REQUIRE(raw != INVALID_SOCKET);
    {
        CSocketHandle s(raw);
        CHECK(static_cast<bool>(s));
        int type = 0;
        int size = sizeof(type);
        // The socket type can be read without a connection, which makes it a cheap test of an open
        // socket.
        CHECK(::getsockopt(s.Get(), SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &size) == 0);
    }
    int type = 0;
    int size = sizeof(type);
    CHECK(::getsockopt(raw, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &size) == SOCKET_ERROR);
    // Tells a closed socket from other failures. It has to be read before another Winsock call can
    // change it.
    CHECK(::WSAGetLastError() == WSAENOTSOCK);
    CSocketHandle none(INVALID_SOCKET);
    CHECK_FALSE(static_cast<bool>(none));
    ::WSACleanup();
}
