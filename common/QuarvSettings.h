#pragma once
// Every value the client keeps between runs, with its typed accessor and default. The values
// live under the current user's "SOFTWARE\NorVane\Lumbrel\" (the backup schedule in its sub-key
// "backup\", "system.Mode" one level up); the installation's own values lie under the same path
// of HKEY_LOCAL_MACHINE, written by the setup. Nothing is cached: each accessor reads or writes
// the registry when it is called.
#include "common/QuarvRegistry.h"
#include "frame/Rect.h"

class CQuarvParse;

class CQuarvSettings : public CQuarvRegistry {
public:
    CQuarvSettings();
    ~CQuarvSettings() override;

    // Hooks called around a batch of writes and of reads; nothing to do.
    void Save() override;
    void Load() override;

    // Class-level readers and writers: one access each, no object needed.
    static CString ReadProgramFolder();
    static void WriteProgramFolder(const CString& value);
    static CString ReadVersion();
    static void WriteVersion(const CString& value);
    static CString ReadLanguage();
    static void WriteLanguage(const CString& value);
    static CString ReadServer();
    static void WriteServer(const CString& value);
    static CString ReadActiveXServer();
    static void WriteActiveXServer(const CString& value);
    static CString ReadProgramServer();
    static void WriteProgramServer(const CString& value);
    static CString ReadDownloadFolder();
    static void WriteDownloadFolder(const CString& value);
    static CString ReadType();  // "lumbrel" when shorter than 2 characters
    static void WriteType(const CString& value);
    static CString ReadSkin();  // "res" when shorter than 2 characters
    static void WriteSkin(const CString& value);
    static CString ReadAdURL();
    static void WriteAdURL(const CString& value);
    static CString ReadSaveDomain();
    static void WriteSaveDomain(const CString& value);
    static CString ReadPortText();
    static void WritePortText(const CString& value);
    // "program.UpdateFailed": "Y" once the updater ended without installing, so that the next
    // start of lumbrel goes on without an update instead of fetching the updater again.
    static bool ReadUpdateFailed();
    static void WriteUpdateFailed(bool failed);

    // Values of the maker's key "SOFTWARE\NorVane\" (current user).
    static CString ReadVendorValue(LPCWSTR name);
    static bool IsVendorValue(LPCWSTR name, LPCWSTR text);

    // Installation values under HKEY_LOCAL_MACHINE, each with its built-in default when missing.
    static CString ReadCipherKey();     // "install.CipherKey": 32 printable ASCII characters
    static CString ReadUpdateServer();  // "install.UpdateServer"
    static CString ReadWebHost();       // "install.WebHost"

    // Renames the values stored under the old names, once (when the old "Version" exists).
    static void ConvertOldValues();
    // Makes "icofile" the default value of ".ico" under HKEY_CLASSES_ROOT.
    static void RegisterIconFileType();

    // Text values.
    CString GetProgramFolderValue();
    void SetProgramFolder(const CString& value);
    CString GetVersion();
    void SetVersion(const CString& value);
    CString GetLanguage();
    void SetLanguage(const CString& value);
    CString GetServer();
    void SetServer(const CString& value);
    CString GetActiveXServer();
    void SetActiveXServer(const CString& value);
    CString GetProgramServer();
    void SetProgramServer(const CString& value);

    // Saved login.
    CString GetSaveDomain();
    void SetSaveDomain(const CString& value);
    bool IsSaveDomain();
    CString GetSaveUserID();
    void SetSaveUserID(const CString& value);
    bool IsSaveUserID();
    // The password deciphered; "" when none is saved or the saved value is not readable.
    CString GetSaveUserPW();
    // Stores the password enciphered ("" for an empty one). A password that the saved form
    // cannot give back whole is not saved: "" is stored.
    void SetSaveUserPW(const CString& password);
    bool IsSaveUserPW();

    // Window rectangles "%d,%d,%d,%d" (left, top, right, bottom); 0,0,0,0 when missing.
    CRect GetMainWindowPos();
    void SetMainWindowPos(const CRect& rect);
    CRect GetLoginWindowPos();
    void SetLoginWindowPos(const CRect& rect);
    CRect GetTransferWindowPos();
    void SetTransferWindowPos(const CRect& rect);
    CRect GetInsertUserPos();
    void SetInsertUserPos(const CRect& rect);

    // Yes/no values: "Y" or "N", true only for exactly "Y".
    bool GetAutoStart();
    int SetAutoStart(BOOL value);
    bool GetAutoLogin();
    int SetAutoLogin(BOOL value);
    bool GetAlarmShare();
    int SetAlarmShare(BOOL value);
    bool GetAutoUpdate();  // always true; the stored value is not read
    int SetAutoUpdate(BOOL value);
    bool GetTransferUploadStart();
    int SetTransferUploadStart(bool value);
    bool GetTransferUploadEnd();
    int SetTransferUploadEnd(bool value);
    bool GetTransferDownloadStart();
    int SetTransferDownloadStart(bool value);
    bool GetTransferDownloadEnd();
    int SetTransferDownloadEnd(bool value);

    // Numbers (REG_DWORD).
    int GetTransferPCDup();      // 0 reads as 4096 (ask)
    int SetTransferPCDup(int value);
    int GetTransferServerDup();  // 0 reads as 4096 (ask)
    int SetTransferServerDup(int value);
    bool GetTransferClose();
    int SetTransferClose(int value);
    bool GetTransferLogout();
    int SetTransferLogout(int value);
    bool GetTransferHalt();
    int SetTransferHalt(int value);
    int GetTimeout();  // seconds; 0 reads as 60
    int SetTimeout(int value);
    int GetPort();     // 0 reads as 9900
    int SetPort(int value);

    // The backup schedule under "backup\".
    int GetBackupSeq();
    int SetBackupSeq(int value);
    // Resets the record and parses entry "backup.%04d" into it; a missing entry leaves it reset.
    void GetBackup(int number, CQuarvParse* record);
    // Stores the record's built line (line feed included, no terminator) as the entry.
    void SetBackup(int number, CQuarvParse* record);
    int DelBackup(int number);

private:
    CString GetText(LPCWSTR name);
    void SetText(LPCWSTR name, const CString& value);
    bool GetFlag(LPCWSTR name);
    int SetFlag(LPCWSTR name, bool value);
    int GetNumber(LPCWSTR name);
    CRect GetRect(LPCWSTR name);
    void SetRect(LPCWSTR name, const CRect& rect);
};
