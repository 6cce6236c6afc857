// The window registry: every entry keeps what its setter stored, SetConfig fills the host's slots,
// and the socket slots follow the member they point at.
#include "tests/control/ControlFixtures.h"
#include "control/main/WindowRegistry.h"

namespace {

struct WindowEntry {
    const char* name;
    void (*set)(CWnd*);
    CWnd* (*get)();
    int configSlot;  // 0: not one of SetConfig's
};

const WindowEntry kWindowEntries[] = {
    {"main control", &SetMainControl, &GetMainControl, 1},
    {"explorer view", &SetViewDisk, &GetViewDisk, 2},
    {"sign-up view", &SetViewUserInsert, &GetViewUserInsert, 3},
    {"login view", &SetViewLogin, &GetViewLogin, 4},
    {"active form", &SetActiveForm, &GetActiveForm, 5},
    {"host window", &SetHostWnd, &GetHostWnd, 6},
    {"transfer window", &SetTransferDlg, &GetTransferDlg, 0},
};

void ClearWindows() {
    for (const WindowEntry& e : kWindowEntries) e.set(nullptr);
}

}

TEST_CASE("Each window entry starts empty and returns what its setter stored, null included") {
    for (const WindowEntry& e : kWindowEntries) CHECK_MESSAGE(e.get() == nullptr, e.name);
    CWnd first, second;
    for (const WindowEntry& e : kWindowEntries) {
        INFO(e.name);
        e.set(&first);
        CHECK(e.get() == &first);
        e.set(&second);
        CHECK(e.get() == &second);
        // The entries are apart: setting one changed no other.
        for (const WindowEntry& other : kWindowEntries)
            if (&other != &e) CHECK_MESSAGE(other.get() != &second, other.name);
        e.set(nullptr);
        CHECK(e.get() == nullptr);
    }
}

TEST_CASE("SetConfig fills slots 1 to 6, ignores any other slot and always answers 0") {
    ClearWindows();
    CWnd windows[7];
    for (const WindowEntry& e : kWindowEntries) {
        if (!e.configSlot) continue;
        INFO(e.name);
        CHECK(SetConfig(e.configSlot, &windows[e.configSlot]) == 0);
        CHECK(e.get() == &windows[e.configSlot]);
    }
    CHECK(GetTransferDlg() == nullptr);  // no slot of the host's

    CWnd stranger;
    for (int slot : {0, 7, -1, 100}) {
        INFO("slot " << slot);
        CHECK(SetConfig(slot, &stranger) == 0);
        for (const WindowEntry& e : kWindowEntries) CHECK_MESSAGE(e.get() != &stranger, e.name);
    }

    // The host's start-up ends with slot 5 empty: no active form, nothing else touched.
    SetActiveForm(&stranger);
    CHECK(SetConfig(5, nullptr) == 0);
    CHECK(GetActiveForm() == nullptr);
    CHECK(GetMainControl() == &windows[1]);
    CHECK(GetHostWnd() == &windows[6]);
    ClearWindows();
}

TEST_CASE("The application type is the last one stored, 0 before any") {
    CHECK(GetAppType() == 0);
    for (int type : {1, 5, 4, 16}) {
        SetAppType(type);
        CHECK(GetAppType() == type);
    }
}

TEST_CASE("The socket slots return the socket their member holds now, and null without a slot or socket") {
    CHECK(GetMainSocket() == nullptr);
    CHECK(GetTransferSocket() == nullptr);  // before the transfer window has registered its member

    auto* a = reinterpret_cast<CQuarvSocket*>(0x10010);
    auto* b = reinterpret_cast<CQuarvSocket*>(0x10020);
    CQuarvSocket* mainMember = nullptr;
    CQuarvSocket* transferMember = a;
    SetMainSocket(&mainMember);
    SetTransferSocket(&transferMember);
    CHECK(GetMainSocket() == nullptr);  // the owner has not made its socket yet
    CHECK(GetTransferSocket() == a);

    // The owners replace their sockets: the getters follow without being told.
    mainMember = b;
    transferMember = b;
    CHECK(GetMainSocket() == b);
    CHECK(GetTransferSocket() == b);

    // The transfer window's name for the same setter.
    CQuarvSocket* smallMember = a;
    SetTransferSocketSlot(&smallMember);
    CHECK(GetTransferSocket() == a);

    SetMainSocket(nullptr);
    SetTransferSocket(nullptr);
    CHECK(GetMainSocket() == nullptr);
    CHECK(GetTransferSocket() == nullptr);
}
