#pragma once
// The process-wide table of the skin: colours read from "skin.ini", icon file names, pictures
// loaded once at start and three image lists, all from the skin folder. Used on the UI thread.
#include "frame/Frame.h"
#include "ui/Picture.h"
#include "ui/SkinColor.h"
#include <memory>

class CSkin : public CObject {
public:
    CSkin();
    ~CSkin() override;

    // The skin folder of the installation: the program folder ("system.ProgramFolder") joined
    // with the skin folder's name ("program.Skin", "res" by default).
    static CString GetSkinFolder();

    // Stores both, reads skin.ini, enters the icon names, then loads the pictures. Called once.
    void Init(int appType, const CString& skinFolder);
    // Reads skin.ini of the skin folder into a table emptied first; false when it cannot be read.
    bool Load();

    const CString& GetFolder() const { return m_folder; }
    int GetAppType() const { return m_appType; }

    // Grey RGB(200,200,200) for an id without a colour.
    COLORREF GetColor(int id) const;
    // Never null: an id without a colour gives the table's one grey entry.
    CSkinColor* GetColorItem(int id);
    // Never null: an id without a picture gives the table's one picture of "bg_blink.gif".
    CPicture* GetPicture(int id);
    // The icon's full path; "i_ownbay.ico" of the skin folder for an id without an icon.
    CString GetIconPath(int id) const;
    // A copy of the picture's bitmap for the caller (CPicture::GetBitmap).
    std::unique_ptr<CBitmap> GetBitmap(int id);
    CString GetColorHexText(int id);

    // Made on the first call, the same list afterwards; owned by the table.
    CImageList* GetOptionImageList();
    CImageList* GetTreeImageList();
    CImageList* GetTransferImageList();

private:
    template <class T> T* Find(int id) const;
    void Store(const CString& key, CObject* entry);
    void Clear();
    std::unique_ptr<CImageList> MakeList(int size, int initial, int grow, const wchar_t* const* files, int count) const;

    CMapStringToOb m_entries;
    CString m_folder;
    int m_appType;
    std::unique_ptr<CImageList> m_optionList;
    std::unique_ptr<CImageList> m_treeList;
    std::unique_ptr<CImageList> m_transferList;
    CSkinColor m_missingColor;
    std::unique_ptr<CPicture> m_missingPicture;
};

// The one skin table of the program, filled by its main window's CSkin::Init.
extern CSkin g_skin;
