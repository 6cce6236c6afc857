// The remote file picker against stand-ins for the main control and the send-mail dialog: its
// listings, rows, history buttons and picked records.
#include "tests/control/DialogFixtures.h"
#include "tests/control/LiveMain.h"
#include "control/explorer/SelectFile.h"
#include "control/explorer/SelectFileRes.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "common/PathUtil.h"
#include "common/QuarvSettings.h"
#include "common/TextUtil.h"
#include "ui/SystemImageList.h"
#include <fstream>
#include <iterator>
#include <map>

namespace {

// The picker's surroundings: the user logged in, the skin beside the test program, the main
// control recording the requests and the mail dialog recording the picks.
struct PickerStand {
    // The scratch registry is the first member, so it is in place before the constructor body
    // writes the program folder to the settings.
    qvtest::ScratchRegistry registry;
    qvctl::EnglishTexts texts;
    qvctl::CStandIn main{qvctl::Role::MainControl};
    qvctl::CStandIn mail{qvctl::Role::HostWindow, true};
    PickerStand() {
        CQuarvSettings::WriteProgramFolder(GetProgramFolder());
        // The login data is global, so whatever an earlier test left is cleared before the id is
        // set. The picks later carry this id as their sid.
        g_LoginInfo.Reset();
        g_LoginInfo.SetString("id", L"kim");
        SetActiveForm(&mail);
    }
    ~PickerStand() {
        g_LoginInfo.Reset();
        // The active form is a global pointer to the mail member, which is destroyed right after
        // this body. Clearing it keeps later code from using a window that is gone.
        SetActiveForm(nullptr);
    }
    // Returns the folder of each listing request so far, in the order sent, and checks on the way
    // that each one is a "file"/"view" request with the option "all". The commands are not used
    // up, so each call gives the full history again.
    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (const auto& command : main.commands)
            if (command.code == MM_SEND && command.record) {
                CHECK(command.record->IsCommand("file"));
                CHECK(command.record->IsSubCommand("view"));
                CHECK(command.record->GetString("option") == L"all");
                paths.push_back(qvtest::Narrow(command.record->GetString("path")));
            }
        return paths;
    }
};

// A "file"/"view" reply of one entry, handed to the active form as the explorer view does.
void Receive(const wchar_t* type, const wchar_t* name, const wchar_t* alias, __int64 size = 0,
             const wchar_t* date = L"2024-03-05 10:20:30") {
    CQuarvParse reply;
    reply.Reset();
    reply.SetCommand("file");
    reply.SetSubCommand("view");
    // A null type leaves the key out altogether, which lets a test send an entry without any type.
    if (type) reply.SetString("type", type);
    reply.SetString("name", name);
    reply.SetString("alias", alias);
    reply.SetInt64("size", size);
    reply.SetString("date", date);
    reply.SetString("id", L"kim");
    // The reply goes to whichever form is active, so the picker gets it just while it is open and
    // has registered itself.
    CWnd* form = GetActiveForm();
    REQUIRE(form != nullptr);
    // The record is a local variable passed by address. That works because SendMessage returns
    // after the handler has finished; a posted message would find it gone.
    form->SendMessage(WM_QUARV_COMMAND, MM_RECEIVE, reinterpret_cast<LPARAM>(&reply));
}

void ReceiveEnd() {
    CQuarvParse reply;
    reply.Reset();
    reply.SetCommand("file");
    reply.SetSubCommand("view");
    // The closing record has no type or name; it is recognised by its status and must not add a
    // row.
    reply.SetString("status", L"end");
    GetActiveForm()->SendMessage(WM_QUARV_COMMAND, MM_RECEIVE, reinterpret_cast<LPARAM>(&reply));
}

// The cast is enough because the CListCtrl calls used here just send messages to the window
// handle, whichever CWnd object FromHandle returns.
CListCtrl* ListOf(CWnd* d) { return static_cast<CListCtrl*>(CWnd::FromHandle(::GetDlgItem(*d, IDC_SELECTFILE_LIST))); }

std::wstring Cell(CWnd* d, int row, int column) { return ListOf(d)->GetItemText(row, column).GetString(); }

// Looks in the first column, which shows the alias and not the server's name, and returns the
// first match or -1.
int RowOf(CWnd* d, const wchar_t* alias) {
    CListCtrl* list = ListOf(d);
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (list->GetItemText(row, 0) == alias) return row;
    return -1;
}

// A double click on a row, as the mouse gives it to the list.
void DoubleClick(CWnd* d, const wchar_t* alias) {
    CListCtrl* list = ListOf(d);
    int row = RowOf(d, alias);
    REQUIRE(row >= 0);
    CRect r;
    REQUIRE(list->GetItemRect(row, &r, LVIR_LABEL));
    // The point is 4 pixels into the label and half way down the row, so the list's hit test finds
    // the item itself and not empty space.
    LPARAM at = MAKELPARAM(r.left + 4, r.top + r.Height() / 2);
    // Windows sends a double click as down, up, double click, up. The first pair selects the row,
    // and the picker acts on that selection when the double click follows.
    list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    list->SendMessage(WM_LBUTTONUP, 0, at);
    list->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    list->SendMessage(WM_LBUTTONUP, 0, at);
}

void Select(CWnd* d, std::initializer_list<const wchar_t*> aliases) {
    CListCtrl* list = ListOf(d);
    // Item -1 stands for all rows, so any earlier selection is dropped before the named rows are
    // added.
    list->SetItemState(-1, 0, LVIS_SELECTED);
    for (const wchar_t* alias : aliases) {
        int row = RowOf(d, alias);
        REQUIRE(row >= 0);
        list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
}

bool Enabled(CWnd* d, int id) { return ::IsWindowEnabled(::GetDlgItem(*d, id)) != FALSE; }

CQuarvButton* ButtonOf(CWnd* d, int id) { return DYNAMIC_DOWNCAST(CQuarvButton, CWnd::FromHandlePermanent(::GetDlgItem(*d, id))); }

std::string ReadFile(const std::wstring& path) {
    // Binary mode gives the bytes as they are. A file that is missing or emptied reads as an empty
    // string, so one comparison with the expected content covers both.
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}

TEST_CASE("The picker lists the top folder as the active form with its columns and the history buttons off") {
    PickerStand stand;
    CSelectFile picker(&stand.mail);
    qvctl::ModalScript script;
    // The step runs while the dialog is open in its modal loop, with d as the dialog's window. It
    // has to close the dialog in the end, or Run would not return.
    script.Then([&](CWnd* d) {
        CHECK(GetActiveForm() == d);
        CHECK(qvctl::TextOf(*d) == L"Select File");
        // The picker has asked for the top folder by itself on opening, once, without any action
        // by the test.
        CHECK(stand.Paths() == std::vector<std::string>{"/"});
        CHECK(qvctl::TextOf(d, IDC_SELECTFILE_PATH) == L"/");
        CHECK(qvctl::TextOf(d, IDC_SELECTFILE_HINT) == L"File Double Click or Click the [OK] Button");
        CHECK_FALSE(Enabled(d, IDC_SELECTFILE_UP));
        CHECK_FALSE(Enabled(d, IDC_SELECTFILE_BACK));
        for (int id : {IDC_SELECTFILE_UP, IDC_SELECTFILE_BACK}) {
            CAPTURE(id);
            REQUIRE(ButtonOf(d, id) != nullptr);
            CHECK(ButtonOf(d, id)->getBitmapHandle() != nullptr);  // the skin's picture
            CHECK(ButtonOf(d, id)->getTextStyle() == CQuarvButton::TEXT_NONE);
            CHECK(ButtonOf(d, id)->getType() == CQuarvButton::TYPE_HOT);
        }
        const std::pair<const wchar_t*, int> columns[] = {{L"Name", 140}, {L"Size", 80}, {L"Type", 100}, {L"Date", 120}};
        for (int i = 0; i < 4; ++i) {
            CAPTURE(i);
            wchar_t text[64] = {};
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
            column.pszText = text;
            column.cchTextMax = 64;
            // The list copies the heading into the buffer given in pszText, up to cchTextMax
            // characters, so both have to be set before the call.
            REQUIRE(ListOf(d)->GetColumn(i, &column));
            CHECK(std::wstring(text) == columns[i].first);
            if (i < 3) CHECK(column.cx == columns[i].second);
            else CHECK(column.cx >= columns[i].second);  // the date takes the rest of the list
            CHECK((column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_LEFT);
        }
        qvtest::Pump(50);  // the system image list is handed over posted
        CHECK(ListOf(d)->SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL) != 0);
        qvctl::Click(d, IDCANCEL);
    });
    CHECK(script.Run(picker) == IDCANCEL);
    // Closing puts back the form that was active before the picker opened, and cancelling sends it
    // no pick.
    CHECK(GetActiveForm() == &stand.mail);
    CHECK(stand.mail.Count(MM_PICK) == 0);
}

TEST_CASE("The picker's rows show the alias with the icon and type of the name, and only files and folders") {
    PickerStand stand;
    CSelectFile picker(&stand.mail);
    CSystemImageList& images = CSystemImageList::Global;
    qvctl::ModalScript script;
    script.Then([&](CWnd* d) {
        // Names and aliases differ on purpose in these entries: the row text must come from the
        // alias, the icon and type from the name. Of the five entries the last two have an unknown
        // type and no type, which leaves three rows.
        Receive(L"D", L"Docs", L"My documents");
        Receive(L"F", L"q1.txt", L"Quarter one.txt", 2048);
        Receive(L"F", L"photo.bmp", L"Holiday.bmp", 5 * 1048576LL + 12);
        Receive(L"U", L"lee", L"Lee");  // not a file or folder: no row
        Receive(nullptr, L"odd", L"Odd");
        ReceiveEnd();
        CListCtrl* list = ListOf(d);
        REQUIRE(list->GetItemCount() == 3);
        CHECK(Cell(d, 0, 0) == L"My documents");
        // A folder's size cell is empty, not a zero.
        CHECK(Cell(d, 0, 1) == L"");
        CHECK(Cell(d, 0, 2) == images.GetTypeOfName(L"Docs", TRUE).GetString());
        CHECK(Cell(d, 0, 3) == L"2024-03-05 10:20:30");
        // 12 pixels are added to the text's width for the margins of the cell, so the date column
        // must be wider than the bare text.
        CHECK(list->GetStringWidth(L"2024-03-05 10:20:30") + 12 <= list->GetColumnWidth(3));  // not cut
        CHECK(Cell(d, 1, 0) == L"Quarter one.txt");
        CHECK(Cell(d, 1, 1) == GetSizeText(2048, SIZE_AUTO).GetString());
        CHECK(Cell(d, 1, 2) == images.GetTypeOfName(L"q1.txt", FALSE).GetString());
        CHECK(Cell(d, 2, 1) == GetSizeText(5 * 1048576LL + 12, SIZE_AUTO).GetString());
        const std::pair<int, int> icons[] = {{0, images.GetIconOfName(L"Docs", TRUE)},
                                             {1, images.GetIconOfName(L"q1.txt", FALSE)},
                                             {2, images.GetIconOfName(L"photo.bmp", FALSE)}};
        for (const auto& icon : icons) {
            CAPTURE(icon.first);
            LVITEMW item{};
            item.mask = LVIF_IMAGE;
            item.iItem = icon.first;
            REQUIRE(list->GetItem(&item));
            CHECK(item.iImage == icon.second);
        }
        // Each row's item data points to a record describing its entry; the test reads it but does
        // not free it.
        auto* folder = reinterpret_cast<FILEITEMDATA*>(list->GetItemData(0));
        auto* file = reinterpret_cast<FILEITEMDATA*>(list->GetItemData(2));
        REQUIRE(folder != nullptr);
        REQUIRE(file != nullptr);
        // The flags of a folder and a file differ in one place: 0x200 for the folder, 0x100 for
        // the file.
        CHECK(folder->Flags == 0x1000200u);
        CHECK(folder->Size == 0);
        CHECK(file->Flags == 0x1000100u);
        CHECK(file->Size == 5 * 1048576LL + 12);
        CHECK(file->Rights == 255u);
        // Index is the row's position, counted from 0, so the third row has 2.
        CHECK(file->Index == 2);
        CHECK(std::wstring(file->Name) == L"photo.bmp");
        CHECK(std::wstring(file->Alias) == L"Holiday.bmp");
        // Path is the folder that was listed, without the entry's own name.
        CHECK(std::wstring(file->Path) == L"/");
        CHECK(std::wstring(file->ID) == L"kim");
        qvctl::Click(d, IDCANCEL);
    });
    CHECK(script.Run(picker) == IDCANCEL);
}

TEST_CASE("Opening folders turns both history buttons on, and back and up return along the way taken") {
    // The way taken goes straight down, so Back and Up must lead through the same folders. Each
    // pass has its own stand and picker, so the second button starts with no history.
    for (int button : {IDC_SELECTFILE_BACK, IDC_SELECTFILE_UP}) {
        CAPTURE(button);
        PickerStand stand;
        CSelectFile picker(&stand.mail);
        qvctl::ModalScript script;
        script
            .Then([&](CWnd* d) {
                Receive(L"D", L"Docs", L"Docs");
                Receive(L"F", L"top.txt", L"top.txt", 10);
                DoubleClick(d, L"Docs");
                // The path joins the top folder's "/" and the name as every server path is made.
                CHECK(ListOf(d)->GetItemCount() == 0);
                CHECK(stand.Paths() == std::vector<std::string>{"/", "//Docs"});
                CHECK(qvctl::TextOf(d, IDC_SELECTFILE_PATH) == L"//Docs");
                CHECK(Enabled(d, IDC_SELECTFILE_UP));
                CHECK(Enabled(d, IDC_SELECTFILE_BACK));
                Receive(L"D", L"2024", L"2024");
                DoubleClick(d, L"2024");
                // The next level adds a separator and the name to the path so far: "//Docs" and
                // "2024" give "//Docs/2024".
                CHECK(stand.Paths().back() == "//Docs/2024");
                Receive(L"F", L"deep.txt", L"deep.txt", 1);
            })
            .Then([&](CWnd* d) {
                qvctl::MouseClick(d, button);
                CHECK(ListOf(d)->GetItemCount() == 0);
                // Going back asks the server for the folder again instead of showing rows kept
                // from before, so the list stays empty until replies arrive.
                CHECK(stand.Paths().back() == "//Docs");
                CHECK(qvctl::TextOf(d, IDC_SELECTFILE_PATH) == L"//Docs");
                // One step back from the second level still leaves the top folder above, so both
                // buttons stay on.
                CHECK(Enabled(d, IDC_SELECTFILE_UP));
                CHECK(Enabled(d, IDC_SELECTFILE_BACK));
                Receive(L"F", L"mid.txt", L"mid.txt", 1);
            })
            .Then([&](CWnd* d) {
                qvctl::MouseClick(d, button);
                // The whole history holds five requests: the opening, two folders down and two
                // steps back. Each return uses the path exactly as it was first asked for.
                CHECK(stand.Paths() == std::vector<std::string>{"/", "//Docs", "//Docs/2024", "//Docs", "/"});
                CHECK(qvctl::TextOf(d, IDC_SELECTFILE_PATH) == L"/");
                CHECK_FALSE(Enabled(d, IDC_SELECTFILE_UP));
                CHECK_FALSE(Enabled(d, IDC_SELECTFILE_BACK));
                // Rows of the top folder again belong to it.
                Receive(L"F", L"top.txt", L"top.txt", 10);
                auto* row = reinterpret_cast<FILEITEMDATA*>(ListOf(d)->GetItemData(0));
                REQUIRE(row != nullptr);
                CHECK(std::wstring(row->Path) == L"/");
                // The close is posted, so this step can finish before the dialog starts to go.
                // Closing the window this way must count as cancelling.
                d->PostMessage(WM_CLOSE);
            });
        CHECK(script.Run(picker) == IDCANCEL);
        CHECK(GetActiveForm() == &stand.mail);
    }
}

TEST_CASE("Picking sends the parent one record for each selected file and none for folders") {
    PickerStand stand;
    CSelectFile picker(&stand.mail);
    // The icon index is taken from the name b.txt, and the pick record is expected to carry it in
    // num.
    int txtIcon = CSystemImageList::Global.GetIconOfName(L"b.txt", FALSE);
    qvctl::ModalScript script;
    script
        .Then([&](CWnd* d) {
            Receive(L"D", L"Docs", L"Docs");
            DoubleClick(d, L"Docs");
            Receive(L"F", L"a.bmp", L"Alias of a.bmp", 4096);
            Receive(L"D", L"Sub", L"Sub");
            // 6000000000 is more than 32 bits can hold (4294967295), so the size has to stay a
            // 64-bit number from the reply through the row to the pick.
            Receive(L"F", L"b.txt", L"Alias of b.txt", 6000000000LL);
            Receive(L"F", L"c.txt", L"c.txt", 1);
            // A double click on a file picks the selection and leaves the picker open.
            DoubleClick(d, L"c.txt");
            // One pick, because the first click of the double click selected c.txt alone.
            REQUIRE(stand.mail.Count(MM_PICK) == 1);
            CHECK(stand.mail.Last(MM_PICK)->record->GetString("name") == L"c.txt");
            CHECK(::IsWindowVisible(*d));
            qvctl::HoldForScreenshot();
        })
        .Then([&](CWnd* d) {
            // This replaces the selection of c.txt. Of the three rows one is a folder, so OK must
            // add two records to the one already sent, which makes the 3 checked below.
            Select(d, {L"Alias of a.bmp", L"Sub", L"Alias of b.txt"});
            qvctl::Click(d, IDOK);
        });
    CHECK(script.Run(picker) == IDOK);
    CHECK(GetActiveForm() == &stand.mail);
    REQUIRE(stand.mail.Count(MM_PICK) == 3);
    std::vector<const CQuarvParse*> picks;
    for (const auto& command : stand.mail.commands)
        if (command.code == MM_PICK) picks.push_back(command.record.get());
    // picks[0] is the double click's c.txt. The two from OK follow in the order of the rows, so
    // a.bmp comes before b.txt.
    const CQuarvParse* a = picks[1];
    const CQuarvParse* b = picks[2];
    CHECK(a->IsCommand("file"));
    CHECK(a->IsSubCommand("list"));
    CHECK(a->GetString("name") == L"a.bmp");  // the name, not the alias the row shows
    CHECK(a->GetInt64("size") == 4096);
    CHECK(a->GetString("status") == L"server");
    CHECK(a->GetString("type") == L"F");
    CHECK(a->GetString("path") == L"//Docs");  // joined to the top folder's "/" as every server path is
    // The owner's id travels as sid in the pick, while the spath is expected to read as empty for
    // the user's own files.
    CHECK(a->GetString("sid") == L"kim");
    CHECK(a->GetString("spath") == L"");
    CHECK(b->GetString("name") == L"b.txt");
    CHECK(b->GetInt64("size") == 6000000000LL);
    CHECK(b->GetInt("num") == txtIcon);
}

TEST_CASE("Names the server gives are never made, emptied or removed on this disk") {
    PickerStand stand;
    const std::wstring temp = GetTempFolder().GetString();  // with its trailing separator
    const std::wstring file = qvtest::UniqueName(L"picker") + L".txt";
    const std::wstring folder = qvtest::UniqueName(L"picker-folder");
    {
        // The inner block closes the file before the picker runs, so its content is on the disk
        // and no open handle protects it.
        std::ofstream out((temp + file).c_str(), std::ios::binary);
        out << "kept";
    }
    REQUIRE(::CreateDirectoryW((temp + folder).c_str(), nullptr));
    std::wstring tempName = temp.substr(0, temp.size() - 1);
    tempName = tempName.substr(tempName.rfind(L'\\') + 1);
    const std::wstring made = qvtest::UniqueName(L"picker-new");

    CSelectFile picker(&stand.mail);
    qvctl::ModalScript script;
    script.Then([&](CWnd* d) {
        // Five cases: a name that exists in the temporary folder, the same file reached through
        // the parent folder, an existing folder, a new file outside the temporary folder, and a
        // new folder inside it.
        Receive(L"F", file.c_str(), L"same name");
        Receive(L"F", (L"..\\" + tempName + L"\\" + file).c_str(), L"same file, the long way");
        Receive(L"D", folder.c_str(), L"same folder");
        Receive(L"F", (L"..\\" + made + L".txt").c_str(), L"outside");
        Receive(L"D", made.c_str(), L"new folder");
        // All five still get their rows, so the names are shown as the server gave them and none
        // is dropped.
        CHECK(ListOf(d)->GetItemCount() == 5);
        qvctl::Click(d, IDCANCEL);
    });
    CHECK(script.Run(picker) == IDCANCEL);
    // Equality with the first content covers all three: a removed, an emptied and an overwritten
    // file would each read differently.
    CHECK(ReadFile(temp + file) == "kept");
    const DWORD folderAttributes = ::GetFileAttributesW((temp + folder).c_str());
    CHECK(folderAttributes != INVALID_FILE_ATTRIBUTES);
    CHECK((folderAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    // The two new names must not exist, neither the file beside the temporary folder nor the
    // folder in it.
    CHECK(::GetFileAttributesW((temp + L"..\\" + made + L".txt").c_str()) == INVALID_FILE_ATTRIBUTES);
    CHECK(::GetFileAttributesW((temp + made).c_str()) == INVALID_FILE_ATTRIBUTES);
    ::DeleteFileW((temp + file).c_str());
    ::RemoveDirectoryW((temp + folder).c_str());
}

TEST_CASE("The picker walks a user's folders on the stand-in server and picks its files") {
    qvctl::LiveMain main(L"kim", L"kim1234");
    qvctl::EnglishTexts texts;
    CQuarvSettings::WriteProgramFolder(GetProgramFolder());
    qvctl::CStandIn mail(qvctl::Role::HostWindow, true);
    SetActiveForm(&mail);
    // Declared outside the steps because a step fills it and the checks after the dialog has
    // closed read it.
    std::vector<dstest::Record> listed;
    CSelectFile picker(&mail);
    qvctl::ModalScript script;
    script
        .Then([&](CWnd* d) {
            // Each request of the picker needs a Deliver after it to bring the server's replies
            // in; before that the new folder has no rows.
            main.Deliver();
            for (const wchar_t* alias : {L"readme.txt", L"문서", L"사진", L"공유 폴더"}) {
                CAPTURE(qvtest::Narrow(alias));
                CHECK(RowOf(d, alias) >= 0);
            }
            CHECK_FALSE(Enabled(d, IDC_SELECTFILE_UP));
            DoubleClick(d, L"문서");
            // The server's own replies for this folder are kept, so the sizes in the picks can be
            // compared with what it sent and not with fixed numbers.
            listed = main.Deliver();
            CHECK(qvctl::TextOf(d, IDC_SELECTFILE_PATH) == L"//문서");
            CHECK(ListOf(d)->GetItemCount() == 3);
            CHECK(Enabled(d, IDC_SELECTFILE_UP));
            CHECK(Enabled(d, IDC_SELECTFILE_BACK));
            qvctl::HoldForScreenshot();
        })
        .Then([&](CWnd* d) {
            // Up to the top and down again: the server lists both the same way.
            qvctl::MouseClick(d, IDC_SELECTFILE_UP);
            main.Deliver();
            CHECK(RowOf(d, L"readme.txt") >= 0);
            CHECK_FALSE(Enabled(d, IDC_SELECTFILE_UP));
            DoubleClick(d, L"문서");
            main.Deliver();
            // The folder is selected along with the two files and must be left out, which gives
            // the 2 picks below.
            Select(d, {L"2024 보고서", L"회의록 3월.txt", L"빈 파일.txt"});
            qvctl::Click(d, IDOK);
        });
    CHECK(script.Run(picker) == IDOK);
    CHECK(GetActiveForm() == &mail);
    REQUIRE(mail.Count(MM_PICK) == 2);
    std::map<std::wstring, __int64> sizes;
    for (const auto& reply : listed) sizes[reply->GetString("name").GetString()] = reply->GetInt64("size");
    for (const auto& command : mail.commands) {
        if (command.code != MM_PICK) continue;
        const CQuarvParse& pick = *command.record;
        const std::wstring name = pick.GetString("name").GetString();
        CAPTURE(qvtest::Narrow(name.c_str()));
        CHECK((name == L"회의록 3월.txt" || name == L"빈 파일.txt"));
        CHECK(pick.GetInt64("size") == sizes[name]);
        CHECK(pick.GetString("path") == L"//문서");
        CHECK(pick.GetString("sid") == L"kim");
        CHECK(pick.GetString("status") == L"server");
    }
    // The map gives 0 for a name that it does not hold, so two zeros could match by accident. A
    // size above 0 shows that the replies did carry this file.
    CHECK(sizes[L"회의록 3월.txt"] > 0);
    // mail is a local of this test, so the global pointer to it is cleared before it goes out of
    // scope.
    SetActiveForm(nullptr);
}
