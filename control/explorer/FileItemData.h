#pragma once
// The record behind every row, node and current folder of the explorer controls. A plain
// fixed-size record: cleared whole, copied whole, never written to a file or the wire.
#include "frame/Frame.h"
#include "common/PathUtil.h"
#include "common/TextUtil.h"
#include <shlobj.h>
#include <cstring>
#include <cwchar>
#include <type_traits>

// Flags: kind, area and marker bits.
enum : DWORD {
    FIF_SERVER_FILE = 0x00000100,    // server file (type "F")
    FIF_SERVER_FOLDER = 0x00000200,  // server folder (type "D")
    FIF_SHARED = 0x00000400,         // its "info" record says "spath" "true"
    FIF_SEARCH_ROW = 0x00000800,     // row of a search result (with FIF_SERVER_FILE)
    FIF_LOCAL_FILE = 0x00001000,
    FIF_LOCAL_FOLDER = 0x00002000,
    FIF_LOCAL_OTHER = 0x00004000,    // drives, floppies, virtual shell items
    FIF_NUM_ZERO = 0x00010000,       // server entry whose "num" is present and 0
    FIF_NUM_SET = 0x00020000,        // server entry whose "num" is present and not 0
    FIF_RESERVED = 0x00040000,
    FIF_NO_NUM = 0x00080000,         // tree node without "num"; list row outside the personal area
    FIF_AREA_ADMIN = 0x00100000,
    FIF_AREA_PC = 0x00800000,
    FIF_AREA_PERSONAL = 0x01000000,
    FIF_AREA_GROUP = 0x02000000,
    FIF_AREA_USER = 0x04000000,
    FIF_AREA_RESERVED = 0x08000000,
    FIF_ROOT = 0x10000000,           // a root of the remote tree, and the desktop record
    FIF_CURRENT_FOLDER = 0x80000000, // the folder a list is showing

    FIF_AREA_MASK = 0x0F900000,      // inherited by list rows from the folder they are in
    FIF_ANY_ITEM = 0x00003300,       // any file or folder, local or server
    FIF_DESKTOP = FIF_ROOT | FIF_LOCAL_FOLDER,
};

// Rights: the bits the drop rules read; the context menu and toolbar read others.
enum : DWORD {
    FIR_WRITE = 0x00000002,  // may be written into (drop, upload, copy or move target)
    FIR_READ = 0x00000004,   // may be dragged out (copied, moved, downloaded)
    FIR_ALL = 0xFFFFFFFF,    // local items and the desktop
};

struct FILEITEMDATA {
    int Index;
    DWORD Flags;
    LONGLONG Size;
    // Local item: the shell attributes its folder reports. Server item: a nested record
    // (CQuarvParse*) owned by this record, or 0.
    ULONG_PTR Info;
    int Parent;
    DWORD Rights;
    wchar_t Date[22];
    wchar_t ID[32];
    wchar_t Name[MAX_PATH];
    wchar_t Path[MAX_PATH];
    wchar_t Alias[128];
    wchar_t SP[MAX_PATH];

    FILEITEMDATA() { Clear(); }
    void Clear() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

    // Copies a text into one of the fields, cut to the field's capacity less the terminator.
    template <size_t N>
    static void SetText(wchar_t (&field)[N], LPCWSTR text) {
        size_t n = text ? std::wcslen(text) : 0;
        if (n > N - 1) n = N - 1;
        if (n) std::wmemcpy(field, text, n);
        field[n] = L'\0';
    }
};

// The bit copy the explorer relies on.
static_assert(std::is_trivially_copyable<FILEITEMDATA>::value, "FILEITEMDATA is copied as one block");

// The desktop folder as a drop target: one record per module. A nonzero flag fills it again first.
inline FILEITEMDATA* GetDesktopItem(int refresh) {
    static FILEITEMDATA desktop;
    if (refresh) {
        desktop.Clear();
        desktop.Flags = FIF_DESKTOP;
        desktop.Rights = FIR_ALL;
        FILEITEMDATA::SetText(desktop.Date, GetDateTimeText(0));
        wchar_t path[MAX_PATH] = {};
        if (!::SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE)) path[0] = L'\0';
        FILEITEMDATA::SetText(desktop.Name, GetFileName(path, FALSE));
        FILEITEMDATA::SetText(desktop.Path, GetFolderPath(path, FALSE));
    }
    return &desktop;
}
