// The local file list on scratch folders, as a person uses it inside a stand-in explorer view:
// what it shows, its drop query, keys and menu, rename, delete, new folder and the upload builder.
#include "tests/control/LocalFixtures.h"
#include "tests/control/DropFixtures.h"
#include "tests/control/DialogFixtures.h"
#include "tests/control/ExplorerFixtures.h"
#include "tests/common/PipeFixtures.h"
#include "common/QuarvBase.h"
#include "control/explorer/LocalFile.h"
#include "control/explorer/InfoList.h"
#include "control/explorer/ControlMenu.h"
#include "control/explorer/DragDropManager.h"
#include "control/explorer/LocalDelete.h"
#include "control/explorer/RemoteItem.h"
#include "control/explorer/DragDropManager.h"
#include "control/dialogs/FolderNameDialogRes.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "common/QuarvText.h"
#include "common/TextUtil.h"

namespace {

// A view stand-in that also keeps the buttons' WM_COMMAND (the menu's Upload presses one).
class CommandView : public qvctl::CStandIn {
public:
    CommandView() : CStandIn(qvctl::Role::ExplorerView, true, 660, 440) {}
    std::vector<std::pair<WPARAM, LPARAM>> buttons;

protected:
    // For a button the LPARAM is its window handle, so keeping both values lets a test tell which
    // control was pressed. TRUE ends the handling here.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        buttons.emplace_back(wParam, lParam);
        return TRUE;
    }
};

// A stand-in explorer view and main control, the local list in the view showing a scratch folder.
// A test that uses the pointer holds it and keeps its view in front of the other tests' windows.
struct ListStand : qvctl::LocalStand {
    explicit ListStand(bool pointer = false) : LocalStand(pointer) {
        view.SetWindowPos(nullptr, 30, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        if (pointer) qvctl::KeepInFront(view.m_hWnd);
        else qvctl::KeepBehind(view.m_hWnd);
        // The columns go into the list's window, so it has to exist before InitColumns. The pump
        // then lets messages posted during creation run before the test starts to count what the
        // view receives.
        REQUIRE(list.CreateList(&view, CRect(10, 10, 650, 430)));
        list.InitColumns();
        qvtest::Pump(30);
    }
    // The application type is shared by the whole program. Putting 0 back in the destructor covers
    // a test that a failed REQUIRE leaves by exception, so an embedded type does not reach the
    // next test.
    ~ListStand() { SetAppType(0); }

    // Shows a folder as the view does: fill, then the folder's record.
    int Show(const std::wstring& path, DWORD options = 0) {
        std::unique_ptr<LOCALITEMDATA> item = qvctl::LocalItem(path);
        REQUIRE(item);
        // The option for hidden items travels in the record's attributes: for the same folder 0
        // gives four rows and 4 gives five in the first test below.
        item->Attributes = options;
        const int rows = list.FillFolder(item.get());
        // The fill makes the rows; this record is what GetCurrentFolder, and with it the drop
        // query below the rows, answers from.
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
        // A list view takes row -1 as all rows, so this clears any earlier selection and leaves
        // just the given names selected.
        list.SetItemState(-1, 0, LVIS_SELECTED);
        for (const wchar_t* name : names) {
            const int row = Row(name);
            // A name not in the list gives -1, which SetItemState would take as all rows. Stopping
            // here keeps a misspelt name from selecting the whole list, which matters in the tests
            // that delete.
            REQUIRE_MESSAGE(row >= 0, qvtest::Narrow(name));
            list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        }
    }
    // The middle of a row's name, in the list's client coordinates.
    CPoint RowPoint(int row) const {
        // LVIR_LABEL bounds the name without the icon and the other columns, so the centre lies on
        // the part of the row that clicks and drags are aimed at.
        CRect r;
        list.GetItemRect(row, &r, LVIR_LABEL);
        return r.CenterPoint();
    }

    CommandView view;
    CLocalFile list;
};


// With SHGFI_USEFILEATTRIBUTES the shell answers from the extension and the attributes without
// looking at the disk, so a pattern such as "*.ico" serves as well as a real name. The result is a
// place in the system image list, the same numbering the rows' images are compared in.
int AttributeIcon(const wchar_t* name, DWORD attributes) {
    SHFILEINFOW info{};
    ::SHGetFileInfoW(name, attributes, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES);
    return info.iIcon;
}

// The same lookup for the type column. The text is copied into the returned CString before the
// local structure goes.
CString AttributeType(const wchar_t* name, DWORD attributes) {
    SHFILEINFOW info{};
    ::SHGetFileInfoW(name, attributes, &info, sizeof(info), SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
    return info.szTypeName;
}

// The middle of a window in screen coordinates, which is what the mouse helpers take.
POINT DropViewPoint(CWnd& wnd) {
    CRect r;
    wnd.GetClientRect(&r);
    return qvctl::ScreenPoint(wnd.m_hWnd, r.Width() / 2, r.Height() / 2);
}

// Only the image is asked for through the mask; subitem 0 from the zeroed structure is the column
// that carries it.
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

    // Five items are on the disk, but secret.txt is hidden, so the fill reports four. zeta was
    // made before Alpha and b.txt before a.dat, so the expected order, folders first and each
    // group by name, cannot come from the order of creation.
    REQUIRE(s.Show(s.folder.Path()) == 4);
    CHECK(s.Names() == std::vector<std::wstring>{L"Alpha", L"zeta", L"a.dat", L"b.txt"});
    const struct { int width; int format; const wchar_t* text; } columns[] = {
        {150, LVCFMT_LEFT, L"Name"}, {130, LVCFMT_RIGHT, L"Size"}, {140, LVCFMT_LEFT, L"Type"}, {120, LVCFMT_LEFT, L"Date"}};
    for (int i = 0; i < 4; ++i) {
        wchar_t text[64] = {};
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH | LVCF_FMT | LVCF_TEXT;
        column.pszText = text;
        column.cchTextMax = 64;
        REQUIRE(s.list.GetColumn(i, &column));
        CHECK(column.cx == columns[i].width);
        // The format can carry further bits beside the justification, so it is masked before the
        // comparison.
        CHECK((column.fmt & LVCFMT_JUSTIFYMASK) == columns[i].format);
        CHECK(std::wstring(text) == columns[i].text);
    }
    const int file = s.Row(L"a.dat"), folder = s.Row(L"zeta");
    CHECK(s.list.GetItemText(file, 1) == GetSizeText(3000, SIZE_AUTO));
    CHECK(s.list.GetItemText(file, 2) == AttributeType(L"a.dat", FILE_ATTRIBUTE_ARCHIVE));
    // A date such as "2024-01-02 03:04:05" has 19 characters. Just the first four, the year, are
    // compared with the clock's text, because the seconds may have moved on since the file was
    // made.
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
    // A window on the system font answers WM_GETFONT with null, and GetObjectW then returns 0. The
    // REQUIRE therefore also fails when the header was given no font of its own.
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
    // -1 stands for a folder that could not be listed, which differs from 0 for one without items.
    // The five rows are those of the fill before.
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
    // Keeps the check below meaningful: if both lookups gave the same place, a list that reads the
    // file would pass as well as one that goes by the name.
    REQUIRE(read != byName);  // the shell's answer differs once it reads the file

    s.Show(s.folder.Path());
    const int row = s.Row(L"picture.ico");
    REQUIRE(row >= 0);
    CHECK(RowImage(s.list, row) == byName);
    CHECK(s.list.GetItemText(row, 2) == AttributeType(L"*.ico", FILE_ATTRIBUTE_ARCHIVE));
}

TEST_CASE("The drop query answers at the cursor: flags, record, current folder and row, with a folder highlighted" * doctest::test_suite("alone")) {
    ListStand s(true);
    REQUIRE(qvctl::MakeFile(s.folder.File(L"file.txt")));
    REQUIRE(::CreateDirectoryW(s.folder.File(L"inbox").c_str(), nullptr));
    s.Show(s.folder.Path());
    const int folder = s.Row(L"inbox"), file = s.Row(L"file.txt");
    // The question goes in the LPARAM and no point is passed: the answer depends on where the real
    // cursor is, so PointAt has to come before each group of questions.
    auto ask = [&](LPARAM question) { return s.list.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, question); };

    CPoint p = s.RowPoint(folder);
    qvctl::PointAt(s.list.m_hWnd, p.x, p.y);
    // Asking for the flags has an effect besides its answer: it highlights the folder row under
    // the cursor. The highlight stays until another question or the end of the drag takes it away.
    CHECK(static_cast<DWORD>(ask(HITTEST_FLAGS)) == FIF_LOCAL_FOLDER);
    CHECK(s.list.GetItemState(folder, LVIS_DROPHILITED) == LVIS_DROPHILITED);
    CHECK(ask(HITTEST_UNHIGHLIGHT) == 0);
    CHECK(s.list.GetItemState(folder, LVIS_DROPHILITED) == 0);
    // Asked again to bring the highlight back, so that the next question can be seen to clear it
    // by itself.
    ask(HITTEST_FLAGS);
    auto* record = reinterpret_cast<FILEITEMDATA*>(ask(HITTEST_RECORD));
    REQUIRE(record);
    // Compared by address: the answer is the record of the row's own item, not merely one with the
    // same name.
    CHECK(record == s.list.GetRowItem(folder)->Convert());
    CHECK(std::wstring(record->Name) == L"inbox");
    CHECK(s.list.GetItemState(folder, LVIS_DROPHILITED) == 0);
    CHECK(ask(HITTEST_ITEM) == folder);
    CHECK(ask(HITTEST_FOLDER) == reinterpret_cast<LRESULT>(s.list.GetCurrentFolder()));
    // A question the list does not know is answered with 0.
    CHECK(ask(7) == 0);

    p = s.RowPoint(file);
    qvctl::PointAt(s.list.m_hWnd, p.x, p.y);
    CHECK(static_cast<DWORD>(ask(HITTEST_FLAGS)) == FIF_LOCAL_FILE);
    // A file row answers with its own flags but is not highlighted, since nothing can be dropped
    // into a file.
    CHECK(s.list.GetItemState(file, LVIS_DROPHILITED) == 0);

    // Below the rows: the folder shown.
    qvctl::PointAt(s.list.m_hWnd, 300, 380);
    // No row lies at this point. Flags and record fall back to the folder shown, so a drop on the
    // empty area still has a folder to go to, while the row number says -1.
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
    // The answer is set before the key. SendMessage returns only when the list has dealt with the
    // key, message box included, so there is no later moment to give it.
    s.boxes.Answer(IDCANCEL);
    s.list.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    REQUIRE(s.boxes.boxes.size() == 1);
    // The names follow the order of the rows, folders first: "tree" leads although Select was
    // given one.txt before it.
    CHECK(s.boxes.boxes[0].text == FormatLangText(9383, L"\"tree\", \"one.txt\"").GetString());
    CHECK(s.boxes.boxes[0].caption == GetLangText(9382).GetString());
    CHECK(s.boxes.boxes[0].type == (MB_OKCANCEL | MB_ICONEXCLAMATION));
    CHECK(qvctl::Exists(s.folder.File(L"one.txt")));
    CHECK(qvctl::Exists(s.folder.File(L"tree\\inner\\deep.txt")));

    // A file another program holds open cannot go; the rest does, and the list shows what is left.
    HANDLE held = ::CreateFileW(s.folder.File(L"busy.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Share mode 0 refuses other openings of the file, deletion included, for as long as the
    // handle is open. This makes busy.txt the one item of the three that has to fail.
    REQUIRE(held != INVALID_HANDLE_VALUE);
    s.Select({L"one.txt", L"tree", L"busy.txt"});
    s.boxes.Answer(IDOK);
    s.list.SendMessage(WM_QUARV_COMMAND, MM_DELETE, 0);
    ::CloseHandle(held);
    // Three boxes by now: the question cancelled above, the question answered with OK and the
    // report of what could not be removed.
    REQUIRE(s.boxes.boxes.size() == 3);
    CHECK(s.boxes.boxes[1].text == FormatLangText(9383, L"\"tree\", \"busy.txt\", \"one.txt\"").GetString());
    CHECK(s.boxes.boxes[2].text.find(s.folder.File(L"busy.txt")) != std::wstring::npos);
    // Position 0 means the report begins with text 9959. Ten characters are enough to recognise it
    // and leave out the part where details are put in; the path is looked for anywhere in the
    // message.
    CHECK(s.boxes.boxes[2].text.find(GetLangText(9959).Left(10).GetString()) == 0);
    CHECK_FALSE(qvctl::Exists(s.folder.File(L"one.txt")));
    CHECK_FALSE(qvctl::Exists(s.folder.File(L"tree")));
    CHECK(qvctl::Exists(s.folder.File(L"busy.txt")));
    // Show was not called again, so the list has read the folder anew by itself, even though one
    // deletion failed.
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
    // The documents folder is an ordinary folder with a path on the disk, so having a path is not
    // enough to make an item deletable.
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
    // The single box is the refusal with text 9960: no question is asked first, which is why no
    // answer was set.
    REQUIRE(s.boxes.boxes.size() == 1);
    CHECK(s.boxes.boxes[0].text == FormatLangText(9960, L"\"My Computer\"").GetString());
    CHECK(s.list.GetItemCount() > 0);

    // Links into a folder whose contents must stay. Wine makes no links (CreateSymbolicLink does
    // nothing), so the test's CMake makes them as the host's. Known Wine difference: Wine follows
    // the host's links whatever it is asked, so there they stay, shown as not removed, where
    // Windows removes them; what they point to stays in both.
    const std::wstring links = qvctl::LinkFixture();
    // The links are made outside this program. When they are absent the test ends with a message,
    // and the checks above still count.
    if (!qvctl::Exists(links + L"\\holder\\inside")) {
        MESSAGE("no link fixture (made when CTest starts): the link cases are left out");
        return;
    }
    // Wine's ntdll exports this function and the one of Windows does not, so finding it tells
    // which of the two results to expect below.
    const bool wine = ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    REQUIRE(s.Show(links) >= 1);
    s.Select({L"holder"});
    s.list.DeleteSelected();
    // precious.txt lies behind the link and own.txt in holder itself. One staying while the other
    // goes shows that the deletion did run and stopped at the link.
    CHECK(qvctl::Exists(links + L"\\target\\precious.txt"));
    CHECK_FALSE(qvctl::Exists(links + L"\\holder\\own.txt"));
    // A folder with an entry left in it cannot be removed, so holder stays exactly where the link
    // inside it stays.
    CHECK(qvctl::Exists(links + L"\\holder") == wine);
    // The refusal of the computer's item was the first box and the question about holder is the
    // second. Where the link stays, the report of it makes a third.
    REQUIRE(s.boxes.boxes.size() == (wine ? 3u : 2u));
    if (wine) CHECK(s.boxes.boxes[2].text.find(L"holder\\inside") != std::wstring::npos);
    for (const wchar_t* link : {L"\\dirlink", L"\\filelink"}) {
        INFO(qvtest::Narrow(link));
        // RemoveLocalItem asks nothing and shows nothing; it adds what failed to this vector. A
        // new vector for each link makes the size, 1 or 0, speak for that link alone.
        std::vector<CString> failures;
        RemoveLocalItem((links + link).c_str(), failures);
        CHECK(failures.size() == (wine ? 1u : 0u));
        CHECK(qvctl::Exists(links + link) == wine);
        CHECK(qvctl::Exists(links + L"\\target\\precious.txt"));
    }
}




namespace {

// Ends the label editing of a row with a text and Enter, or with Esc for a null text.
void EditLabel(CLocalFile& list, int row, const wchar_t* text) {
    // MFC may hand out a temporary CEdit object, so the plain window handle is taken for the calls
    // that follow. The text has to be in the box before Enter ends the editing, and the pump
    // afterwards lets messages posted by the list arrive before the caller checks.
    CEdit* edit = list.EditLabel(row);
    REQUIRE(edit);
    HWND box = edit->GetSafeHwnd();
    if (text) ::SetWindowTextW(box, text);
    ::SendMessageW(box, WM_KEYDOWN, text ? VK_RETURN : VK_ESCAPE, 0);
    qvtest::Pump(20);
}

}

TEST_CASE("Rename refuses what the folder-name dialog refuses and gives the item its new name on the disk") {
    ListStand s;
    REQUIRE(qvctl::MakeFile(s.folder.File(L"plain.txt"), 3));
    s.Show(s.folder.Path());
    // The folder above the scratch folder, where "..\escape.txt" would land if the new name were
    // simply joined to the path: for C:\t\x this is C:\t.
    const std::wstring parent = s.folder.Path().substr(0, s.folder.Path().rfind(L'\\'));
    const struct { const wchar_t* text; bool refused; } refusals[] = {
        {L"..\\escape.txt", true}, {L"a;b.txt", true}, {L"sub/x.txt", true}, {L"con", true}, {L"trailing.", true},
        {L"PLAIN.TXT", false},  // the same name in another case: nothing to do
    };
    for (const auto& row : refusals) {
        INFO(qvtest::Narrow(row.text));
        // Boxes pile up over the loop, so the count is taken anew before each try. The five
        // refused names add one box each and PLAIN.TXT adds none.
        const size_t boxes = s.boxes.boxes.size();
        EditLabel(s.list, s.Row(L"plain.txt"), row.text);
        CHECK(s.boxes.boxes.size() == boxes + (row.refused ? 1 : 0));
        if (row.refused) CHECK(s.boxes.boxes.back().text == GetLangText(9962).GetString());
        CHECK(qvctl::Exists(s.folder.File(L"plain.txt")));
        // The row is looked up by its old name. Had the label kept the typed text, Row would give
        // -1, the text would be empty and the check would fail.
        CHECK(s.list.GetItemText(s.Row(L"plain.txt"), 0) == L"plain.txt");
    }
    CHECK_FALSE(qvctl::Exists(parent + L"\\escape.txt"));
    CHECK_FALSE(qvctl::Exists(s.folder.File(L"a;b.txt")));
    qvtest::Pump(20);
    // The request to list again may arrive after the editing has ended. It is pumped for first, so
    // that a late one would still be counted here.
    CHECK(s.view.Count(MM_LOCALOPEN) == 0);

    EditLabel(s.list, s.Row(L"plain.txt"), nullptr);  // Esc
    CHECK(qvctl::Exists(s.folder.File(L"plain.txt")));

    EditLabel(s.list, s.Row(L"plain.txt"), L"renamed.txt");
    CHECK_FALSE(qvctl::Exists(s.folder.File(L"plain.txt")));
    CHECK(qvctl::Exists(s.folder.File(L"renamed.txt")));
    // Waited for rather than checked at once, because the list's request can still be in the
    // message queue when the editing ends.
    REQUIRE(qvtest::PumpUntil([&] { return s.view.Count(MM_LOCALOPEN) == 1; }, 2000));
    CHECK(s.view.Last(MM_LOCALOPEN)->argument == 0);  // the view lists the folder again

    // A name the disk refuses is told.
    REQUIRE(qvctl::MakeFile(s.folder.File(L"taken.txt")));
    s.Show(s.folder.Path());
    EditLabel(s.list, s.Row(L"renamed.txt"), L"taken.txt");
    // Five refusals from the loop and this one make six. The message begins with text 9963 for the
    // old name, and what follows is left open.
    REQUIRE(s.boxes.boxes.size() == 6);
    CHECK(s.boxes.boxes.back().text.find(FormatLangText(9963, L"\"renamed.txt\"").GetString()) == 0);
}

TEST_CASE("New folder makes the name the dialog gives in the folder shown, and nothing without a folder of the disk") {
    ListStand s;
    s.Show(s.folder.Path());
    qvctl::ModalScript script;
    // NewFolder does not return while its dialog is up, so typing and pressing OK are laid down as
    // steps beforehand and run from inside the dialog.
    script.Then([](CWnd* dialog) { qvctl::Type(dialog, IDC_FOLDERNAME_EDIT, L"Reports 2024"); })
        .Then([](CWnd* dialog) { qvctl::Click(dialog, IDOK); });
    script.Run([&] {
        s.list.NewFolder();
        return INT_PTR(0);
    });
    CHECK(script.StepsRun() == 2);
    CHECK((::GetFileAttributesW(s.folder.File(L"Reports 2024").c_str()) & FILE_ATTRIBUTE_DIRECTORY));
    REQUIRE(qvtest::PumpUntil([&] { return s.view.Count(MM_LOCALSELECT) == 1; }, 2000));
    // Once the request to select has arrived, the one to list has to be there as well: a new row
    // can be selected only after it is in the list.
    CHECK(s.view.Count(MM_LOCALOPEN) == 1);
    CHECK(s.view.Last(MM_LOCALOPEN)->argument == 0);
    CHECK(s.view.Last(MM_LOCALSELECT)->argument == 0);

    // An empty name and Cancel make nothing.
    qvctl::ModalScript empty;
    empty.Then([](CWnd* dialog) { qvctl::Click(dialog, IDOK); });
    empty.Run([&] {
        s.list.NewFolder();
        return INT_PTR(0);
    });
    qvctl::ModalScript cancel;
    cancel.Then([](CWnd* dialog) {
        qvctl::Type(dialog, IDC_FOLDERNAME_EDIT, L"never");
        qvctl::Click(dialog, IDCANCEL);
    });
    cancel.Run([&] {
        s.list.NewFolder();
        return INT_PTR(0);
    });
    CHECK_FALSE(qvctl::Exists(s.folder.File(L"never")));
    qvtest::Pump(30);
    // Still the one request from the first folder: neither the empty name nor Cancel asked for
    // another listing. The pump before it gives a late one time to show.
    CHECK(s.view.Count(MM_LOCALOPEN) == 1);

    // A name already taken: the system's reason is shown and logged, and nothing is listed again.
    qvctl::ModalScript taken;
    taken.Then([](CWnd* dialog) {
        qvctl::Type(dialog, IDC_FOLDERNAME_EDIT, L"Reports 2024");
        qvctl::Click(dialog, IDOK);
    });
    taken.Run([&] {
        s.list.NewFolder();
        return INT_PTR(0);
    });
    REQUIRE(s.boxes.boxes.size() == 1);
    CHECK(s.boxes.boxes[0].text.find(FormatLangText(9953, L"\"Reports 2024\"").GetString()) == 0);
    CHECK(s.Log().find("CLocalFile::OnMenuNewFolder ") != std::string::npos);
    qvtest::Pump(30);
    CHECK(s.view.Count(MM_LOCALOPEN) == 1);

    // The computer's folder has no path: no dialog, nothing made beside the program.
    std::unique_ptr<LOCALITEMDATA> computer = qvctl::SpecialItem(CSIDL_DRIVES);
    REQUIRE(computer);
    // Filled by hand, because Show starts from a path and this folder has none.
    s.list.FillFolder(computer.get());
    s.list.SetParentItem(computer->Convert());
    CHECK(s.list.GetCurrentFolder()->Path[0] == L'\0');
    // A name of its own for this run, so a folder left by an earlier one cannot be taken for
    // something made here.
    const std::wstring name = qvtest::UniqueName(L"relative");
    qvctl::ModalScript none;
    none.Then([&](CWnd* dialog) {
        qvctl::Type(dialog, IDC_FOLDERNAME_EDIT, name.c_str());
        qvctl::Click(dialog, IDOK);
    });
    none.Run([&] {
        s.list.NewFolder();
        return INT_PTR(0);
    }, 1500);
    // The step would type the name and press OK, so a dialog that opened after all would be seen
    // here and again in the folder check below.
    CHECK(none.StepsRun() == 0);
    wchar_t working[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, working);
    // A name joined to an empty folder path would be relative, and Windows resolves that against
    // the working directory. That is where a wrongly made folder would turn up.
    CHECK_FALSE(qvctl::Exists(std::wstring(working) + L"\\" + name));
    // Nor a rename there (the new name would be relative) nor a property sheet of nothing.
    EditLabel(s.list, 0, name.c_str());
    CHECK_FALSE(qvctl::Exists(std::wstring(working) + L"\\" + name));
    s.list.ShowProperties(-1);
    CHECK(s.Log().find("Cannot Display Property.") == std::string::npos);
}

TEST_CASE("Keys: Delete to delete and F1 for help and F5 to list again and F10 (a system key) for the property sheet") {
    ListStand s;
    REQUIRE(qvctl::MakeFile(s.folder.File(L"one.txt")));
    s.Show(s.folder.Path());
    s.Select({L"one.txt"});
    // Selection and focus are separate states of a row, and selecting one does not focus it, so
    // both are given before the keys are pressed.
    s.list.SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    qvctl::PressKeyOn(s.list.m_hWnd, VK_F1);
    qvctl::PressKeyOn(s.list.m_hWnd, VK_F5);
    // Help and listing again are the view's work: the list passes both on, and the wait ends when
    // both have come.
    REQUIRE(qvtest::PumpUntil([&] { return s.view.Count(MM_HELP) == 1 && s.view.Count(MM_LOCALOPEN) == 1; }, 2000));
    CHECK(s.view.Last(MM_LOCALOPEN)->argument == 0);
    // Wine has no property sheets ("properties" fails with 87): the refusal is logged.
    qvctl::PressKeyOn(s.list.m_hWnd, VK_F10);
    CHECK(s.Log().find("Cannot Display Property.") != std::string::npos);
    // Cancelled, because this test is about the key reaching the question; the deletion itself has
    // a test of its own.
    s.boxes.Answer(IDCANCEL);
    qvctl::PressKeyOn(s.list.m_hWnd, VK_DELETE);
    REQUIRE(s.boxes.boxes.size() == 1);
    CHECK(s.boxes.boxes[0].text == FormatLangText(9383, L"\"one.txt\"").GetString());
}

TEST_CASE("The list relabels its columns in the new language, toggles its view and opens a folder row it is double-clicked on" * doctest::test_suite("alone")) {
    ListStand s;
    REQUIRE(::CreateDirectoryW(s.folder.File(L"inner").c_str(), nullptr));
    s.Show(s.folder.Path());
    REQUIRE(CQuarvText::Load(L"Korean") == 1);
    // The header keeps its own copy of the labels, so loading another language does not change
    // them. This message makes the list set them again from the texts now loaded.
    CHECK(s.list.SendMessage(WM_QUARV_COMMAND, MM_LANGUAGE, MM_REFRESH) == 0);
    wchar_t text[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = 64;
    s.list.GetColumn(0, &column);
    CHECK(std::wstring(text) == GetLangText(9801).GetString());
    // Guards the check before it: if the Korean texts had not been loaded, both of its sides would
    // be "Name" and still be equal.
    CHECK(std::wstring(text) != L"Name");
    // The texts are shared by the whole program, so English is put back here for the tests that
    // compare with English labels.
    REQUIRE(CQuarvText::Load(L"English (US)") == 1);

    CHECK((s.list.GetStyle() & LVS_TYPEMASK) == LVS_REPORT);
    s.list.ToggleView();
    CHECK((s.list.GetStyle() & LVS_TYPEMASK) == LVS_ICON);
    s.list.ToggleView();
    CHECK((s.list.GetStyle() & LVS_TYPEMASK) == LVS_REPORT);

    CHECK(s.list.SendMessage(WM_QUARV_COMMAND, MM_REFRESH, 0) == 0);
    const CPoint p = s.RowPoint(s.Row(L"inner"));
    // A double click as Windows delivers it: press, release, the double-click message in place of
    // the second press, release. They are posted because a list view can wait for the release
    // inside its handling of the press, so the release must already be in the queue.
    s.list.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    s.list.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    s.list.PostMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    s.list.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    REQUIRE(qvtest::PumpUntil([&] { return s.view.Count(MM_LOCALOPEN) == 1; }, 2000));
    // Here the argument is the item of the row to open, whereas 0 asks the view to list the folder
    // shown again.
    CHECK(s.view.Last(MM_LOCALOPEN)->argument == reinterpret_cast<LPARAM>(s.list.GetRowItem(s.Row(L"inner"))));
    CHECK(s.view.Count(MM_FOCUS) >= 1);
    CHECK(s.view.Last(MM_FOCUS)->argument == IDC_LOCAL_FILE);
    REQUIRE(qvtest::PumpUntil([&] { return s.view.Count(MM_REFRESH) == 1; }, 2000));
    CHECK(s.view.Last(MM_REFRESH)->argument == 0xC);
}


namespace {

// A right-click on a point of the list, the menu answered by the picker.
void RightClick(CLocalFile& list, CPoint at) {
    // The messages carry client coordinates, while the drop query goes by the real cursor in
    // screen coordinates. Both are set to the same spot, so either way of asking finds the same
    // row.
    POINT screen = at;
    list.ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    list.PostMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    list.PostMessage(WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    // The press and the release are handled in here, and so the menu opens in here. The picker
    // that answers it has to exist before this function is called.
    qvtest::Pump(100);
}

}

TEST_CASE("The right-click menu offers what the item allows and its commands act on the row clicked" * doctest::test_suite("alone")) {
    ListStand s(true);
    qvctl::MainSocket socket;
    CButton upload;
    // The menu's Upload works by pressing the view's button, so a child with the number 1004 has
    // to be there to be pressed.
    REQUIRE(upload.Create(L"Upload", WS_CHILD, CRect(0, 0, 10, 10), &s.view, 1004));
    REQUIRE(qvctl::MakeFile(s.folder.File(L"one.txt")));
    s.Show(s.folder.Path());
    CommandView& view = s.view;
    CLocalFile& list = s.list;
    qvtest::MessageBoxRecorder& boxes = s.boxes;
    CRect row;
    list.GetItemRect(0, &row, LVIR_LABEL);

    {
        // The picker lives as long as its block, so the choice made for one menu is gone before
        // the next right-click brings the next one.
        qvctl::MenuPicker picker(ID_CONTROLMENU_RENAME);
        RightClick(list, row.CenterPoint());
        REQUIRE(picker.opened);
        CHECK(qvctl::Enabled(picker, ID_CONTROLMENU_PROPERTY));
        CHECK(qvctl::Enabled(picker, ID_CONTROLMENU_DELETE));
        CHECK(qvctl::Enabled(picker, ID_CONTROLMENU_RENAME));
        CHECK(qvctl::Enabled(picker, ID_CONTROLMENU_RELOAD));
        CHECK_FALSE(qvctl::Enabled(picker, ID_CONTROLMENU_NEWFOLDER));  // a file
        CHECK_FALSE(qvctl::Enabled(picker, ID_CONTROLMENU_DOWNLOAD));
        CHECK(list.GetClickedRow() == 0);
        REQUIRE(qvtest::PumpUntil([&] { return list.GetEditControl() != nullptr; }, 2000));
        // Ends the editing that the wait above found open, so the right-clicks below do not meet a
        // leftover edit box.
        list.SendMessage(LVM_CANCELEDITLABEL);
    }
    {
        qvctl::MenuPicker picker(ID_CONTROLMENU_NEWFOLDER);
        qvctl::ModalScript script;
        // The New folder command opens its dialog during the right-click, so the step that closes
        // it is prepared before the click.
        script.Then([](CWnd* dialog) { qvctl::Click(dialog, IDCANCEL); });
        script.Run([&] {
            RightClick(list, CPoint(300, 380));  // below the rows: the folder shown
            return INT_PTR(0);
        });
        REQUIRE(picker.opened);
        CHECK(list.GetClickedRow() == -1);
        CHECK_FALSE(qvctl::Enabled(picker, ID_CONTROLMENU_DELETE));
        CHECK(qvctl::Enabled(picker, ID_CONTROLMENU_NEWFOLDER));
        CHECK(script.StepsRun() == 1);  // the folder-name dialog came up
    }
    {
        qvctl::MenuPicker picker(ID_CONTROLMENU_RELOAD);
        RightClick(list, row.CenterPoint());
        REQUIRE(qvtest::PumpUntil([&] { return view.Count(MM_LOCALOPEN) == 1; }, 2000));
        CHECK(view.Last(MM_LOCALOPEN)->argument == 0);
    }
    {
        qvctl::MenuPicker picker(ID_CONTROLMENU_DELETE);
        // Cancel keeps one.txt in the folder, because the upload and property cases below click on
        // the same row.
        boxes.Answer(IDCANCEL);
        list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        RightClick(list, row.CenterPoint());
        REQUIRE(qvtest::PumpUntil([&] { return boxes.boxes.size() == 1; }, 2000));
        CHECK(boxes.boxes[0].caption == GetLangText(9382).GetString());
    }
    {
        // Upload needs a server folder that takes writes in the remote list.
        FILEITEMDATA remote = qvctl::Record(FIF_AREA_PERSONAL | FIF_SERVER_FOLDER | FIF_CURRENT_FOLDER, 255, L"/");
        // Stands in the view under the remote list's number, where the menu looks for the target.
        // It goes with the block, so the last case runs without a remote list again.
        qvctl::FolderChild remoteList(&view, IDC_REMOTE_FILE, &remote);
        qvctl::MenuPicker picker(ID_CONTROLMENU_UPLOAD);
        RightClick(list, row.CenterPoint());
        CHECK(picker.opened);
        CHECK(qvctl::Enabled(picker, ID_CONTROLMENU_UPLOAD));
        // Gives the LPARAM of the button's click, or 0 while none has come, so one function serves
        // both for waiting and for the comparison. BN_CLICKED is 0, so the value looked for is
        // simply 1004.
        auto pressed = [&] {
            for (const auto& command : view.buttons)
                if (command.first == MAKEWPARAM(1004, BN_CLICKED)) return command.second;
            return LPARAM(0);
        };
        REQUIRE(qvtest::PumpUntil([&] { return pressed() != 0; }, 2000));
        CHECK(pressed() == reinterpret_cast<LPARAM>(upload.m_hWnd));
    }
    {
        qvctl::MenuPicker picker(ID_CONTROLMENU_PROPERTY);
        RightClick(list, row.CenterPoint());
        REQUIRE(qvtest::PumpUntil([&] { return s.Log().find("Cannot Display Property.") != std::string::npos; }, 3000));
    }
}

TEST_CASE("The upload builder hands each selected file and folder to the transfer queue for the server folder") {
    ListStand s;
    REQUIRE(qvctl::MakeFile(s.folder.File(L"a.txt"), 3));
    REQUIRE(qvctl::MakeFile(s.folder.File(L"left.txt"), 1));
    REQUIRE(::CreateDirectoryW(s.folder.File(L"sub").c_str(), nullptr));
    s.Show(s.folder.Path());
    // The record's path and name make the target: "/docs" and "in" become "/docs/in" in the queue.
    // The share's path and the owner's ID are passed on beside it as spath and sid.
    FILEITEMDATA target = qvctl::Record(FIF_AREA_USER | FIF_SERVER_FOLDER, 2, L"/docs", L"in", L"/share");
    FILEITEMDATA::SetText(target.ID, L"owner");

    // -1 is the answer to a missing target, and nothing is queued for it.
    CHECK(s.list.SetTransferData(nullptr, MM_UPLOAD) == -1);
    s.Select({L"a.txt", L"sub"});
    REQUIRE(s.list.SetTransferData(&target, MM_UPLOAD) == 0);
    const std::vector<std::string> lines = s.main.Lines(MM_BACKUP);
    REQUIRE(lines.size() == 2);  // no closing record outside the embedded programs: the view asks for the upload
    // The order is that of the rows, folders first, not that of the selection. A folder goes out
    // with type D and size 0.
    const struct { const wchar_t* name; const wchar_t* type; __int64 size; } rows[] = {{L"sub", L"D", 0}, {L"a.txt", L"F", 3}};
    for (size_t i = 0; i < 2; ++i) {
        INFO(lines[i]);
        // The same index serves both lists because the two transfer records are the first commands
        // this main control has received.
        const CQuarvParse& record = *s.main.commands[i].record;
        CHECK(record.IsCommand("file"));
        CHECK(record.GetString("name") == rows[i].name);
        CHECK(record.GetInt64("size") == rows[i].size);
        // The record carries the row's image number, so the queue can show the icon the list
        // shows.
        CHECK(record.GetInt("num") == RowImage(s.list, s.Row(rows[i].name)));
        CHECK(record.GetString("status") == L"client");
        CHECK(record.GetString("type") == rows[i].type);
        CHECK(record.GetString("path") == s.folder.Path().c_str());
        CHECK(record.GetString("target") == L"/docs/in");
        CHECK(record.GetString("spath") == L"/share");
        CHECK(record.GetString("sid") == L"owner");
    }

    // A full quota refuses the whole upload with its message.
    g_LoginInfo.SetInt("quota", 1);
    // 1048577 is 1024 times 1024 plus 1, one byte more than a quota of 1 counted in megabytes.
    g_LoginInfo.SetInt64("size", 1048577);
    CHECK(s.list.SetTransferData(&target, MM_UPLOAD) == -2);
    // The login data is shared by the whole program. Without this reset the uploads further down
    // would be refused for the quota too.
    g_LoginInfo.Reset();
    REQUIRE(s.boxes.boxes.size() == 1);
    CHECK(s.boxes.boxes[0].text == GetLangText(9933).GetString());
    CHECK(s.boxes.boxes[0].caption == GetLangText(9000).GetString());
    CHECK(s.boxes.boxes[0].type == (MB_OK | MB_ICONINFORMATION));
    // Still the two records of the first upload: the quota is looked at before anything is queued.
    CHECK(s.main.Count(MM_BACKUP) == 2);

    // Drives have no place on the server: skipped and logged.
    std::unique_ptr<LOCALITEMDATA> computer = qvctl::SpecialItem(CSIDL_DRIVES);
    REQUIRE(s.list.FillFolder(computer.get()) > 0);
    // Row -1 is meant here: it selects all the drives at once.
    s.list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    // 0 although nothing was queued. Skipping an item is not a failure; the values below 0 stand
    // for a missing target and for a full quota.
    CHECK(s.list.SetTransferData(&target, MM_UPLOAD) == 0);
    CHECK(s.main.Count(MM_BACKUP) == 2);
    CHECK(s.Log().find("CLocalFile::SetTransferData This is file") != std::string::npos);

    // Embedded without a link to the small transfer program: nothing at all.
    SetAppType(APP_TYPE_WEB);
    // The drives are still in the rows, so the scratch folder is shown again before a.txt can be
    // selected.
    s.Show(s.folder.Path());
    s.Select({L"a.txt"});
    CHECK(s.list.SetTransferData(&target, MM_UPLOAD) == 0);
    CHECK(s.main.Count(MM_BACKUP) == 2);
}

TEST_CASE("A local row dragged onto a server folder uploads there only with the write right" * doctest::test_suite("alone")) {
    ListStand s(true);
    REQUIRE(qvctl::MakeFile(s.folder.File(L"a.txt"), 3));
    REQUIRE(::CreateDirectoryW(s.folder.File(L"inner").c_str(), nullptr));
    s.Show(s.folder.Path());
    s.list.SetWindowPos(nullptr, 10, 10, 640, 280, SWP_NOZORDER);
    // The function given here runs for a drop and hands the folder dropped on to the list's upload
    // builder, which closes the path from the mouse to the queue.
    qvctl::UploadDrop drop(s.view, CRect(10, 300, 650, 430), [&](const FILEITEMDATA* target) {
        return s.list.SetTransferData(target, MM_UPLOAD);
    });
    qvctl::CItemStandIn& remote = drop.remote;
    auto drag = [&](CWnd& target) {
        const CPoint from = s.RowPoint(s.Row(L"a.txt"));
        qvctl::MouseMoveTo(qvctl::ScreenPoint(s.list.m_hWnd, from.x, from.y));
        qvctl::MouseDown();
        qvctl::MouseMoveTo(qvctl::ScreenPoint(s.list.m_hWnd, from.x + 30, from.y + 30));
        // Thirty pixels are well beyond what Windows still takes for a click, so the list starts a
        // drag. Without this check a release that was a mere click could pass for a refused drop.
        REQUIRE(CDragDropManager::Global.IsDragging());
        qvctl::MouseMoveTo(DropViewPoint(target));
        qvctl::MouseUp();
    };

    drag(remote);
    REQUIRE(s.view.Count(MM_UPLOAD) == 1);
    CHECK(s.view.Count(MM_FOCUS) >= 1);
    REQUIRE(s.main.Count(MM_BACKUP) == 1);
    CHECK(s.main.Last(MM_BACKUP)->record->GetString("name") == L"a.txt");
    CHECK(s.main.Last(MM_BACKUP)->record->GetString("target") == L"/drop");

    // With these rights the target no longer takes writes. The same drag now ends in message 9941,
    // and the count of uploads stays at 1.
    remote.record.Rights = 4;
    drag(remote);
    CHECK(s.view.Count(MM_UPLOAD) == 1);
    REQUIRE(s.boxes.boxes.size() == 1);
    CHECK(s.boxes.boxes[0].text == GetLangText(9941).GetString());

    // Onto a folder of its own list: no local moves.
    const CPoint from = s.RowPoint(s.Row(L"a.txt")), into = s.RowPoint(s.Row(L"inner"));
    // The steps are written out instead of using drag, because the highlight can be seen only
    // while the button is still down.
    qvctl::MouseMoveTo(qvctl::ScreenPoint(s.list.m_hWnd, from.x, from.y));
    qvctl::MouseDown();
    qvctl::MouseMoveTo(qvctl::ScreenPoint(s.list.m_hWnd, from.x + 30, from.y + 30));
    qvctl::MouseMoveTo(qvctl::ScreenPoint(s.list.m_hWnd, into.x, into.y));
    CHECK(s.list.GetItemState(s.Row(L"inner"), LVIS_DROPHILITED) == LVIS_DROPHILITED);
    qvctl::MouseUp();
    REQUIRE(s.boxes.boxes.size() == 2);
    CHECK(s.boxes.boxes[1].text == GetLangText(9948).GetString());
    CHECK(s.list.GetItemState(s.Row(L"inner"), LVIS_DROPHILITED) == 0);
    CHECK(qvctl::Exists(s.folder.File(L"a.txt")));
}

TEST_CASE("The information list keeps the last eleven rows and tells the view of a click and of the focus") {
    qvctl::EnglishTexts texts;
    qvctl::CStandIn view(qvctl::Role::ExplorerView, true);
    qvctl::KeepBehind(view.m_hWnd);
    CInfoList list;
    REQUIRE(list.CreateList(&view, CRect(10, 10, 300, 300)));
    wchar_t text[32] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = text;
    column.cchTextMax = 32;
    REQUIRE(list.GetColumn(0, &column));
    CHECK(std::wstring(text) == GetLangText(9808).GetString());
    CHECK(column.cx == 90);
    REQUIRE(list.GetColumn(1, &column));
    CHECK(std::wstring(text) == GetLangText(9809).GetString());
    CHECK(column.cx == 170);
    for (int i = 1; i <= 12; ++i) {
        CString first, second;
        first.Format(L"%d", i);
        second.Format(L"row %d", i);
        // AddRow gives the place of the new row: 0 to 10 for the first eleven. The twelfth pushes
        // the oldest out and lands on 10 again, as the smaller of 11 and 10.
        CHECK(list.AddRow(first, second) == std::min(i - 1, 10));
    }
    CHECK(list.GetItemCount() == 11);
    // Row "1" was pushed out, so "2" has moved to the top.
    CHECK(list.GetItemText(0, 0) == L"2");
    CHECK(list.GetItemText(10, 1) == L"row 12");
    list.SetFocus();
    CHECK(view.Count(MM_FOCUS) == 1);
    NMHDR click{list.m_hWnd, IDC_INFO_LIST, static_cast<UINT>(NM_CLICK)};
    // A list view reports a click to its parent, and MFC's parent hands the notification back to
    // the control named in hwndFrom. Sending it to the view therefore reaches the list's own
    // handler without a mouse.
    view.SendMessage(WM_NOTIFY, IDC_INFO_LIST, reinterpret_cast<LPARAM>(&click));
    // One from taking the focus and one from the click.
    CHECK(view.Count(MM_FOCUS) == 2);
    CHECK(view.Last(MM_FOCUS)->argument == IDC_INFO_LIST);
}

TEST_CASE("A row for a server record shows its name's last part and touches no file of that name") {
    ListStand s;
    wchar_t working[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, working);
    CQuarvParse record;
    record.SetCommand("file");
    // The name climbs two folders. What the row may show is the part after the last slash.
    record.SetString("name", L"../../evil.ico");
    record.SetInt64("size", 4096);
    record.SetString("date", L"2024-01-02 03:04:05");
    CHECK(s.list.AddServerRow(&record) == 0);
    CHECK(s.list.GetItemText(0, 0) == L"evil.ico");
    CHECK(s.list.GetItemText(0, 1) == GetSizeText(4096, SIZE_AUTO));
    CHECK(s.list.GetItemText(0, 3) == L"2024-01-02 03:04:05");
    CHECK(RowImage(s.list, 0) == AttributeIcon(L"*.ico", FILE_ATTRIBUTE_NORMAL));
    // A row made from a server record has no local item behind it, so code that goes through the
    // rows has to expect null here.
    CHECK(s.list.GetRowItem(0) == nullptr);
    CHECK(s.list.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, HITTEST_ITEM) == -1);
    // Where the record's name would lead if it were joined to the working directory.
    const std::wstring up = std::wstring(working) + L"\\..\\..\\evil.ico";
    CHECK_FALSE(qvctl::Exists(up));
    CHECK_FALSE(s.list.HasPropertySheet(0));
}


TEST_CASE("[pipes] embedded the upload goes to the small transfer program's pipe and a refused one opens nothing") {
    qvpipe::Stand stand;
    qvctl::ComScope com;
    qvctl::EnglishTexts texts;
    qvtest::MessageBoxRecorder boxes;
    qvpipe::CPipeOwner owner;
    CQuarvBase server;
    REQUIRE(server.Start(&owner, CLASS_LUMBREL_CONTROLX, PEER_CONTROLX, 4) == 1);
    qvpipe::Peer small(stand, L"/m=rawserve /c=ClassNameLumbrelSmall /t=3 /r=3");
    // The small program is a process of its own and needs time to make its pipe, so nothing
    // touches the pipe before it reports that it listens.
    REQUIRE(small.WaitFor("listening"));
    const wchar_t* pipe = L"\\\\.\\PIPE\\ClassNameLumbrelSmall";

    qvctl::CStandIn view(qvctl::Role::ExplorerView, true, 400, 300);
    qvctl::KeepBehind(view.m_hWnd);
    qvctl::CStandIn main(qvctl::Role::MainControl);
    CLocalFile list;
    REQUIRE(list.CreateList(&view, CRect(0, 0, 400, 300)));
    list.InitColumns();
    REQUIRE(qvctl::MakeFile(stand.folder.File(L"a.txt"), 3));
    std::unique_ptr<LOCALITEMDATA> item = qvctl::LocalItem(stand.folder.Path());
    REQUIRE(list.FillFolder(item.get()) >= 1);
    // LVFI_STRING alone matches the whole name, and FindItem gives -1 when there is none, which
    // the REQUIRE stops before -1 could select all rows.
    LVFINDINFOW find{};
    find.flags = LVFI_STRING;
    find.psz = L"a.txt";
    const int row = list.FindItem(&find);
    REQUIRE(row >= 0);
    list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    FILEITEMDATA target = qvctl::Record(FIF_AREA_PERSONAL | FIF_SERVER_FOLDER, 255, L"/", L"in");
    SetAppType(APP_TYPE_WEB);

    // A full quota is told before the pipe is opened: the small program's pipe stays free.
    g_LoginInfo.SetInt("quota", 1);
    g_LoginInfo.SetInt64("size", 1048577);
    CHECK(list.SetTransferData(&target, MM_UPLOAD) == -2);
    g_LoginInfo.Reset();
    CHECK(boxes.boxes.size() == 1);
    // Succeeds when an instance of the pipe is free for a client. It does not connect, so the
    // probe itself is not counted as a client in the check below.
    CHECK(::WaitNamedPipeW(pipe, NMPWAIT_NOWAIT));
    qvtest::Pump(200);
    CHECK(small.Count("client ") == 0);

    // An upload writes the row and the closing record, then closes the pipe.
    CHECK(list.SetTransferData(&target, MM_UPLOAD) == 0);
    REQUIRE(small.WaitFor("client "));
    const std::string client = small.Value("client ");
    // A count of 0 bytes would mean that the list connected and closed again without writing its
    // records.
    CHECK(client.find(" bytes 0") == std::string::npos);
    // The pipe becomes free again only after the list has closed its end and the other process has
    // noticed, so this is waited for.
    CHECK(qvtest::PumpUntil([&] { return ::WaitNamedPipeW(pipe, NMPWAIT_NOWAIT) != FALSE; }, 3000));
    // The records went through the pipe, so the main control in this process gets none of them.
    CHECK(main.Count(MM_BACKUP) == 0);
    // No ListStand is used here whose destructor would do it, so the type is put back by hand.
    SetAppType(0);
}
