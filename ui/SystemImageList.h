#pragma once
// The shell's system image list: handed to list and tree controls by handle, and the icon index
// and type name of paths and special folders. The list stays the shell's: it is never destroyed
// here, and the list controls that get it are made to share it, so destroying a control leaves it.
#include "frame/Frame.h"

class CSystemImageList : public CObject {
public:
    CSystemImageList() = default;
    ~CSystemImageList() override;

    // The one instance of the module.
    static CSystemImageList Global;

    // Gives a list control the small (LVSIL_SMALL) or large (LVSIL_NORMAL) list; posted, so the
    // control takes it when it next handles its queue. Returns 0.
    int SetListCtrl(CWnd* list, BOOL small);
    // Gives a tree control the small list (posted). Returns 0.
    int SetTreeCtrl(CWnd* tree);
    // The small icon index of a path (a folder's with a trailing '\', closed or open); 0 when the
    // shell cannot resolve it.
    int GetIcon(const CString& path, BOOL folder, BOOL open);
    // The small icon index of a special folder (CSIDL); 0 when there is none.
    int GetIcon(int csidl);
    // The shell's type text of a path; empty when the shell has none.
    CString GetType(const CString& path, int unused = 0);
    // The small icon index and the type text of an entry known only by its name and kind (a server
    // entry): nothing on disk is looked at or made, so any name is safe here.
    int GetIconOfName(const CString& name, BOOL folder, BOOL open = FALSE);
    CString GetTypeOfName(const CString& name, BOOL folder);
    // The icon of a folder, taken from the user's application-data folder.
    int GetFolderIcon(BOOL open);
    int GetDriverIcon(int unused = 0);      // the network
    int GetControlIcon(int unused = 0);     // the control panel
    int GetMyComputerIcon(int unused = 0);  // the drives
    int GetNetHoodIcon(int unused = 0);     // the network neighbourhood folder
    int GetPersonal(int unused = 0);        // the user's documents
    CImageList* GetImageList() { return &m_list; }

protected:
    // Attaches the small system list to the member; shows a message box and returns 0 when the
    // shell has none, else 1.
    int InitGlobalList();
    // Lets go of the list without destroying it.
    void DestroyGlobalList();

private:
    CImageList m_list;
};
