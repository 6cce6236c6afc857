/*
 * Checks how the skin table reads a skin folder and answers lookups by id. The tests of the table
 * build a scratch folder with a small skin.ini and plain bitmaps, call Init once with its path and
 * then ask for colours, pictures, icon paths or image lists. Many cases are about what comes back
 * when something is missing: a shared fallback object, an entry that draws nothing or a shorter
 * image list. Tests that touch the settings or the log put a scratch registry or application data
 * folder in place first.
 */
#include "tests/ui/UiFixtures.h"
#include "tests/support/LogCapture.h"
#include "ui/Skin.h"
#include "common/QuarvSettings.h"

using uitest::CCanvas;
using uitest::Hex;

namespace {

const COLORREF kGrey = RGB(200, 200, 200);

// A skin folder of its own with the given skin.ini (none for a null text).
struct SkinFolder {
    qvtest::ScratchFolder folder;
    // A null text leaves the file out altogether, while an empty text writes a skin.ini without
    // lines. The tests use both, since only the missing file is expected in the log.
    explicit SkinFolder(const char* ini) {
        if (ini) uitest::WriteText(folder.File(L"skin.ini"), ini);
    }
    CString Path() const { return folder.Path().c_str(); }
    // The content is a bitmap whatever extension the name has, so a .gif entry can be given a
    // picture too.
    void Bmp(const wchar_t* name, int w, int h, COLORREF color) { uitest::WriteBmp(folder.File(name), w, h, uitest::Solid(color)); }
};

}

TEST_CASE("skin.ini: one line per colour, any separator after the four-digit id") {
    SkinFolder skin(
        "# the skin of the tests\n"
        "2240 255,255,255\n"
        "2241=1,2,3\n"
        "2242\t4,5,6\r\n"
        "#2243 9,9,9\n"
        "0224 7,7,7\n"
        "2244 256,300,-1\n"
        "224\n"
        "\n"
        "1000 10,20,99\n"
        "2260 30,40\n"
        "2261 0,128,255");  // the last line has no line feed
    CSkin table;
    table.Init(0, skin.Path());
    struct Row { int id; COLORREF expected; };
    // Components keep only their low byte: 256, 300 and -1 become 0, 44 and 255. A missing third
    // number reads as 0, as 2260 shows. Grey is expected for the commented-out 2243, for 224 and
    // for 5050, which has no line.
    const Row rows[] = {
        {2240, RGB(255, 255, 255)}, {2241, RGB(1, 2, 3)},      {2242, RGB(4, 5, 6)},
        {2243, kGrey},              {224, kGrey},             {2244, RGB(0, 44, 255)},
        {1000, RGB(10, 20, 99)},    {2260, RGB(30, 40, 0)},   {2261, RGB(0, 128, 255)},
        {5050, kGrey},
    };
    for (const Row& row : rows) {
        CAPTURE(row.id);
        CHECK(Hex(table.GetColor(row.id)) == Hex(row.expected));
        CHECK(Hex(table.GetColorItem(row.id)->GetColor()) == Hex(row.expected));
    }
    // The text runs red, green, blue, so 0,128,255 gives 0080ff. The COLORREF of the same colour
    // holds the bytes the other way round, as 0x00ff8000.
    CHECK(table.GetColorHexText(2261) == L"0x0080ff");
    CHECK(CSkinColor(1, 171, 255).GetHexText() == L"0x01abff");
}

TEST_CASE("Lookups of missing ids share one fallback per kind, owned by the table") {
    SkinFolder skin("2240 1,1,1\n");
    skin.Bmp(L"bg_blink.gif", 4, 4, RGB(0, 200, 0));  // the loader reads the content, whatever the name
    skin.Bmp(L"bg_transfer.gif", 6, 6, RGB(200, 0, 0));
    CSkin table;
    table.Init(0, skin.Path());

    // Neither 4321 nor 4322 is in skin.ini, so equal pointers show that one grey object serves
    // both. Callers must not delete or change it.
    CSkinColor* grey = table.GetColorItem(4321);
    CHECK(grey == table.GetColorItem(4322));
    CHECK(Hex(grey->GetColor()) == Hex(kGrey));
    // A colour asked for under a picture id is as missing as any other.
    CHECK(table.GetColorItem(3010) == grey);

    // Only two picture files exist here. The fallback is loaded and differs from the picture of
    // 3010, so it has to be bg_blink.gif. An id that names a colour, like 2240, gets it as well.
    CPicture* blink = table.GetPicture(9999);
    CHECK(blink == table.GetPicture(9998));
    CHECK(blink->IsLoaded());
    CHECK(table.GetPicture(2240) == blink);
    CPicture* transfer = table.GetPicture(3010);
    CHECK(transfer != blink);
    CCanvas canvas(10, 10);
    CHECK(transfer->GetSize(canvas.dc()) == CSize(6, 6));
    // A picture whose file is missing keeps its entry, which draws nothing.
    CPicture* option = table.GetPicture(3020);
    CHECK(option != blink);
    CHECK_FALSE(option->IsLoaded());
    CHECK_FALSE(option->Draw(canvas.dc()));
}

TEST_CASE("Icon ids give full paths, icons and pictures replace colours of their ids") {
    // These three lines give colours to an icon id, a picture id and a plain colour id. The first
    // two are expected to read grey, since the icon and the picture take over their ids; only 2270
    // keeps its colour.
    SkinFolder skin("2010 9,9,9\n1080 8,8,8\n2270 7,7,7\n");
    CSkin table;
    table.Init(0, skin.Path());
    const CString folder = skin.Path();
    CHECK(table.GetIconPath(2010) == folder + L"\\i_ownbay.ico");
    CHECK(table.GetIconPath(2060) == folder + L"\\i_user.ico");
    CHECK(table.GetIconPath(2221) == folder + L"\\graph1.gif");
    // An unknown id and an id that belongs to a colour both give the path of i_ownbay.ico. The
    // files need not exist, as none was written to this folder.
    CHECK(table.GetIconPath(4444) == folder + L"\\i_ownbay.ico");
    CHECK(table.GetIconPath(2270) == folder + L"\\i_ownbay.ico");
    CHECK(Hex(table.GetColor(2010)) == Hex(kGrey));
    CHECK(Hex(table.GetColor(1080)) == Hex(kGrey));
    CHECK(Hex(table.GetColor(2270)) == Hex(RGB(7, 7, 7)));
    CHECK(table.GetFolder() == folder);
}

TEST_CASE("A missing skin.ini is logged and every colour reads grey") {
    // Both scratch objects come before the table, so that the failed load is logged under the
    // scratch folder that is read back below.
    qvtest::ScratchRegistry registry;
    qvtest::ScratchAppData appData;
    SkinFolder skin(nullptr);
    CSkin table;
    table.Init(0, skin.Path());
    CHECK(Hex(table.GetColor(2240)) == Hex(kGrey));
    CHECK(table.GetIconPath(2090) == skin.Path() + L"\\i_notice.ico");
    std::string log = qvtest::ReadWholeFile(qvtest::DayLogPath(appData.Path()));
    std::string path = qvtest::Narrow(skin.Path() + L"\\skin.ini");
    // The path is looked for once with a full stop and once with a space after it. One mention
    // can't satisfy both, so the log has to name the file at least twice.
    CHECK(log.find("CQuarvText::Load " + path + ".") != std::string::npos);
    CHECK(log.find("CQuarvText::Load " + path + " ") != std::string::npos);
}

TEST_CASE("The image lists: made once, files in order, a missing file leaves no gap, black is see-through") {
    SkinFolder skin("");
    const wchar_t* options[] = {L"o_domain.bmp", L"o_filelog.bmp", L"o_monitor.bmp", L"o_notice.bmp", L"o_server.bmp",
                                L"o_sharing.bmp", L"o_userinfo.bmp", L"o_usermanager.bmp", L"o_useroption.bmp",
                                L"o_log.bmp", L"o_mail.bmp", L"o_list.bmp"};  // o_file.bmp is missing
    // The red value tells the files apart: 5 for the first, 15 for the second and so on up to 115.
    // Image 1 reading 15 below shows that o_filelog.bmp moved up into the place of the missing
    // o_file.bmp.
    for (int i = 0; i < 12; ++i) skin.Bmp(options[i], 32, 32, RGB(10 * i + 5, 100, 200));
    // A strip of three 16-pixel cells with reds of 40, 120 and 200. The top left pixel of each
    // cell is black, to show that black is masked out.
    uitest::WriteBmp(skin.folder.File(L"b_transfer.bmp"), 48, 16,
                     [](int x, int y) { return (x % 16 == 0 && y == 0) ? RGB(0, 0, 0) : RGB(80 * (x / 16) + 40, 60, 60); });
    CSkin table;
    table.Init(0, skin.Path());

    CImageList* option = table.GetOptionImageList();
    REQUIRE(option);
    CHECK(option == table.GetOptionImageList());
    CHECK(option->GetImageCount() == 12);
    int cx = 0, cy = 0;
    option->GetIconSize(&cx, &cy);
    CHECK(cx == 32);
    CCanvas canvas(40, 40);
    REQUIRE(option->Draw(canvas.dc(), 1, CPoint(0, 0), ILD_NORMAL));
    CHECK(Hex(canvas.At(10, 10)) == Hex(RGB(15, 100, 200)));  // o_filelog.bmp

    CImageList* transfer = table.GetTransferImageList();
    CHECK(transfer->GetImageCount() == 3);
    // On a white ground the masked corner has to stay white, while the body of image 2 shows its
    // red of 80 * 2 + 40 = 200.
    canvas.Fill(RGB(255, 255, 255));
    REQUIRE(transfer->Draw(canvas.dc(), 2, CPoint(0, 0), ILD_TRANSPARENT));
    CHECK(Hex(canvas.At(5, 5)) == Hex(RGB(200, 60, 60)));
    CHECK(Hex(canvas.At(0, 0)) == Hex(RGB(255, 255, 255)));

    // No tree bitmaps at all: an empty list, still the same one each time.
    CImageList* tree = table.GetTreeImageList();
    CHECK(tree->GetImageCount() == 0);
    CHECK(tree == table.GetTreeImageList());
}

TEST_CASE("The skin folder is the program folder joined with the skin's name") {
    // The settings written below go to a scratch registry. It starts without a skin name, which is
    // why the first path ends in res.
    qvtest::ScratchRegistry registry;
    CQuarvSettings::WriteProgramFolder(L"C:\\Program Files\\Lumbrel");
    CHECK(CSkin::GetSkinFolder() == L"C:\\Program Files\\Lumbrel\\res");
    CQuarvSettings::WriteSkin(L"night");
    CHECK(CSkin::GetSkinFolder() == L"C:\\Program Files\\Lumbrel\\night");
}
