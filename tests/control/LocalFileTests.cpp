// The local file list on scratch folders, as a person uses it inside a stand-in explorer view:
// what it shows, its drop query, keys and menu, rename, delete, new folder and the upload builder.
#include "tests/control/LocalFixtures.h"
#include "tests/control/DropFixtures.h"
#include "tests/control/DialogFixtures.h"
#include "tests/control/ExplorerFixtures.h"
#include "control/explorer/LocalFile.h"
#include "control/explorer/LocalDelete.h"
#include "control/explorer/RemoteItem.h"
#include "control/explorer/DragDropManager.h"
#include "control/dialogs/FolderNameDialogRes.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "common/QuarvText.h"
#include "common/TextUtil.h"
#include <fstream>
#include <iterator>

namespace {

// A stand-in explorer view and main control, the local list in the view showing a scratch folder.
// A test that uses the pointer holds it and keeps its view in front of the other tests' windows.
struct ListStand {
    explicit ListStand(bool pointer = false)
        : pointerLock(pointer ? std::make_unique<qvctl::PointerLock>() : nullptr),
          view(qvctl::Role::ExplorerView, true, 660, 440), main(qvctl::Role::MainControl) {
        view.SetWindowPos(nullptr, 30, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        if (pointer) qvctl::KeepInFront(view.m_hWnd);
        REQUIRE(list.CreateList(&view, CRect(10, 10, 650, 430)));
        list.InitColumns();
        qvtest::Pump(30);
    }
    ~ListStand() { SetAppType(0); }

    // Shows a folder as the view does: fill, then the folder's record.
    int Show(const std::wstring& path, DWORD options = 0) {
        std::unique_ptr<LOCALITEMDATA> item = qvctl::LocalItem(path);
        REQUIRE(item);
        item->Attributes = options;
        const int rows = list.FillFolder(item.get());
        list.SetParentItem(item->Convert());
        return rows;
    }
    int Row(const wchar_t* name) const {
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (list.GetItemText(i, 0) == name) return i;
        return -1;
    }
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        for (int i = 0; i < list.GetItemCount(); ++i) names.push_back(list.GetItemText(i, 0).GetString());
        return names;
    }
    void Select(std::initializer_list<const wchar_t*> names) {
        list.SetItemState(-1, 0, LVIS_SELECTED);
        for (const wchar_t* name : names) {
            const int row = Row(name);
            REQUIRE_MESSAGE(row >= 0, qvtest::Narrow(name));
            list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        }
    }
    // The middle of a row's name, in the list's client coordinates.
    CPoint RowPoint(int row) const {
        CRect r;
        list.GetItemRect(row, &r, LVIR_LABEL);
        return r.CenterPoint();
    }

    std::unique_ptr<qvctl::PointerLock> pointerLock;
    qvctl::ComScope com;
    qvtest::ScratchRegistry registry;
    qvtest::ScratchAppData appData;
    qvctl::EnglishTexts texts;
    qvtest::MessageBoxRecorder boxes;
    qvtest::ScratchFolder folder;
    qvctl::CStandIn view;
    qvctl::CStandIn main;
    CLocalFile list;
};

[[maybe_unused]] std::string Log(const qvtest::ScratchAppData& appData) {
    std::string all;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((appData.Path() + L"\\lumbrel\\*.log").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return all;
    do {
        std::ifstream in((appData.Path() + L"\\lumbrel\\" + found.cFileName).c_str(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return all;
}

int AttributeIcon(const wchar_t* name, DWORD attributes) {
    SHFILEINFOW info{};
    ::SHGetFileInfoW(name, attributes, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES);
    return info.iIcon;
}

CString AttributeType(const wchar_t* name, DWORD attributes) {
    SHFILEINFOW info{};
    ::SHGetFileInfoW(name, attributes, &info, sizeof(info), SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
    return info.szTypeName;
}

int RowImage(CListCtrl& list, int row) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    list.GetItem(&item);
    return item.iImage;
}

}

TEST_CASE("The local list shows a folder's items with their size, type and date, and hidden items only when asked") {
    ListStand s;
    REQUIRE(qvctl::MakeFile(s.folder.File(L"b.txt"), 5));
    REQUIRE(qvctl::MakeFile(s.folder.File(L"a.dat"), 3000));
    REQUIRE(qvctl::MakeFile(s.folder.File(L"secret.txt"), 1));
    REQUIRE(::SetFileAttributesW(s.folder.File(L"secret.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    REQUIRE(::CreateDirectoryW(s.folder.File(L"zeta").c_str(), nullptr));
    REQUIRE(::CreateDirectoryW(s.folder.File(L"Alpha").c_str(), nullptr));

    REQUIRE(s.Show(s.folder.Path()) == 4);
    CHECK(s.Names() == std::vector<std::wstring>{L"Alpha", L"zeta", L"a.dat", L"b.txt"});
    const struct { int width; int format; const wchar_t* text; } columns[] = {
        {150, LVCFMT_LEFT, L"Name"}, {130, LVCFMT_RIGHT, L"Size"}, {140, LVCFMT_LEFT, L"Type"}, {120, LVCFMT_LEFT, L"Modified"}};
    for (int i = 0; i < 4; ++i) {
        wchar_t text[64] = {};
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH | LVCF_FMT | LVCF_TEXT;
        column.pszText = text;
        column.cchTextMax = 64;
        REQUIRE(s.list.GetColumn(i, &column));
        CHECK(column.cx == columns[i].width);
        CHECK((column.fmt & LVCFMT_JUSTIFYMASK) == columns[i].format);
        CHECK(std::wstring(text) == columns[i].text);
    }
    const int file = s.Row(L"a.dat"), folder = s.Row(L"zeta");
    CHECK(s.list.GetItemText(file, 1) == GetSizeText(3000, SIZE_AUTO));
    CHECK(s.list.GetItemText(file, 2) == AttributeType(L"a.dat", FILE_ATTRIBUTE_ARCHIVE));
    CHECK(s.list.GetItemText(file, 3).GetLength() == 19);
    CHECK(s.list.GetItemText(file, 3).Left(4) == GetDateTimeText(0).Left(4));
    CHECK(s.list.GetItemText(folder, 1).IsEmpty());
    CHECK(s.list.GetItemText(folder, 3).GetLength() == 19);
    CHECK(RowImage(s.list, file) == AttributeIcon(L"a.dat", FILE_ATTRIBUTE_ARCHIVE));

    // The folder shown: its full path, no name, the current-folder bit.
    const FILEITEMDATA* current = s.list.GetCurrentFolder();
    REQUIRE(current);
    CHECK(std::wstring(current->Path) == s.folder.Path());
    CHECK(current->Name[0] == L'\0');
    CHECK(current->Flags == (FIF_CURRENT_FOLDER | FIF_LOCAL_FOLDER));

    // The shell's lists and the header's own font.
    qvtest::Pump(50);
    CHECK(s.list.SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL) != 0);
    CHECK(s.list.SendMessage(LVM_GETIMAGELIST, LVSIL_NORMAL) != 0);
    LOGFONTW font{};
    REQUIRE(::GetObjectW(reinterpret_cast<HFONT>(s.list.GetHeaderCtrl()->SendMessage(WM_GETFONT)), sizeof(font), &font));
    CHECK(std::wstring(font.lfFaceName) == L"굴림");

    // Hidden items when the folder's option asks for them, shown cut.
    REQUIRE(s.Show(s.folder.Path(), 4) == 5);
    const int hidden = s.Row(L"secret.txt");
    REQUIRE(hidden >= 0);
    CHECK(s.list.GetItemState(hidden, LVIS_CUT) == LVIS_CUT);
    CHECK(s.list.GetItemState(s.Row(L"b.txt"), LVIS_CUT) == 0);

    // A folder that cannot be listed leaves the rows as they were.
    LOCALITEMDATA nothing;
    CHECK(s.list.FillFolder(&nothing) == -1);
    CHECK(s.list.GetItemCount() == 5);
}


TEST_CASE("A file's icon and type come from its name and attributes: the file is not read for them") {
    ListStand s;
    // An icon file: read by the shell, it would give its own picture a place of its own.
    wchar_t module[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring skin(module);
    skin = skin.substr(0, skin.rfind(L'\\')) + L"\\res\\i_personal.ico";
    REQUIRE(::CopyFileW(skin.c_str(), s.folder.File(L"picture.ico").c_str(), FALSE));
    std::unique_ptr<LOCALITEMDATA> item = qvctl::LocalItem(s.folder.File(L"picture.ico"));
    REQUIRE(item);
    const int read = item->IDList.GetIconIndex(0), byName = AttributeIcon(L"*.ico", FILE_ATTRIBUTE_ARCHIVE);
    REQUIRE(read != byName);  // the shell's answer differs once it reads the file

    s.Show(s.folder.Path());
    const int row = s.Row(L"picture.ico");
    REQUIRE(row >= 0);
    CHECK(RowImage(s.list, row) == byName);
    CHECK(s.list.GetItemText(row, 2) == AttributeType(L"*.ico", FILE_ATTRIBUTE_ARCHIVE));
}

TEST_CASE("The drop query answers at the cursor: flags, record, current folder and row, with a folder highlighted") {
    ListStand s(true);
    REQUIRE(qvctl::MakeFile(s.folder.File(L"file.txt")));
    REQUIRE(::CreateDirectoryW(s.folder.File(L"inbox").c_str(), nullptr));
    s.Show(s.folder.Path());
    const int folder = s.Row(L"inbox"), file = s.Row(L"file.txt");
    auto ask = [&](LPARAM question) { return s.list.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, question); };

    CPoint p = s.RowPoint(folder);
    qvctl::PointAt(s.list.m_hWnd, p.x, p.y);
    CHECK(static_cast<DWORD>(ask(HITTEST_FLAGS)) == FIF_LOCAL_FOLDER);
    CHECK(s.list.GetItemState(folder, LVIS_DROPHILITED) == LVIS_DROPHILITED);
    CHECK(ask(HITTEST_UNHIGHLIGHT) == 0);
    CHECK(s.list.GetItemState(folder, LVIS_DROPHILITED) == 0);
    ask(HITTEST_FLAGS);
    auto* record = reinterpret_cast<FILEITEMDATA*>(ask(HITTEST_RECORD));
    REQUIRE(record);
    CHECK(record == s.list.GetRowItem(folder)->Convert());
    CHECK(std::wstring(record->Name) == L"inbox");
    CHECK(s.list.GetItemState(folder, LVIS_DROPHILITED) == 0);
    CHECK(ask(HITTEST_ITEM) == folder);
    CHECK(ask(HITTEST_FOLDER) == reinterpret_cast<LRESULT>(s.list.GetCurrentFolder()));
    CHECK(ask(7) == 0);

    p = s.RowPoint(file);
    qvctl::PointAt(s.list.m_hWnd, p.x, p.y);
    CHECK(static_cast<DWORD>(ask(HITTEST_FLAGS)) == FIF_LOCAL_FILE);
    CHECK(s.list.GetItemState(file, LVIS_DROPHILITED) == 0);

    // Below the rows: the folder shown.
    qvctl::PointAt(s.list.m_hWnd, 300, 380);
    CHECK(static_cast<DWORD>(ask(HITTEST_FLAGS)) == (FIF_CURRENT_FOLDER | FIF_LOCAL_FOLDER));
    CHECK(ask(HITTEST_RECORD) == reinterpret_cast<LRESULT>(s.list.GetCurrentFolder()));
    CHECK(ask(HITTEST_ITEM) == -1);
}

TEST_CASE("Delete names the items, removes files and folder trees, shows what failed and lists the folder again") {
    ListStand s;
    REQUIRE(qvctl::MakeFile(s.folder.File(L"one.txt")));
    REQUIRE(qvctl::MakeFile(s.folder.File(L"keep.txt")));
    REQUIRE(qvctl::MakeFile(s.folder.File(L"busy.txt")));
    REQUIRE(::CreateDirectoryW(s.folder.File(L"tree").c_str(), nullptr));
    REQUIRE(::CreateDirectoryW(s.folder.File(L"tree\\inner").c_str(), nullptr));
    REQUIRE(qvctl::MakeFile(s.folder.File(L"tree\\inner\\deep.txt")));
    REQUIRE(qvctl::MakeFile(s.folder.File(L"tree\\top.txt")));
    s.Show(s.folder.Path());

    // Cancel: nothing goes.
    s.Select({L"one.txt", L"tree"});
    s.boxes.Answer(IDCANCEL);
    s.list.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    REQUIRE(s.boxes.boxes.size() == 1);
    CHECK(s.boxes.boxes[0].text == FormatLangText(9383, L"\"tree\", \"one.txt\"").GetString());
    CHECK(s.boxes.boxes[0].caption == GetLangText(9382).GetString());
    CHECK(s.boxes.boxes[0].type == (MB_OKCANCEL | MB_ICONEXCLAMATION));
    CHECK(qvctl::Exists(s.folder.File(L"one.txt")));
    CHECK(qvctl::Exists(s.folder.File(L"tree\\inner\\deep.txt")));

    // A file another program holds open cannot go; the rest does, and the list shows what is left.
    HANDLE held = ::CreateFileW(s.folder.File(L"busy.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    REQUIRE(held != INVALID_HANDLE_VALUE);
    s.Select({L"one.txt", L"tree", L"busy.txt"});
    s.boxes.Answer(IDOK);
    s.list.SendMessage(WM_QUARV_COMMAND, MM_DELETE, 0);
    ::CloseHandle(held);
    REQUIRE(s.boxes.boxes.size() == 3);
    CHECK(s.boxes.boxes[1].text == FormatLangText(9383, L"\"tree\", \"busy.txt\", \"one.txt\"").GetString());
    CHECK(s.boxes.boxes[2].text.find(s.folder.File(L"busy.txt")) != std::wstring::npos);
    CHECK(s.boxes.boxes[2].text.find(GetLangText(9959).Left(10).GetString()) == 0);
    CHECK_FALSE(qvctl::Exists(s.folder.File(L"one.txt")));
    CHECK_FALSE(qvctl::Exists(s.folder.File(L"tree")));
    CHECK(qvctl::Exists(s.folder.File(L"busy.txt")));
    CHECK(s.Names() == std::vector<std::wstring>{L"busy.txt", L"keep.txt"});
}

TEST_CASE("Drives and the desktop's own folders are never deleted: links and junctions go without what they point to") {
    ListStand s;
    // The desktop's own items (Wine shows the host's root there) and the drives: refused as items,
    // without deleting anything.
    std::unique_ptr<LOCALITEMDATA> desktop = qvctl::SpecialItem(CSIDL_DESKTOP), drives = qvctl::SpecialItem(CSIDL_DRIVES);
    REQUIRE(desktop);
    REQUIRE(drives);
    CHECK_FALSE(IsDeletableLocalItem(*desktop));
    std::unique_ptr<LOCALITEMDATA> documents = qvctl::SpecialItem(CSIDL_PERSONAL);
    REQUIRE(documents);
    CHECK_FALSE(IsDeletableLocalItem(*documents));
    REQUIRE(s.list.FillFolder(desktop.get()) > 0);
    for (int row = 0; row < s.list.GetItemCount(); ++row) {
        INFO(qvtest::Narrow(s.list.GetItemText(row, 0)));
        CHECK_FALSE(IsDeletableLocalItem(*s.list.GetRowItem(row)));
    }
    REQUIRE(s.list.FillFolder(drives.get()) > 0);
    for (int row = 0; row < s.list.GetItemCount(); ++row) CHECK_FALSE(IsDeletableLocalItem(*s.list.GetRowItem(row)));
    // In the list: the computer's item, which has no path, is refused with its name.
    s.list.FillFolder(desktop.get());
    const int computer = s.Row(L"My Computer");
    REQUIRE(computer >= 0);
    s.list.SetItemState(computer, LVIS_SELECTED, LVIS_SELECTED);
    s.list.DeleteSelected();
    REQUIRE(s.boxes.boxes.size() == 1);
    CHECK(s.boxes.boxes[0].text == FormatLangText(9960, L"\"My Computer\"").GetString());
    CHECK(s.list.GetItemCount() > 0);

    // Links into a folder whose contents must stay. Wine makes no links (CreateSymbolicLink does
    // nothing), so the test's CMake makes them as the host's. Known Wine difference: Wine follows
    // the host's links whatever it is asked, so there they stay, shown as not removed, where
    // Windows removes them; what they point to stays in both.
    const std::wstring links = qvctl::LinkFixture();
    if (!qvctl::Exists(links + L"\\holder\\inside")) {
        MESSAGE("no link fixture (made when CTest starts): the link cases are left out");
        return;
    }
    const bool wine = ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    REQUIRE(s.Show(links) >= 1);
    s.Select({L"holder"});
    s.list.DeleteSelected();
    CHECK(qvctl::Exists(links + L"\\target\\precious.txt"));
    CHECK_FALSE(qvctl::Exists(links + L"\\holder\\own.txt"));
    CHECK(qvctl::Exists(links + L"\\holder") == wine);
    REQUIRE(s.boxes.boxes.size() == (wine ? 3u : 2u));
    if (wine) CHECK(s.boxes.boxes[2].text.find(L"holder\\inside") != std::wstring::npos);
    for (const wchar_t* link : {L"\\dirlink", L"\\filelink"}) {
        INFO(qvtest::Narrow(link));
        std::vector<CString> failures;
        RemoveLocalItem((links + link).c_str(), failures);
        CHECK(failures.size() == (wine ? 1u : 0u));
        CHECK(qvctl::Exists(links + link) == wine);
        CHECK(qvctl::Exists(links + L"\\target\\precious.txt"));
    }
}



