#pragma once
// Typed reads, writes and deletes of single registry values under one root key and base path.
// No handle is kept: each operation opens (or creates) its key, does one thing and closes it.
#include "frame/Object.h"
#include "frame/String.h"

class CQuarvRegistry : public CObject {
public:
    // A root of 0 stands for HKEY_CURRENT_USER.
    CQuarvRegistry();
    explicit CQuarvRegistry(HKEY root);
    CQuarvRegistry(HKEY root, LPCWSTR basePath);
    explicit CQuarvRegistry(LPCWSTR basePath);
    ~CQuarvRegistry() override;

    // Hooks around batches of writes and reads; the callers of the settings call them.
    virtual void Save();
    virtual void Load();

    void SetPath(HKEY root, LPCWSTR basePath);
    HKEY GetRoot() const { return m_hRoot; }
    const CString& GetBasePath() const { return m_strPath; }

    // Every operation answers 1 on success and 0 on failure. The key is the path followed by
    // the sub-key, joined with no separator ("backup\" brings its own). The short forms use the
    // object's base path.

    // REG_SZ with its terminator; the key path is created.
    int SetRegistry(LPCWSTR path, LPCWSTR subKey, LPCWSTR name, LPCWSTR text);
    int SetRegistry(LPCWSTR subKey, LPCWSTR name, LPCWSTR text);
    // REG_DWORD; the key path is created.
    int SetInt(LPCWSTR path, LPCWSTR subKey, LPCWSTR name, int value);
    int SetInt(LPCWSTR subKey, LPCWSTR name, int value);
    // REG_BINARY of exactly count bytes; the key path is created.
    int SetRegistry(LPCWSTR path, LPCWSTR subKey, LPCWSTR name, const void* data, DWORD count);
    int SetRegistry(LPCWSTR subKey, LPCWSTR name, const void* data, DWORD count);

    // The whole text; "" and 0 on any failure.
    int GetRegistry(LPCWSTR path, LPCWSTR subKey, LPCWSTR name, CString& text);
    int GetRegistry(LPCWSTR subKey, LPCWSTR name, CString& text);
    // Four bytes; 0 stored and 0 answered on any failure.
    int GetRegistry(LPCWSTR path, LPCWSTR subKey, LPCWSTR name, int& value);
    int GetRegistry(LPCWSTR subKey, LPCWSTR name, int& value);
    // At most capacity bytes (the count read goes to *read when given); a failure, a value larger
    // than the buffer among them, leaves the buffer as it was.
    int GetRegistry(LPCWSTR path, LPCWSTR subKey, LPCWSTR name, void* buffer, DWORD capacity, DWORD* read);
    int GetRegistry(LPCWSTR subKey, LPCWSTR name, void* buffer, DWORD capacity, DWORD* read = nullptr);

    // Logs "[DeleteReg] path=%s, name=%s" first, whatever the outcome, then deletes the value.
    int DelRegistry(LPCWSTR path, LPCWSTR subKey, LPCWSTR name);
    int DelRegistry(LPCWSTR subKey, LPCWSTR name);

    // 1 when path + sub-key opens for reading.
    int KeyExists(LPCWSTR path, LPCWSTR subKey);

    // The system's message for an error code.
    static CString GetErrorText(DWORD error);

protected:
    HKEY m_hRoot;
    CString m_strPath;
};
