/*
 * Checks the item-ID list functions and the shell wrappers, then the records that local items are
 * turned into. Lists with made-up payloads are compared byte by byte, while the later cases bind
 * to real folders and files and read them through the shell. There a path is parsed into a list,
 * the list and its folder make an item, and the item's Convert fills the record under test. Cases
 * that talk to the shell open a ComScope first, so that it is destroyed last and the interfaces
 * are released before COM is closed.
 */
#include "tests/ui/ShellFixtures.h"
#include "ui/ShellMalloc.h"
#include "ui/ShellInterface.h"
#include "ui/ShellString.h"
#include "ui/LocalItemData.h"
#include "ui/SystemImageList.h"
#include <algorithm>
#include <map>

using uitest::ListBytes;
using uitest::MakeList;

namespace {

std::string Bytes(const std::vector<std::string>& payloads) {
    // The holder frees the list when the function returns; the bytes have been copied into the
    // string by then.
    CPidlHolder list(MakeList(payloads));
    return ListBytes(list.Get());
}

}

TEST_CASE("Item-ID list arithmetic: length, next, last, combine and the clones") {
    CPidlHolder one(MakeList({"abc"}));
    // The items take 2 + 1 = 3, 2 + 2 = 4 and 2 + 3 = 5 bytes, so they start at offsets 0, 3 and 7
    // and the terminator stands at 12. The pointer checks below rest on these offsets.
    CPidlHolder three(MakeList({"x", "yy", "zzz"}));

    CHECK(CItemIDList::ILGetLength(nullptr) == 0);
    CHECK(CItemIDList::ILGetLength(one) == 5);
    CHECK(CItemIDList::ILGetLength(three) == 3 + 4 + 5);

    // A single item: no next, it is its own last, and its parent is the empty list.
    CHECK(CItemIDList::ILGetNext(one) == nullptr);
    CHECK(CItemIDList::ILGetNext(nullptr) == nullptr);
    CHECK(CItemIDList::ILGetLast(one) == one.Get());
    CPidlHolder parentOfOne(CItemIDList::ILCloneParent(one));
    // An empty list is not null: it is a terminator alone, two zero bytes.
    CHECK(ListBytes(parentOfOne) == std::string(2, '\0'));

    auto* base = reinterpret_cast<BYTE*>(three.Get());
    CHECK(reinterpret_cast<BYTE*>(CItemIDList::ILGetNext(three)) == base + 3);
    CHECK(reinterpret_cast<BYTE*>(CItemIDList::ILGetLast(three)) == base + 7);

    // Combining: null with null is null; null with a list is a copy of it.
    CHECK(CItemIDList::ILCombine(nullptr, nullptr) == nullptr);
    CPidlHolder copy(CItemIDList::ILCombine(nullptr, three));
    REQUIRE(copy.Get());
    CHECK(copy.Get() != three.Get());
    CHECK(ListBytes(copy) == ListBytes(three));
    CPidlHolder both(CItemIDList::ILCombine(one, three));
    // The terminator of the first list must not be carried over, or the result would end after
    // "abc". The 5 and 12 bytes of items join up and one terminator closes them.
    CHECK(ListBytes(both) == Bytes({"abc", "x", "yy", "zzz"}));

    CPidlHolder first(CItemIDList::ILCloneFirst(three));
    CHECK(ListBytes(first) == Bytes({"x"}));
    CPidlHolder parent(CItemIDList::ILCloneParent(three));
    CHECK(ListBytes(parent) == Bytes({"x", "yy"}));
    CHECK(CItemIDList::ILCloneFirst(nullptr) == nullptr);
    // The result is null even for a drive root; a list for a path comes from ParsePath in these
    // tests.
    CHECK(CItemIDList::ILFromPath(L"C:\\") == nullptr);

    // The members on a held list.
    CItemIDList list(three.Get());
    // The constructor clones, so the holder and the list object each free a block of their own.
    CHECK(list.Get() != three.Get());
    CHECK(ListBytes(list) == ListBytes(three));
    // The two child getters point into the held list, at its second and its last item. Such a
    // pointer must not be freed and is of no use once the list is replaced.
    CHECK(reinterpret_cast<BYTE*>(list.GetFirstChild()) == reinterpret_cast<BYTE*>(list.Get()) + 3);
    CHECK(reinterpret_cast<BYTE*>(list.GetLastChild()) == reinterpret_cast<BYTE*>(list.Get()) + 7);
    CItemIDList part;
    // The four clone calls cut the list at either end: the first item, what follows it, what
    // precedes the last item, and the last item. Each call replaces what the same object held
    // before.
    part.CloneFirstParent(three);
    CHECK(ListBytes(part) == Bytes({"x"}));
    part.CloneFirstChild(three);
    CHECK(ListBytes(part) == Bytes({"yy", "zzz"}));
    part.CloneLastParent(three);
    CHECK(ListBytes(part) == Bytes({"x", "yy"}));
    part.CloneLastChild(three);
    CHECK(ListBytes(part) == Bytes({"zzz"}));
    part.Combine(one, parent);
    CHECK(ListBytes(part) == Bytes({"abc", "x", "yy"}));
    CItemIDList assigned;
    assigned = part;
    CHECK(assigned.Get() != part.Get());
    CHECK(ListBytes(assigned) == ListBytes(part));
}

TEST_CASE("The desktop is the root, an empty holder and a path are no item") {
    uitest::ComScope com;
    CItemIDList desktop(CSIDL_DESKTOP, nullptr);
    // The desktop's list has no items but does exist, so IsEmpty is about a missing list and
    // IsRoot about a list without items.
    REQUIRE_FALSE(desktop.IsEmpty());
    CHECK(desktop.IsRoot());
    CHECK(CItemIDList().IsRoot() == FALSE);
    CHECK(CItemIDList().IsEmpty());
    // Constructing from a path gives an empty object even where the path exists, and GetPath on it
    // returns an empty string.
    CItemIDList fromPath(L"C:\\windows", nullptr);
    CHECK(fromPath.IsEmpty());
    CHECK(fromPath.GetPath().IsEmpty());
    CItemIDList drives(CSIDL_DRIVES, nullptr);
    CHECK_FALSE(drives.IsRoot());
    CHECK(drives.GetPath().IsEmpty());  // a virtual folder has no path
}

TEST_CASE("A holder frees its list before a shell call stores a new one in it") {
    CPidlHolder holder(MakeList({"old"}));
    // Taking the address frees the held list and sets it to null, because a shell call writes its
    // out pointer without freeing what was there. What is stored through the slot then belongs to
    // the holder.
    LPITEMIDLIST* slot = &holder;
    CHECK(holder.Get() == nullptr);
    *slot = MakeList({"new"});
    CHECK(ListBytes(holder) == Bytes({"new"}));
    CPidlHolder copy(holder);
    CHECK(copy.Get() != holder.Get());
    CHECK(ListBytes(copy) == ListBytes(holder));
    // Detach passes ownership to the caller, so the list has to be freed by hand here.
    LPITEMIDLIST out = copy.Detach();
    CHECK(copy.Get() == nullptr);
    CShellMalloc::Free(out);
}

TEST_CASE("The shell allocator and the desktop folder live while a holder does") {
    uitest::ComScope com;
    // The exact counts below hold if no desktop holder is alive at this point, so one left over
    // from elsewhere would fail here first.
    REQUIRE(CDesktopFolder::GetHolderCount() == 0);
    {
        CDesktopFolder a;
        REQUIRE(a.Get());
        CDesktopFolder b(a);
        // A copy shares the same interface pointer and raises the count.
        CHECK(b.Get() == a.Get());
        CHECK(CDesktopFolder::GetHolderCount() == 2);
    }
    CHECK(CDesktopFolder::GetHolderCount() == 0);
    // After the count has fallen to 0, a new holder has to be able to fetch the folder again.
    CDesktopFolder again;
    CHECK(again.Get());
    CHECK(CDesktopFolder::GetHolderCount() == 1);

    // The count is taken as a starting value and not assumed to be 0, since other holders of the
    // allocator may be alive here.
    int before = CShellMalloc::GetHolderCount();
    {
        CShellMalloc malloc;
        REQUIRE(malloc.Get());
        CHECK(CShellMalloc::GetHolderCount() == before + 1);
        void* block = malloc->Alloc(16);
        // The allocator may round a block up, so its size is checked as a lower bound.
        CHECK(malloc->GetSize(block) >= 16);
        malloc->Free(block);
    }
    CHECK(CShellMalloc::GetHolderCount() == before);
}

TEST_CASE("A display name reads wide, inline and offset names and owns what it keeps") {
    SUBCASE("an offset name stays readable after the caller's list is gone") {
        // The length of 7 is given so that the payload keeps its closing zero, which ends the name
        // when it is read by offset.
        LPITEMIDLIST item = MakeList({std::string("\x01\x02name\0", 7)});
        CShellString name;
        STRRET* str = name.GetPointer(item, STRRET_OFFSET);
        REQUIRE(str);
        CHECK(str->uType == STRRET_OFFSET);
        // The offset counts from the start of the item: 2 bytes of size and 2 of other data put
        // "name" at 4.
        str->uOffset = sizeof(USHORT) + 2;
        std::memset(reinterpret_cast<BYTE*>(item) + 2, 'X', 7);  // the caller's bytes change, then go
        CShellMalloc::Free(item);
        CHECK(CString(name) == L"name");
    }
    SUBCASE("an offset outside the item reads as empty") {
        CPidlHolder item(MakeList({"ab"}));
        CShellString name;
        // This item is 2 + 2 = 4 bytes long, so the offset has to be compared with the item's size
        // before reading; 400 would run far beyond the block.
        name.GetPointer(item, STRRET_OFFSET)->uOffset = 400;
        CHECK(CString(name).IsEmpty());
    }
    SUBCASE("an inline ANSI name; an unknown type is empty") {
        CShellString name;
        STRRET* str = name.GetPointer(nullptr, STRRET_CSTR);
        std::strcpy(str->cStr, "Local Disk");
        CHECK(CString(name) == L"Local Disk");
        // The same object is used again, so the text of the first name must not show through for a
        // type it does not know.
        name.GetPointer(nullptr, 7);
        CHECK(CString(name).IsEmpty());
    }
    SUBCASE("a copy of a wide name keeps its own string when the original frees its own") {
        CShellString* original = new CShellString;
        STRRET* str = original->GetPointer(nullptr, STRRET_WSTR);
        const wchar_t text[] = L"report.doc";
        // The string comes from the shell allocator because the name object frees it. The 22 bytes
        // cover ten characters and the terminator.
        str->pOleStr = static_cast<LPWSTR>(CShellMalloc::Alloc(sizeof(text)));
        std::memcpy(str->pOleStr, text, sizeof(text));
        CShellString copy(*original);
        CShellString assigned;
        assigned = *original;
        delete original;
        // The freed block is likely handed out again at once: a shared string would now read this.
        auto* reuse = static_cast<LPWSTR>(CShellMalloc::Alloc(sizeof(text)));
        std::memcpy(reuse, L"XXXXXXXXXX", sizeof(text));
        CHECK(CString(copy) == L"report.doc");
        CHECK(CString(assigned) == L"report.doc");
        CShellMalloc::Free(reuse);
    }
}

TEST_CASE("A bound interface: the parent for an empty list, a failure left empty") {
    uitest::ComScope com;
    CDesktopFolder desktop;
    CPidlHolder empty(MakeList({}));
    // An empty list names the folder itself, so the wrapper hands back the parent and does not try
    // to bind.
    CShellInterface<IShellFolder> self(desktop, empty);
    CHECK(self.Get() == desktop.Get());
    CShellInterface<IShellFolder> copy(self);
    CHECK(copy.Get() == desktop.Get());
    // A null list leaves the object without an interface; the reason is kept as a failed result
    // for the caller to ask for.
    CShellInterface<IShellFolder> none(desktop, nullptr);
    CHECK_FALSE(none.IsValid());
    CHECK(FAILED(none.GetResult()));

    qvtest::ScratchFolder scratch;
    CItemIDList folderList = uitest::ParsePath(scratch.Path());
    REQUIRE_FALSE(folderList.IsEmpty());
    CShellInterface<IShellFolder> folder(desktop, folderList);
    REQUIRE(folder.IsValid());
    // This constructor asks the folder for an enumerator; with no folder, as further down, the
    // object is left empty.
    CShellInterface<IEnumIDList> items(folder, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, nullptr);
    REQUIRE(items.IsValid());
    CPidlHolder child;
    CHECK(items->Next(1, &child, nullptr) == S_FALSE);  // an empty folder lists nothing
    CShellInterface<IEnumIDList> noFolder(nullptr, SHCONTF_FOLDERS, nullptr);
    CHECK_FALSE(noFolder.IsValid());
}

namespace {

struct Listed {
    std::wstring displayName;
    // The record is held by value, as the one Convert returns belongs to an item that lives for a
    // single turn of the loop.
    FILEITEMDATA record;
    int icon;
    int openIcon;
};

// Every item of a folder as the local list sees it, by file name.
std::map<std::wstring, Listed> ListFolder(const std::wstring& path, SHCONTF flags) {
    std::map<std::wstring, Listed> out;
    CDesktopFolder desktop;
    CItemIDList folderList = uitest::ParsePath(path);
    CShellInterface<IShellFolder> folder(desktop, folderList);
    REQUIRE(folder.IsValid());
    CShellInterface<IEnumIDList> items(folder, flags, nullptr);
    REQUIRE(items.IsValid());
    CPidlHolder child;
    // Taking the child's address frees the previous one on each turn. Next returns S_FALSE at the
    // end of the listing, which ends the loop.
    while (items->Next(1, &child, nullptr) == S_OK) {
        // The item gets the full list, folder plus child, while GetDisplayNameOf below takes the
        // child alone, because it is relative to the folder.
        LOCALITEMDATA item(folder, CItemIDList(folderList, child), 0);
        CHECK(item.IsValid());
        CShellString name;
        // The child is passed to GetPointer too, since the shell may answer with an offset into it
        // and not with a string.
        CHECK(SUCCEEDED(folder->GetDisplayNameOf(child, SHGDN_INFOLDER, name.GetPointer(child))));
        FILEITEMDATA* record = item.Convert();
        REQUIRE(record);
        Listed listed{CString(name).GetString(), *record, item.IDList.GetIconIndex(SHGFI_SMALLICON),
                      item.IDList.GetIconIndex(SHGFI_SMALLICON | SHGFI_OPENICON)};
        // The key is the file name from the record; the display name may lack the extension,
        // depending on the user's Explorer settings.
        out[record->Name] = listed;
    }
    return out;
}

}

TEST_CASE("Enumerating a scratch folder gives each item its record, display name and icon") {
    uitest::ComScope com;
    uitest::ExplorerFolder folder;
    auto items = ListFolder(folder.Path(), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN);

    struct Row {
        const wchar_t* name;
        DWORD kind;
        LONGLONG size;
    };
    const Row rows[] = {
        {L"plain.txt", FIF_LOCAL_FILE, 5},   {L"readonly.txt", FIF_LOCAL_FILE, 3},
        {L"hidden.txt", FIF_LOCAL_FILE, 2},  {L"noext", FIF_LOCAL_FILE, 1},
        {L"sub", FIF_LOCAL_FOLDER, 0},       {L"archived", FIF_LOCAL_FOLDER, 0},
    };
    CHECK(items.size() == std::size(rows));
    const std::wstring parent = folder.Path();
    int folderIcon = CSystemImageList::Global.GetIcon(CString(folder.File(L"sub").c_str()), TRUE, FALSE);
    for (const Row& r : rows) {
        CAPTURE(qvtest::Narrow(r.name));
        auto it = items.find(r.name);
        REQUIRE(it != items.end());
        const FILEITEMDATA& rec = it->second.record;
        CHECK(rec.Flags == r.kind);
        CHECK(rec.Size == r.size);
        CHECK(rec.Rights == FIR_ALL);
        CHECK(rec.Index == 0);
        CHECK(rec.Parent == 0);
        CHECK(std::wstring(rec.Path) == parent);
        CHECK(rec.Date[0] == L'\0');
        CHECK(rec.ID[0] == L'\0');
        CHECK(rec.SP[0] == L'\0');
        const bool isFolder = r.kind == FIF_LOCAL_FOLDER;
        // Comparing with isFolder checks both directions: folders must have the bit and files must
        // not.
        CHECK(((rec.Info & SFGAO_FOLDER) != 0) == isFolder);
        CHECK(((rec.Info & SFGAO_FILESYSTEM) != 0));
        CHECK(std::wstring(rec.Alias) ==
              CSystemImageList::Global.GetType(CString(folder.File(r.name).c_str())).GetString());
        CHECK(it->second.icon >= 0);
        if (isFolder) {
            CHECK(it->second.icon == folderIcon);
            CHECK(it->second.openIcon == CSystemImageList::Global.GetIcon(CString(folder.File(r.name).c_str()), TRUE, TRUE));
        }
        // Four characters are compared because the shell may hide the extension: "plai" matches
        // with or without ".txt". For "sub" this is the whole name.
        CHECK(it->second.displayName.compare(0, 4, std::wstring(r.name).substr(0, 4)) == 0);
    }
    CHECK(items[L"plain.txt"].record.Alias[0] != L'\0');  // the shell's type text
    CHECK(items[L"noext"].displayName == L"noext");
    CHECK(items[L"sub"].displayName == L"sub");
    CHECK((items[L"hidden.txt"].record.Info & SFGAO_HIDDEN));

    // Without the hidden flag, the hidden file is left out.
    auto visible = ListFolder(folder.Path(), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
    CHECK(visible.count(L"hidden.txt") == 0);
    CHECK(visible.size() == std::size(rows) - 1);
}

TEST_CASE("A local item's kind: the directory bit first, every other file-system item a file") {
    struct Row {
        DWORD attributes;
        DWORD kind;
    };
    // The directory bit has to be tested by itself: directory and archive together are 0x30, equal
    // to neither flag. With no attribute at all the item counts as neither file nor folder.
    const Row rows[] = {
        {FILE_ATTRIBUTE_DIRECTORY, FIF_LOCAL_FOLDER},
        {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE, FIF_LOCAL_FOLDER},
        {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_NORMAL, FIF_LOCAL_FOLDER},
        {FILE_ATTRIBUTE_ARCHIVE, FIF_LOCAL_FILE},
        {FILE_ATTRIBUTE_NORMAL, FIF_LOCAL_FILE},
        {FILE_ATTRIBUTE_READONLY, FIF_LOCAL_FILE},
        {FILE_ATTRIBUTE_HIDDEN, FIF_LOCAL_FILE},
        {FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN, FIF_LOCAL_FILE},
        {0, FIF_LOCAL_OTHER},
    };
    for (const Row& r : rows) {
        CAPTURE(r.attributes);
        CHECK(GetLocalItemKind(r.attributes) == r.kind);
    }
}

TEST_CASE("Convert builds the record once, a copy of the item builds its own") {
    uitest::ComScope com;
    uitest::ExplorerFolder folder;
    CDesktopFolder desktop;
    CItemIDList folderList = uitest::ParsePath(folder.Path());
    CItemIDList fileList = uitest::ParsePath(folder.File(L"plain.txt"));
    REQUIRE_FALSE(fileList.IsEmpty());
    CShellInterface<IShellFolder> shellFolder(desktop, folderList);
    LOCALITEMDATA item(shellFolder, fileList, 0x20000);
    CHECK(item.Attributes == 0x20000);
    // The caller's flags are joined to the kind that Convert finds, so both can be read back from
    // Flags.
    FILEITEMDATA* record = item.Convert(0x100000);
    REQUIRE(record);
    CHECK(record->Flags == (0x100000 | FIF_LOCAL_FILE));
    CHECK(record->Size == 5);

    REQUIRE(uitest::WriteFileOfSize(folder.File(L"plain.txt"), 9));
    // A second call returns the same record and ignores its argument: the flag from the first call
    // stays although none is passed now.
    CHECK(item.Convert() == record);
    CHECK(record->Size == 5);  // not read again
    CHECK(record->Flags == (0x100000 | FIF_LOCAL_FILE));

    // A copy shares the folder interface but clones the list. It does not take over the finished
    // record, so its own Convert reads the file again and finds 9 bytes.
    LOCALITEMDATA copy(item);
    CHECK(copy.IsValid());
    CHECK(copy.Folder.Get() == item.Folder.Get());
    CHECK(copy.IDList.Get() != item.IDList.Get());
    FILEITEMDATA* own = copy.Convert();
    CHECK(own != record);
    CHECK(own->Size == 9);
    LOCALITEMDATA assigned;
    CHECK_FALSE(assigned.IsValid());
    // Convert gives a record even for an item without a folder or list, so its result can be used
    // here without a null check.
    CHECK(assigned.Convert()->Flags == FIF_LOCAL_OTHER);  // no item: nothing to ask about
    CHECK_FALSE(LOCALITEMDATA::IsValid(nullptr));
    assigned = item;
    CHECK(assigned.Convert() != record);
}

namespace {

// The list of a path with its drive letter changed, made from the list of a path on C:.
CItemIDList OnDrive(const std::wstring& pathOnC, char drive) {
    CItemIDList list = uitest::ParsePath(pathOnC);
    REQUIRE_FALSE(list.IsEmpty());
    auto* bytes = reinterpret_cast<char*>(list.Get());
    UINT length = CItemIDList::ILGetLength(list);
    // The bound keeps the look-ahead to i + 2 inside the items, and a list shorter than three
    // bytes skips the loop without wrapping below zero.
    for (UINT i = 0; i + 2 < length; ++i) {
        if ((bytes[i] == 'C' || bytes[i] == 'c') && bytes[i + 1] == ':' && bytes[i + 2] == '\\') {
            bytes[i] = drive;
            return list;
        }
    }
    // FAIL ends the test case, so the return behind it is there for the compiler.
    FAIL("the drive item holds no drive text");
    return list;
}

}

TEST_CASE("A local file of 5 GB keeps its whole size") {
    uitest::ComScope com;
    qvtest::ScratchFolder scratch;
    std::wstring path = scratch.File(L"big.bin");
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(file != INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    // The size needs more than 32 bits: with the upper half lost, 5368709120 would come out as
    // 1073741824.
    size.QuadPart = 5LL * 1024 * 1024 * 1024;  // sparse: nothing is written
    CHECK(::SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
    CHECK(::SetEndOfFile(file));
    ::CloseHandle(file);
    CDesktopFolder desktop;
    CShellInterface<IShellFolder> folder(desktop, uitest::ParsePath(scratch.Path()));
    // The parsed list is a temporary that is gone after this line, so the item has to keep a copy
    // for Convert.
    LOCALITEMDATA item(folder, uitest::ParsePath(path), 0);
    CHECK(item.Convert()->Size == 5368709120LL);
    CHECK(item.Convert()->Flags == FIF_LOCAL_FILE);
}

TEST_CASE("Drives: a floppy is never touched, a fixed drive's root is a folder") {
    uitest::ComScope com;
    uitest::ExplorerFolder folder;
    CItemIDList drives(CSIDL_DRIVES, nullptr);
    CDesktopFolder desktop;
    CShellInterface<IShellFolder> computer(desktop, drives);
    REQUIRE(computer.IsValid());

    LOCALITEMDATA root(computer, uitest::ParsePath(L"C:\\"), 0);
    FILEITEMDATA* rootRecord = root.Convert();
    CHECK(rootRecord->Flags == FIF_LOCAL_FOLDER);
    // The path is split at its last backslash: "C:" stands before it and nothing after, so the
    // name is empty.
    CHECK(std::wstring(rootRecord->Path) == L"C:");
    CHECK(rootRecord->Name[0] == L'\0');

    std::wstring onC = folder.File(L"plain.txt");
    // OnDrive looks for the text of drive C, so this case needs the scratch folder to be there.
    REQUIRE(onC.compare(0, 3, L"C:\\") == 0);
    LOCALITEMDATA floppy(computer, OnDrive(onC, 'B'), 0);
    REQUIRE(floppy.GetPath().Left(2) == L"B:");
    FILEITEMDATA* record = floppy.Convert();
    // No kind, size or shell attributes are filled in, since each would mean asking the drive. The
    // name is still there because it comes from the path's text.
    CHECK(record->Flags == FIF_LOCAL_OTHER);
    CHECK(record->Size == 0);
    CHECK(record->Info == 0);
    CHECK(std::wstring(record->Name) == L"plain.txt");
}

TEST_CASE("The desktop record as a drop target") {
    uitest::ComScope com;
    FILEITEMDATA* desktop = GetDesktopItem(1);
    REQUIRE(desktop);
    // Both calls return the same address, so there is one shared record; the test takes a copy of
    // it below and does not free it.
    CHECK(GetDesktopItem(0) == desktop);
    CHECK(desktop->Flags == 0x10002000);
    CHECK(desktop->Rights == 0xFFFFFFFF);
    wchar_t path[MAX_PATH] = {};
    REQUIRE(::SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE));
    CString full(path);
    // The expected name and folder are the two parts of the desktop directory's real path, split
    // by the same helpers that take a path apart elsewhere.
    CHECK(CString(desktop->Name) == GetFileName(full, FALSE));
    CHECK(CString(desktop->Path) == GetFolderPath(full, FALSE));
    CHECK(std::wcslen(desktop->Date) == 19);  // "%d-%02d-%02d %02d:%02d:%02d" of a four-digit year
    CHECK(desktop->Date[4] == L'-');
    CHECK(desktop->ID[0] == L'\0');
    CHECK(desktop->Alias[0] == L'\0');

    FILEITEMDATA copy = *desktop;
    // Comparing the bytes also covers what stands behind each text's terminator, which a
    // comparison of strings would skip.
    CHECK(std::memcmp(&copy, desktop, sizeof(copy)) == 0);
}

TEST_CASE("A file item record: cleared whole, texts cut to their fields, a 64-bit size") {
    FILEITEMDATA record;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&record);
    // Looking at the raw bytes shows that a new record is zero throughout, padding included,
    // before a field is set.
    CHECK(std::all_of(bytes, bytes + sizeof(record), [](BYTE b) { return b == 0; }));
    CHECK(std::size(record.Date) == 22);
    CHECK(std::size(record.ID) == 32);
    CHECK(std::size(record.Name) == 260);
    CHECK(std::size(record.Path) == 260);
    CHECK(std::size(record.Alias) == 128);
    CHECK(std::size(record.SP) == 260);

    std::wstring longText(300, L'n');
    FILEITEMDATA::SetText(record.Alias, longText.c_str());
    // The field has 128 characters and one is needed for the terminator, so 127 of the 300 are
    // kept.
    CHECK(std::wcslen(record.Alias) == 127);
    FILEITEMDATA::SetText(record.ID, L"kim");
    CHECK(std::wstring(record.ID) == L"kim");
    // A null text empties the field, so "kim" from the call before does not linger.
    FILEITEMDATA::SetText(record.ID, nullptr);
    CHECK(record.ID[0] == L'\0');
    record.Size = 5LL * 1024 * 1024 * 1024;
    FILEITEMDATA copy = record;
    CHECK(copy.Size == 5368709120LL);
    record.Clear();
    CHECK(record.Size == 0);
    CHECK(record.Alias[0] == L'\0');
}
