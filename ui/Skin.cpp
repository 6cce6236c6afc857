/*
 * Keeps the skin's colours, icon names and pictures in one map keyed by the id as text, and builds
 * three image lists on first use. Init sets the folder, lets Load empty the map and read skin.ini,
 * then stores icon names and pictures, which replace a colour of the same id. The getters look an
 * id up with Find, which also checks the kind of the entry, and fall back to a default when
 * nothing fits. Calling Load alone drops the pictures and icon names as well, because they share
 * the map with the colours.
 */
#include "ui/Skin.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/QuarvSettings.h"
#include "common/TextUtil.h"
#include "frame/UniqueHandle.h"
#include <cstdio>
#include <string>

CSkin g_skin;

namespace {

const UINT kLogLevel = 0x4200;
const COLORREF kMissingColor = RGB(200, 200, 200);
const wchar_t kMissingPicture[] = L"bg_blink.gif";
const wchar_t kMissingIcon[] = L"i_ownbay.ico";

// The id becomes the map key through Key; the file name is relative to the skin folder.
struct NamedFile {
    int id;
    const wchar_t* file;
};

// In the order they are loaded.
const NamedFile kPictures[] = {
    {2200, L"_down3.bmp"},      {2210, L"_up3.bmp"},        {1080, L"m_option0.bmp"},   {1081, L"m_option1.bmp"},
    {1090, L"m_login0.bmp"},    {1091, L"m_login1.bmp"},    {1030, L"m_delete0.bmp"},   {1031, L"m_delete1.bmp"},
    {1040, L"m_download0.bmp"}, {1041, L"m_download1.bmp"}, {1100, L"m_help0.bmp"},     {1101, L"m_help1.bmp"},
    {1020, L"m_make0.bmp"},     {1021, L"m_make1.bmp"},     {1050, L"m_upload0.bmp"},   {1051, L"m_upload1.bmp"},
    {1110, L"m_manager0.bmp"},  {1111, L"m_manager1.bmp"},  {1010, L"m_home0.bmp"},     {1011, L"m_home1.bmp"},
    {1060, L"m_mail0.bmp"},     {1061, L"m_mail1.bmp"},     {1070, L"m_notice0.bmp"},   {1071, L"m_notice1.bmp"},
    {1210, L"bg1.bmp"},         {1200, L"bg2.bmp"},         {1220, L"bg3.bmp"},         {3010, L"bg_transfer.gif"},
    {3020, L"bg_option.gif"},   {3030, L"bg_confirm.gif"},
};

// These ids answer GetIconPath only: GetPicture(2220) finds an entry of another kind and gives the
// fallback picture, although the file is a GIF.
const NamedFile kIcons[] = {
    {2010, L"i_ownbay.ico"}, {2020, L"i_system.ico"},   {2030, L"i_depart.ico"}, {2040, L"i_personal.ico"},
    {2050, L"i_user.ico"},   {2060, L"i_user.ico"},     {2070, L"i_share.ico"},  {2080, L"i_ushare.ico"},
    {2090, L"i_notice.ico"}, {2220, L"graph0.gif"},     {2221, L"graph1.gif"},
};

// The order of the files is the order of the images in the list, so inserting one in the middle
// shifts the index of those after it.
const wchar_t* const kOptionFiles[] = {
    L"o_domain.bmp",  L"o_file.bmp",        L"o_filelog.bmp",    L"o_monitor.bmp", L"o_notice.bmp",
    L"o_server.bmp",  L"o_sharing.bmp",     L"o_userinfo.bmp",   L"o_usermanager.bmp",
    L"o_useroption.bmp", L"o_log.bmp",      L"o_mail.bmp",       L"o_list.bmp",
};

const wchar_t* const kTreeFiles[] = {
    L"b_notice.bmp", L"b_user.bmp", L"b_users.bmp",   L"b_open.bmp",    L"b_close.bmp",
    L"b_root.bmp",   L"b_sharing.bmp", L"b_backup0.bmp", L"b_backup1.bmp",
};

const wchar_t* const kTransferFiles[] = {L"b_transfer.bmp"};

// An icon entry: only its file name is kept; the windows load the icon themselves.
class CIconName : public CObject {
public:
    explicit CIconName(const wchar_t* file) : m_file(file) {}
    const CString m_file;
};

// Plain decimal without padding: 1080 gives "1080", the same text as the four characters Load
// takes from a line. A line starting "0080" is therefore not found under id 80, whose key is "80".
CString Key(int id) {
    CString key;
    key.Format(L"%d", id);
    return key;
}

// The whole file, or false with the system's error in *error.
bool ReadWholeFile(const CString& path, std::string& bytes, DWORD* error) {
    CKernelHandle file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        *error = ::GetLastError();
        return false;
    }
    char chunk[4096];
    // At the end of the file ReadFile succeeds with 0 bytes, so the count has to be tested along
    // with the result.
    DWORD read = 0;
    while (::ReadFile(file.Get(), chunk, sizeof(chunk), &read, nullptr) && read > 0) bytes.append(chunk, read);
    return true;
}

// The next line as a text-mode read of at most 511 characters gives it: "\r\n" read as "\n",
// a longer line handed out in pieces.
bool NextLine(const std::string& text, size_t& pos, std::string& line) {
    // pos carries the place from call to call: "ab\r\ncd" gives "ab\n", then "cd", then false. An
    // empty line still gives "\n", so false means the end of the text.
    line.clear();
    while (pos < text.size() && line.size() < 511) {
        char c = text[pos++];
        if (c == '\r' && pos < text.size() && text[pos] == '\n') continue;
        line += c;
        if (c == '\n') break;
    }
    return !line.empty();
}

}

// The same grey as kMissingColor, so GetColor and GetColorItem agree on an id without a colour.
CSkin::CSkin() : m_appType(0), m_missingColor(200, 200, 200) {}

CSkin::~CSkin() { Clear(); }

CString CSkin::GetSkinFolder() {
    return MakePath(PATH_LOCAL, CQuarvSettings::ReadProgramFolder(), CQuarvSettings::ReadSkin());
}

// The map holds bare pointers, so its objects are deleted here before RemoveAll drops them.
// Pointers that GetPicture or GetColorItem handed out for stored ids end with this call; the two
// fallbacks live outside the map and stay.
void CSkin::Clear() {
    for (POSITION pos = m_entries.GetStartPosition(); pos;) {
        CString key;
        CObject* entry = nullptr;
        m_entries.GetNextAssoc(pos, key, entry);
        delete entry;
    }
    m_entries.RemoveAll();
}

// Takes ownership of the entry. For a duplicate key the last one stored wins and the earlier
// object is deleted, so the entry must not be the one already stored there.
void CSkin::Store(const CString& key, CObject* entry) {
    CObject* old = nullptr;
    if (m_entries.Lookup(key, old)) delete old;
    m_entries.SetAt(key, entry);
}

// Null both for an unknown id and for an entry of another class: after Init, GetColor(1080) gives
// the grey because 1080 is a picture.
template <class T>
T* CSkin::Find(int id) const {
    CObject* entry = nullptr;
    if (!m_entries.Lookup(Key(id), entry)) return nullptr;
    return dynamic_cast<T*>(entry);
}

void CSkin::Init(int appType, const CString& skinFolder) {
    m_appType = appType;
    m_folder = skinFolder;
    // A fallback handed out before now stays valid: it is reloaded from the new folder in place.
    if (m_missingPicture) m_missingPicture->Load(MakePath(PATH_LOCAL, m_folder, kMissingPicture));
    // Must come after the folder is set and before the stores below, since it empties the map. Its
    // result is not needed: icon names and pictures go in even when skin.ini cannot be read.
    Load();
    for (const NamedFile& icon : kIcons) Store(Key(icon.id), new CIconName(icon.file));
    for (const NamedFile& picture : kPictures)
        Store(Key(picture.id), new CPicture(MakePath(PATH_LOCAL, m_folder, picture.file)));
}

bool CSkin::Load() {
    CString path = MakePath(PATH_LOCAL, m_folder, L"skin.ini");
    WriteLog(kLogLevel, L"CQuarvText::Load %s.", path.GetString());
    Clear();
    // The hash table may be sized only while the map is empty, hence Clear first. It also means
    // that a failed read leaves no old colours behind.
    m_entries.InitHashTable(1000);
    std::string text;
    DWORD error = 0;
    if (!ReadWholeFile(path, text, &error)) {
        WriteLog(kLogLevel, L"CQuarvText::Load %s %s.", path.GetString(), GetErrorText(error).GetString());
        return false;
    }
    size_t pos = 0;
    std::string line;
    while (NextLine(text, pos, line)) {
        // The length counts the newline. At least five characters are needed for the substr(5)
        // below, which would throw on a shorter line.
        if (line[0] == '#' || line.size() <= 4) continue;
        // The id, one separator of any kind, then "red,green,blue"; a number that is not
        // there reads as 0.
        std::string rest = line.substr(5);
        if (!rest.empty() && rest.back() == '\n') rest.pop_back();
        // "5000=12,34,56" gives 12, 34, 56 under "5000"; "5000=12" gives 12, 0, 0, as sscanf stops
        // at the first part that does not match.
        int red = 0, green = 0, blue = 0;
        sscanf(rest.c_str(), "%d,%d,%d", &red, &green, &blue);
        CString key;
        // Going through unsigned char keeps a byte above 0x7F from being sign-extended into a
        // different wide character.
        for (int i = 0; i < 4; ++i) key += static_cast<wchar_t>(static_cast<unsigned char>(line[static_cast<size_t>(i)]));
        Store(key, new CSkinColor(red, green, blue));
    }
    return true;
}

COLORREF CSkin::GetColor(int id) const {
    const CSkinColor* color = Find<CSkinColor>(id);
    return color ? color->GetColor() : kMissingColor;
}

CSkinColor* CSkin::GetColorItem(int id) {
    CSkinColor* color = Find<CSkinColor>(id);
    return color ? color : &m_missingColor;
}

CPicture* CSkin::GetPicture(int id) {
    if (CPicture* picture = Find<CPicture>(id)) return picture;
    // Made on first need and then kept, so all ids without a picture share one object.
    if (!m_missingPicture) m_missingPicture = std::make_unique<CPicture>(MakePath(PATH_LOCAL, m_folder, kMissingPicture));
    return m_missingPicture.get();
}

CString CSkin::GetIconPath(int id) const {
    const CIconName* icon = Find<CIconName>(id);
    return MakePath(PATH_LOCAL, m_folder, icon ? icon->m_file.GetString() : kMissingIcon);
}

// GetPicture always returns an object, so the result can be used without a null test.
std::unique_ptr<CBitmap> CSkin::GetBitmap(int id) { return GetPicture(id)->GetBitmap(); }

CString CSkin::GetColorHexText(int id) { return GetColorItem(id)->GetHexText(); }

std::unique_ptr<CImageList> CSkin::MakeList(int size, int initial, int grow, const wchar_t* const* files,
                                            int count) const {
    auto list = std::make_unique<CImageList>();
    // Black is the mask colour of every skin bitmap, so the lists carry a mask.
    if (!list->Create(size, size, ILC_COLOR24 | ILC_MASK, initial, grow)) return list;
    for (int i = 0; i < count; ++i) {
        // Add copies the pixels into the list, so the bitmap can go at the end of each turn. A
        // file that gives no bitmap handle adds no image.
        std::unique_ptr<CBitmap> bitmap = CPicture::GetBitmap(MakePath(PATH_LOCAL, m_folder, files[i]));
        if (bitmap->GetSafeHandle()) list->Add(bitmap.get(), RGB(0, 0, 0));
    }
    return list;
}

CImageList* CSkin::GetOptionImageList() {
    // Room for 10 images at first, growing by 4: the 13 files, at one 32-pixel image each, make
    // the list grow.
    if (!m_optionList) m_optionList = MakeList(32, 10, 4, kOptionFiles, ARRAYSIZE(kOptionFiles));
    return m_optionList.get();
}

CImageList* CSkin::GetTreeImageList() {
    // The nine files fit the first 10 places when each holds one 16-pixel image.
    if (!m_treeList) m_treeList = MakeList(16, 10, 4, kTreeFiles, ARRAYSIZE(kTreeFiles));
    return m_treeList.get();
}

CImageList* CSkin::GetTransferImageList() {
    // One strip: the list cuts it into images 16 pixels wide.
    if (!m_transferList) m_transferList = MakeList(16, 2, 1, kTransferFiles, ARRAYSIZE(kTransferFiles));
    return m_transferList.get();
}
