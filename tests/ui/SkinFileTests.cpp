// The skin folder beside the programs: every file the windows load is there, opens with the
// system's picture loader, has the size the windows are laid out for and keeps its see-through
// colour; skin.ini holds every colour the windows ask for.
#include "tests/support/TestSupport.h"
#include <olectl.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The rows come from SkinFiles.inc. Width and height are in pixels and are compared for pictures
// only, since icons are checked for three fixed sizes instead.
struct SkinFile { const wchar_t* name; int width; int height; };
const SkinFile kSkinFiles[] = {
#include "SkinFiles.inc"
};

// Every picture and icon file that a window or the skin table loads from the skin folder.
const wchar_t* const kNamedFiles[] = {
    L"_down3.bmp", L"_up3.bmp", L"_style.bmp", L"_prev.bmp", L"_next.bmp", L"_up1.bmp", L"_search.bmp", L"_folder.bmp",
    L"m_option0.bmp", L"m_option1.bmp", L"m_login0.bmp", L"m_login1.bmp", L"m_delete0.bmp", L"m_delete1.bmp",
    L"m_download0.bmp", L"m_download1.bmp", L"m_help0.bmp", L"m_help1.bmp", L"m_make0.bmp", L"m_make1.bmp",
    L"m_upload0.bmp", L"m_upload1.bmp", L"m_manager0.bmp", L"m_manager1.bmp", L"m_home0.bmp", L"m_home1.bmp",
    L"m_mail0.bmp", L"m_mail1.bmp", L"m_notice0.bmp", L"m_notice1.bmp",
    L"bg1.bmp", L"bg2.bmp", L"bg3.bmp", L"bg_transfer.gif", L"bg_option.gif", L"bg_confirm.gif", L"bg_blink.gif",
    L"bg_login.gif", L"bg_button.gif", L"bg_insert.gif", L"bg_start.gif", L"graph0.gif", L"graph1.gif",
    L"i_ownbay.ico", L"i_system.ico", L"i_depart.ico", L"i_personal.ico", L"i_user.ico", L"i_share.ico",
    L"i_ushare.ico", L"i_notice.ico",
    L"o_domain.bmp", L"o_file.bmp", L"o_filelog.bmp", L"o_monitor.bmp", L"o_notice.bmp", L"o_server.bmp",
    L"o_sharing.bmp", L"o_userinfo.bmp", L"o_usermanager.bmp", L"o_useroption.bmp", L"o_log.bmp", L"o_mail.bmp",
    L"o_list.bmp",
    L"b_notice.bmp", L"b_user.bmp", L"b_users.bmp", L"b_open.bmp", L"b_close.bmp", L"b_root.bmp", L"b_sharing.bmp",
    L"b_backup0.bmp", L"b_backup1.bmp", L"b_transfer.bmp",
    L"t_start.bmp", L"t_trans.bmp", L"t_delete.bmp", L"t_complete.bmp", L"t_change.bmp", L"t_config.bmp",
    L"t_but01.bmp", L"t_but02.bmp", L"t_but04.bmp", L"t_apply.bmp", L"t_cancel.bmp",
};

std::wstring SkinFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.erase(folder.find_last_of(L'\\') + 1);
    return folder + L"res\\";
}

// An empty result stands for a file that can't be opened, an empty file and a failed read alike,
// so callers must test for it before they index into the bytes.
std::vector<BYTE> ReadAll(const std::wstring& path) {
    std::vector<BYTE> bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    DWORD size = GetFileSize(file, nullptr), read = 0;
    bytes.resize(size);
    // A short read counts as a failure too. Otherwise the tail of the buffer would be zeros that
    // look like file content.
    if (size == 0 || !::ReadFile(file, bytes.data(), size, &read, nullptr) || read != size) bytes.clear();
    CloseHandle(file);
    return bytes;
}

// The system's picture loader over a copy of the bytes, as the program's picture class uses it.
struct LoadedPicture {
    // Owned by this object and released in the destructor. It stays null when the memory or the
    // stream can't be had, so tests check it before use.
    IPicture* picture = nullptr;
    explicit LoadedPicture(const std::vector<BYTE>& bytes) {
        // CreateStreamOnHGlobal needs a moveable block, which is why the bytes are copied into one
        // rather than streamed from the vector.
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        if (!memory) return;
        std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
        GlobalUnlock(memory);
        IStream* stream = nullptr;
        // TRUE hands the block to the stream, whose last release frees it. Only when no stream was
        // made does the block still have to be freed here.
        if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) { GlobalFree(memory); return; }
        OleLoadPicture(stream, static_cast<LONG>(bytes.size()), FALSE, IID_IPicture, reinterpret_cast<void**>(&picture));
        stream->Release();
    }
    ~LoadedPicture() { if (picture) picture->Release(); }
    // A copy would hold the same pointer without a reference of its own, and the two destructors
    // would release it twice.
    LoadedPicture(const LoadedPicture&) = delete;
    LoadedPicture& operator=(const LoadedPicture&) = delete;
};

// The picture reports its size in hundredths of a millimetre, 2540 to the inch, so the screen's
// resolution turns it back into pixels. At 96 dots per inch a width of 423 gives 423 * 96 / 2540 =
// 15.99, which MulDiv rounds to 16; plain integer division would give 15.
SIZE PixelSize(IPicture* picture) {
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    HDC screen = GetDC(nullptr);
    SIZE size = {MulDiv(w, GetDeviceCaps(screen, LOGPIXELSX), 2540), MulDiv(h, GetDeviceCaps(screen, LOGPIXELSY), 2540)};
    ReleaseDC(nullptr, screen);
    return size;
}

// The length test comes first because the subtraction is unsigned and would wrap round for a text
// shorter than the tail. The comparison is case-sensitive, so .ICO doesn't match .ico.
bool EndsWith(const std::wstring& text, const wchar_t* tail) {
    size_t n = wcslen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// The colour a window leaves out when it draws the picture, or CLR_INVALID when it draws all of it.
COLORREF KeyColour(const std::wstring& name) {
    // This test must stay ahead of the one for t_ below, or t_but01.bmp would be taken for a
    // white-keyed picture like t_start.bmp. Searching backwards from position 0 can match only at
    // the start of the name, so rfind serves as a prefix test.
    if (name.rfind(L"t_but", 0) == 0) return RGB(255, 255, 0);             // title-bar buttons: 0x00FFFF
    if (name.rfind(L"o_", 0) == 0 || name.rfind(L"b_", 0) == 0) return RGB(0, 0, 0);  // image lists: black mask
    // The lone underscore matches names that begin with it, such as _up1.bmp, and not those that
    // merely contain one. So bg_button.gif is named in full, while bg_login.gif falls through to
    // CLR_INVALID.
    if (name.rfind(L"m_", 0) == 0 || name.rfind(L"t_", 0) == 0 || name.rfind(L"_", 0) == 0 || name == L"bg_button.gif")
        return RGB(255, 255, 255);
    return CLR_INVALID;
}

// Declared first in a test, it is destroyed last, so COM stays up until the pictures loaded after
// it have been released.
struct ComScope {
    ComScope() { CoInitialize(nullptr); }
    ~ComScope() { CoUninitialize(); }
};

}  // namespace

TEST_CASE("skin folder: every file the windows name is drawn, listed once, with its size") {
    const std::wstring folder = SkinFolder();
    for (const wchar_t* name : kNamedFiles) {
        CAPTURE(qvtest::Narrow(name));
        // Counting rather than searching catches both mistakes: a name left out of the table gives
        // 0 and a name entered twice gives 2.
        int listed = 0;
        for (const SkinFile& file : kSkinFiles) listed += wcscmp(file.name, name) == 0;
        CHECK(listed == 1);
        CHECK(GetFileAttributesW((folder + name).c_str()) != INVALID_FILE_ATTRIBUTES);
    }
    // The names are distinct and each must be listed once, so equal lengths mean that the table
    // holds no entry beyond them.
    CHECK(std::size(kSkinFiles) == std::size(kNamedFiles));
}

TEST_CASE("skin folder: pictures open with the system loader at their size, key colour in the corner") {
    ComScope com;
    const std::wstring folder = SkinFolder();
    for (const SkinFile& file : kSkinFiles) {
        const std::wstring name = file.name;
        // Icons hold several sizes and no key colour, so they have a test of their own.
        if (EndsWith(name, L".ico")) continue;
        CAPTURE(qvtest::Narrow(file.name));
        std::vector<BYTE> bytes = ReadAll(folder + name);
        REQUIRE(!bytes.empty());
        LoadedPicture loaded(bytes);
        REQUIRE(loaded.picture != nullptr);
        SHORT type = 0;
        loaded.picture->get_Type(&type);
        CHECK(type == PICTYPE_BITMAP);
        // The size is checked twice: here as the picture reports it, through a conversion that
        // rounds, and further down from the bitmap itself, which doesn't depend on the screen's
        // resolution.
        SIZE size = PixelSize(loaded.picture);
        CHECK(size.cx == file.width);
        CHECK(size.cy == file.height);

        OLE_HANDLE handle = 0;
        // The bitmap still belongs to the picture, so it is not deleted here and is valid only
        // while the loaded picture lives.
        loaded.picture->get_Handle(&handle);
        HBITMAP bitmap = reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle));
        REQUIRE(bitmap != nullptr);
        BITMAP info = {};
        GetObjectW(bitmap, sizeof info, &info);
        CHECK(info.bmWidth == file.width);
        CHECK(info.bmHeight == file.height);
        COLORREF key = KeyColour(name);
        if (key != CLR_INVALID) {
            HDC dc = CreateCompatibleDC(nullptr);
            // A pixel can be read only while the bitmap is selected into a device context. The old
            // object goes back before the context is deleted, so that the picture's bitmap is free
            // again.
            HGDIOBJ old = SelectObject(dc, bitmap);
            // GetPixel gives CLR_INVALID when it fails. That can't equal the key, which was just
            // tested against it, so a failed read fails the check.
            COLORREF corner = GetPixel(dc, 0, 0);
            SelectObject(dc, old);
            DeleteDC(dc);
            CHECK(corner == key);
        }
    }
}

TEST_CASE("skin folder: icons hold 16, 32 and 48 pixel forms and load as icons") {
    ComScope com;
    const std::wstring folder = SkinFolder();
    for (const SkinFile& file : kSkinFiles) {
        const std::wstring name = file.name;
        if (!EndsWith(name, L".ico")) continue;
        CAPTURE(qvtest::Narrow(file.name));
        std::vector<BYTE> bytes = ReadAll(folder + name);
        // An icon file starts with a 6-byte header followed by 16-byte entries, so three entries
        // end at byte 54. Anything longer makes the fixed offsets below readable.
        REQUIRE(bytes.size() > 6 + 3 * 16);
        const WORD count = *reinterpret_cast<const WORD*>(&bytes[4]);
        REQUIRE(count == 3);
        // The first byte of an entry is its width, and the entries start at offsets 6, 22 and 38.
        // The check therefore also fixes their order in the file.
        CHECK(bytes[6] == 16);
        CHECK(bytes[6 + 16] == 32);
        CHECK(bytes[6 + 32] == 48);
        // LoadImage can stretch another form to the size asked for, so loading alone would not
        // prove that a form exists. The directory bytes above show that, and this loop shows that
        // the icon loads at each size.
        for (int size : {16, 32, 48}) {
            HICON icon = static_cast<HICON>(LoadImageW(nullptr, (folder + name).c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE));
            REQUIRE(icon != nullptr);
            ICONINFO info = {};
            // GetIconInfo makes new bitmaps for the caller, so both are deleted below along with
            // the icon. A monochrome icon has no colour bitmap; the width then stays 0 and the
            // check fails.
            REQUIRE(GetIconInfo(icon, &info));
            BITMAP colour = {};
            GetObjectW(info.hbmColor, sizeof colour, &colour);
            CHECK(colour.bmWidth == size);
            if (info.hbmColor) DeleteObject(info.hbmColor);
            if (info.hbmMask) DeleteObject(info.hbmMask);
            DestroyIcon(icon);
        }
        LoadedPicture loaded(bytes);
        REQUIRE(loaded.picture != nullptr);
        SHORT type = 0;
        loaded.picture->get_Type(&type);
        CHECK(type == PICTYPE_ICON);
    }
}

TEST_CASE("skin folder: skin.ini gives every colour the windows ask for") {
    std::ifstream in(qvtest::Narrow((SkinFolder() + L"skin.ini").c_str()));
    REQUIRE(in.good());
    std::vector<int> ids;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Besides comments and blank lines this drops lines too short to hold a four-digit id and
        // its separator. It also keeps the offset of 5 below inside the string.
        if (line.empty() || line[0] == '#' || line.size() < 5) continue;
        int id = 0, r = -1, g = -1, b = -1;
        CAPTURE(line);
        REQUIRE(std::sscanf(line.c_str(), "%4d", &id) == 1);
        // In "2240 255,255,255" the id fills characters 0 to 3 and character 4 is skipped unread,
        // so the separator can be anything. The colour is read from character 5.
        REQUIRE(std::sscanf(line.c_str() + 5, "%d,%d,%d", &r, &g, &b) == 3);
        CHECK((r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255));
        ids.push_back(id);
    }
    const int wanted[] = {1000, 2231, 2232, 2233, 2234, 2235, 2236, 2237, 2238, 2240, 2241, 2242, 2243, 2244,
                          2260, 2261, 2262, 2270, 2271, 2272, 4020, 5050, 5070};
    for (int id : wanted) {
        CAPTURE(id);
        // A colour must be there exactly once, so a missing id and a repeated one both fail. Ids
        // in the file that aren't wanted here are let through.
        int found = 0;
        for (int have : ids) found += have == id;
        CHECK(found == 1);
    }
}

TEST_CASE("program icons: the generated icons embed with all three sizes") {
    for (const wchar_t* name : {L"QV_SKIN_LUMBREL", L"QV_SKIN_CONTROL", L"QV_SKIN_TRANSFER", L"QV_SKIN_UPDATE"}) {
        CAPTURE(qvtest::Narrow(name));
        HRSRC group = FindResourceW(nullptr, name, MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
        REQUIRE(group != nullptr);
        // The data belongs to the loaded module and is not freed. A group icon resource starts
        // with the same 6-byte header as an icon file, so its count is also at offset 4.
        const BYTE* dir = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, group)));
        REQUIRE(dir != nullptr);
        CHECK(*reinterpret_cast<const WORD*>(dir + 4) == 3);
        for (int size : {16, 32, 48}) {
            // The name is looked up in the test program's own resources. Without LR_SHARED each
            // load makes an icon that has to be destroyed.
            HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_ICON, size, size, 0));
            CHECK(icon != nullptr);
            if (icon) DestroyIcon(icon);
        }
    }
}
