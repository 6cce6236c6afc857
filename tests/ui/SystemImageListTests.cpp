#include "tests/ui/ShellFixtures.h"
#include "tests/frame/ControlFixtures.h"
#include "ui/SystemImageList.h"
#include <shellapi.h>

namespace {

HIMAGELIST SmallSystemList() {
    SHFILEINFOW info{};
    return reinterpret_cast<HIMAGELIST>(
        ::SHGetFileInfoW(L"C:\\", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
}

// A list control of the report kind that never shares its image lists by itself.
struct TestList {
    explicit TestList(CWnd* parent, UINT id) {
        REQUIRE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 100), parent, id));
        CHECK((list.GetStyle() & LVS_SHAREIMAGELISTS) == 0);
    }
    HIMAGELIST Images(int kind) const {
        return reinterpret_cast<HIMAGELIST>(list.SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(kind)));
    }
    CListCtrl list;
};

// A 16 x 16 icon file of one colour, as the skin's icon files are.
bool WriteIconFile(const std::wstring& path) {
    const int size = 16;
    std::string bytes;
    auto put16 = [&](WORD v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
    auto put32 = [&](DWORD v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    const DWORD pixels = size * size * 4, mask = size * 4;  // mask rows padded to 32 bits
    const DWORD imageSize = sizeof(BITMAPINFOHEADER) + pixels + mask;
    put16(0); put16(1); put16(1);  // icon directory: one image
    bytes += static_cast<char>(size); bytes += static_cast<char>(size); bytes += '\0'; bytes += '\0';
    put16(1); put16(32); put32(imageSize); put32(6 + 16);
    put32(sizeof(BITMAPINFOHEADER)); put32(size); put32(size * 2); put16(1); put16(32);
    for (int i = 0; i < 6; ++i) put32(0);
    for (int i = 0; i < size * size; ++i) put32(0xFF2080C0);
    bytes.append(mask, '\0');
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    return ok && written == bytes.size();
}

class ExposedList : public CSystemImageList {
public:
    using CSystemImageList::DestroyGlobalList;
    using CSystemImageList::InitGlobalList;
};

}

TEST_CASE("A list destroyed while another still shows the shared system image list") {
    uitest::ComScope com;
    frametest::CTestParent parent(420, 240);
    HIMAGELIST system = SmallSystemList();
    REQUIRE(system);
    const int count = ::ImageList_GetImageCount(system);
    REQUIRE(count > 0);
    {
        TestList first(&parent, 1), second(&parent, 2);
        CHECK(CSystemImageList::Global.SetListCtrl(&first.list, TRUE) == 0);
        CHECK(CSystemImageList::Global.SetListCtrl(&second.list, TRUE) == 0);
        // Posted: the lists take it when they handle their queue.
        CHECK(qvtest::PumpUntil([&] { return first.Images(LVSIL_SMALL) && second.Images(LVSIL_SMALL); }, 2000));
        CHECK(first.Images(LVSIL_SMALL) == system);
        CHECK(second.Images(LVSIL_SMALL) == system);
        // Sharing is what keeps the list alive on Windows. Wine's shell holds a reference of its own,
        // so there the list survives an unshared list view too (a known Wine difference).
        CHECK((first.list.GetStyle() & LVS_SHAREIMAGELISTS) != 0);
        first.list.DestroyWindow();
        qvtest::Pump(20);
        CHECK(::ImageList_GetImageCount(system) >= count);  // the shell adds icons as they are asked for
        CHECK(second.Images(LVSIL_SMALL) == system);
    }
    // Both lists gone: the shell still hands out the same, working list.
    CHECK(::ImageList_GetImageCount(system) >= count);
    CHECK(SmallSystemList() == system);
    int cx = 0, cy = 0;
    CHECK(::ImageList_GetIconSize(system, &cx, &cy));
    CHECK(cx == 16);
}

TEST_CASE("The small flag gives a list the 16 x 16 list, else the large one, and a tree the small one") {
    uitest::ComScope com;
    frametest::CTestParent parent(420, 240);
    TestList small(&parent, 1), large(&parent, 2);
    CTreeCtrl tree;
    REQUIRE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(200, 0, 400, 200), &parent, 3));
    CSystemImageList::Global.SetListCtrl(&small.list, TRUE);
    CSystemImageList::Global.SetListCtrl(&large.list, FALSE);
    CSystemImageList::Global.SetTreeCtrl(&tree);
    auto treeImages = [&] { return reinterpret_cast<HIMAGELIST>(tree.SendMessage(TVM_GETIMAGELIST, TVSIL_NORMAL)); };
    REQUIRE(qvtest::PumpUntil([&] { return small.Images(LVSIL_SMALL) && large.Images(LVSIL_NORMAL) && treeImages(); }, 2000));
    CHECK(large.Images(LVSIL_SMALL) == nullptr);
    CHECK(small.Images(LVSIL_NORMAL) == nullptr);
    int cx = 0, cy = 0;
    ::ImageList_GetIconSize(small.Images(LVSIL_SMALL), &cx, &cy);
    CHECK(cx == 16);
    ::ImageList_GetIconSize(large.Images(LVSIL_NORMAL), &cx, &cy);
    CHECK(cx == 32);
    HIMAGELIST shared = treeImages();
    CHECK(shared == small.Images(LVSIL_SMALL));
    const int count = ::ImageList_GetImageCount(shared);
    tree.DestroyWindow();
    CHECK(::ImageList_GetImageCount(shared) >= count);  // a tree never destroys its lists
    CHECK(CSystemImageList::Global.SetListCtrl(nullptr, TRUE) == 0);
}

TEST_CASE("Icon indexes of paths: folders with a trailing backslash, unknown paths the first image") {
    uitest::ComScope com;
    uitest::ExplorerFolder folder;
    CSystemImageList& images = CSystemImageList::Global;
    const CString sub(folder.File(L"sub").c_str());
    int closed = images.GetIcon(sub, TRUE, FALSE);
    CHECK(closed > 0);
    CHECK(images.GetIcon(sub + L"\\", TRUE, FALSE) == closed);
    int open = images.GetIcon(sub, TRUE, TRUE);
    CHECK(open > 0);
    CHECK(images.GetFolderIcon(FALSE) == closed);
    CHECK(images.GetFolderIcon(TRUE) == open);

    // A file's path is passed as it is: with a backslash added the shell would not find it.
    const CString file(folder.File(L"plain.txt").c_str());
    SHFILEINFOW info{};
    REQUIRE(::SHGetFileInfoW(file, 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    CHECK(images.GetIcon(file, FALSE, FALSE) == info.iIcon);
    CHECK(images.GetIcon(CString(L"C:\\no such folder\\no such file.xyz"), FALSE, FALSE) == 0);
    CHECK(images.GetType(CString(L"C:\\no such folder\\no such file.xyz")).IsEmpty());
    CHECK_FALSE(images.GetType(sub).IsEmpty());
}

TEST_CASE("The index of an icon file is the same every time it is asked") {
    uitest::ComScope com;
    qvtest::ScratchFolder scratch;
    const std::wstring path = scratch.File(L"i_folder.ico");
    REQUIRE(WriteIconFile(path));
    CSystemImageList& images = CSystemImageList::Global;
    int first = images.GetIcon(CString(path.c_str()), FALSE, FALSE);
    CHECK(first > 0);
    CHECK(images.GetIcon(CString(path.c_str()), FALSE, FALSE) == first);
    CHECK(::ImageList_GetImageCount(SmallSystemList()) > first);
}

TEST_CASE("Special folders have icons, and the module's own list is only ever let go") {
    uitest::ComScope com;
    CSystemImageList& images = CSystemImageList::Global;
    const int count = ::ImageList_GetImageCount(SmallSystemList());
    for (int icon : {images.GetMyComputerIcon(), images.GetPersonal(), images.GetDriverIcon(),
                     images.GetControlIcon(), images.GetNetHoodIcon(), images.GetIcon(CSIDL_DESKTOP)}) {
        CHECK(icon >= 0);
        CHECK(icon < ::ImageList_GetImageCount(SmallSystemList()));
    }
    CHECK(images.GetMyComputerIcon() == images.GetIcon(CSIDL_DRIVES));
    {
        ExposedList own;
        CHECK(own.GetImageList()->GetSafeHandle() == nullptr);
        CHECK(own.InitGlobalList() == 1);
        CHECK(own.GetImageList()->GetSafeHandle() == SmallSystemList());
        own.DestroyGlobalList();
        CHECK(own.GetImageList()->GetSafeHandle() == nullptr);
        CHECK(own.InitGlobalList() == 1);
    }  // destroyed holding the list: it only lets go
    CHECK(::ImageList_GetImageCount(SmallSystemList()) >= count);
}

TEST_CASE("Icons and type texts of names alone match those of real entries, and nothing on disk is touched") {
    uitest::ComScope com;
    uitest::ExplorerFolder folder;
    CSystemImageList& images = CSystemImageList::Global;
    const CString sub(folder.File(L"sub").c_str());
    const CString file(folder.File(L"plain.txt").c_str());
    CHECK(images.GetIconOfName(L"Reports", TRUE) == images.GetIcon(sub, TRUE, FALSE));
    CHECK(images.GetIconOfName(L"Reports", TRUE, TRUE) > 0);
    // Known Wine difference: a folder known by name alone gets the closed folder for the open one.
    WARN(images.GetIconOfName(L"Reports", TRUE, TRUE) == images.GetIcon(sub, TRUE, TRUE));
    CHECK(images.GetTypeOfName(L"Reports", TRUE) == images.GetType(sub));
    CHECK(images.GetIconOfName(L"notes.txt", FALSE) == images.GetIcon(file, FALSE, FALSE));
    CHECK_FALSE(images.GetTypeOfName(L"notes.txt", FALSE).IsEmpty());
    // Known Wine difference: a type without a registered name reads ".txt file" by name and
    // "txt file" for the real file; Windows gives one text for both.
    WARN(images.GetTypeOfName(L"notes.txt", FALSE) == images.GetType(file));

    // Names that would reach outside a folder, or name a device, are only names here.
    qvtest::ScratchFolder scratch;
    const CString outside = CString(scratch.Path().c_str()) + L"\\..\\" + CString(qvtest::UniqueName(L"probe").c_str()) + L".txt";
    const wchar_t* names[] = {L"..\\..\\escape.txt", L"CON", L"a:b.txt"};
    for (const wchar_t* name : names) {
        CAPTURE(qvtest::Narrow(name));
        images.GetIconOfName(name, FALSE);
        images.GetTypeOfName(name, FALSE);
    }
    images.GetIconOfName(outside, FALSE);
    CHECK(::GetFileAttributesW(outside) == INVALID_FILE_ATTRIBUTES);
}
