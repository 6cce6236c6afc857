/*
 * Reads, writes and deletes single registry values, each call working on a key it opens for
 * itself. Every public call ends in one of two helpers: writes go through SetValue, which creates
 * the key path, while reads and deletes go through OpenKey, which never creates one. The forms
 * without a path pass m_strPath on to the full forms, so the real work is written once. The state
 * shared between calls is the root key and the base path.
 */
#include "common/QuarvRegistry.h"
#include "common/Log.h"
#include "frame/UniqueHandle.h"
#include <vector>

namespace {

HKEY RootOrUser(HKEY root) { return root ? root : HKEY_CURRENT_USER; }

// Plain joining, with null counted as empty: "A\" and "backup\" give "A\backup\", but "A" and
// "backup\" would give "Abackup\". The caller has to supply the backslash.
CString KeyPath(LPCWSTR path, LPCWSTR subKey) {
    CString full(path ? path : L"");
    full += subKey ? subKey : L"";
    return full;
}

// Opens the key when it exists and otherwise creates it with its missing parents, kept across
// restarts. Only KEY_SET_VALUE is asked for, so an account that may write but not read still
// succeeds.
bool CreateKey(HKEY root, LPCWSTR path, LPCWSTR subKey, CRegKey& key) {
    return RegCreateKeyExW(root, KeyPath(path, subKey), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                           nullptr, key.Put(), nullptr) == ERROR_SUCCESS;
}

// Fails on a missing key instead of creating it, so a mere read leaves no empty keys behind.
bool OpenKey(HKEY root, LPCWSTR path, LPCWSTR subKey, REGSAM access, CRegKey& key) {
    return RegOpenKeyExW(root, KeyPath(path, subKey), 0, access, key.Put()) == ERROR_SUCCESS;
}

int SetValue(HKEY root, LPCWSTR path, LPCWSTR subKey, LPCWSTR name, DWORD type, const void* data, DWORD count) {
    CRegKey key;
    if (!CreateKey(root, path, subKey, key)) return 0;
    return RegSetValueExW(key.Get(), name, 0, type, static_cast<const BYTE*>(data), count) == ERROR_SUCCESS ? 1 : 0;
}

}

CQuarvRegistry::CQuarvRegistry() : m_hRoot(HKEY_CURRENT_USER) {}
CQuarvRegistry::CQuarvRegistry(HKEY root) : m_hRoot(RootOrUser(root)) {}
CQuarvRegistry::CQuarvRegistry(HKEY root, LPCWSTR basePath) : m_hRoot(RootOrUser(root)), m_strPath(basePath) {}
CQuarvRegistry::CQuarvRegistry(LPCWSTR basePath) : m_hRoot(HKEY_CURRENT_USER), m_strPath(basePath) {}
CQuarvRegistry::~CQuarvRegistry() = default;

void CQuarvRegistry::Save() {}
void CQuarvRegistry::Load() {}

// The new root also applies to the forms that take their own path; the base path matters to the
// short forms alone.
void CQuarvRegistry::SetPath(HKEY root, LPCWSTR basePath) {
    m_hRoot = RootOrUser(root);
    m_strPath = basePath;
}

int CQuarvRegistry::SetRegistry(LPCWSTR path, LPCWSTR subKey, LPCWSTR name, LPCWSTR text) {
    if (!text) text = L"";
    // The byte count includes the terminator: "ab" gives (2 + 1) * 2 = 6.
    DWORD bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
    return SetValue(m_hRoot, path, subKey, name, REG_SZ, text, bytes);
}

int CQuarvRegistry::SetRegistry(LPCWSTR subKey, LPCWSTR name, LPCWSTR text) {
    return SetRegistry(m_strPath, subKey, name, text);
}

int CQuarvRegistry::SetInt(LPCWSTR path, LPCWSTR subKey, LPCWSTR name, int value) {
    DWORD number = static_cast<DWORD>(value);
    return SetValue(m_hRoot, path, subKey, name, REG_DWORD, &number, sizeof(number));
}

int CQuarvRegistry::SetInt(LPCWSTR subKey, LPCWSTR name, int value) { return SetInt(m_strPath, subKey, name, value); }

int CQuarvRegistry::SetRegistry(LPCWSTR path, LPCWSTR subKey, LPCWSTR name, const void* data, DWORD count) {
    // Null data is accepted only with a count of 0, which stores an empty value.
    if (!data && count) return 0;
    return SetValue(m_hRoot, path, subKey, name, REG_BINARY, data, count);
}

int CQuarvRegistry::SetRegistry(LPCWSTR subKey, LPCWSTR name, const void* data, DWORD count) {
    return SetRegistry(m_strPath, subKey, name, data, count);
}

int CQuarvRegistry::GetRegistry(LPCWSTR path, LPCWSTR subKey, LPCWSTR name, CString& text) {
    // Cleared before anything can fail, so each failing return leaves "" and not the caller's
    // earlier text.
    text.Empty();
    CRegKey key;
    if (!OpenKey(m_hRoot, path, subKey, KEY_QUERY_VALUE, key)) return 0;
    // The size is asked first so that texts of any length read whole; a value that grows
    // between the two calls is asked for again.
    std::vector<BYTE> data;
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = 0;
        if (RegQueryValueExW(key.Get(), name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return 0;
        // One zeroed character more than the value needs. The second query is offered only size
        // bytes, so this spare is never overwritten.
        data.assign(size + sizeof(wchar_t), 0);
        DWORD got = size;
        LONG rc = RegQueryValueExW(key.Get(), name, nullptr, nullptr, data.data(), &got);
        if (rc == ERROR_MORE_DATA) continue;
        if (rc != ERROR_SUCCESS) return 0;
        // Stored texts may lack their terminator; the buffer holds a spare zero either way.
        const wchar_t* chars = reinterpret_cast<const wchar_t*>(data.data());
        // Whole characters only, up to the first zero: 6 bytes holding "ab" and its terminator
        // give count 3 and length 2, and an odd last byte is dropped.
        size_t count = got / sizeof(wchar_t);
        size_t length = 0;
        while (length < count && chars[length]) ++length;
        text = CString(chars, static_cast<int>(length));
        return 1;
    }
    // The value outgrew the buffer on all four attempts; text is still empty from the start.
    return 0;
}

int CQuarvRegistry::GetRegistry(LPCWSTR subKey, LPCWSTR name, CString& text) {
    return GetRegistry(m_strPath, subKey, name, text);
}

int CQuarvRegistry::GetRegistry(LPCWSTR path, LPCWSTR subKey, LPCWSTR name, int& value) {
    value = 0;
    CRegKey key;
    if (!OpenKey(m_hRoot, path, subKey, KEY_QUERY_VALUE, key)) return 0;
    DWORD number = 0;
    DWORD size = sizeof(number);
    // The size passed in limits the read to four bytes, so a longer value fails. A shorter one
    // fills the low bytes of the zeroed number: the single byte 05 reads as 5.
    if (RegQueryValueExW(key.Get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size) != ERROR_SUCCESS)
        return 0;
    value = static_cast<int>(number);
    return 1;
}

int CQuarvRegistry::GetRegistry(LPCWSTR subKey, LPCWSTR name, int& value) {
    return GetRegistry(m_strPath, subKey, name, value);
}

int CQuarvRegistry::GetRegistry(LPCWSTR path, LPCWSTR subKey, LPCWSTR name, void* buffer, DWORD capacity,
                                DWORD* read) {
    if (!buffer) return 0;
    CRegKey key;
    if (!OpenKey(m_hRoot, path, subKey, KEY_QUERY_VALUE, key)) return 0;
    // Read into a copy: on failure the system may have written part of the buffer, and the
    // caller's must stay as it was.
    std::vector<BYTE> data(capacity ? capacity : 1);
    // The true capacity is offered, even when it is 0 and the vector holds one byte. The pointer
    // must not be null: the query would then succeed with the size alone, and the copy below would
    // run past the data.
    DWORD size = capacity;
    if (RegQueryValueExW(key.Get(), name, nullptr, nullptr, data.data(), &size) != ERROR_SUCCESS) return 0;
    memcpy(buffer, data.data(), size);
    if (read) *read = size;
    return 1;
}

int CQuarvRegistry::GetRegistry(LPCWSTR subKey, LPCWSTR name, void* buffer, DWORD capacity, DWORD* read) {
    return GetRegistry(m_strPath, subKey, name, buffer, capacity, read);
}

int CQuarvRegistry::DelRegistry(LPCWSTR path, LPCWSTR subKey, LPCWSTR name) {
    CString full = KeyPath(path, subKey);
    WriteLog(LOG_LEVEL, L"[DeleteReg] path=%s, name=%s", full.GetString(), name ? name : L"");
    CRegKey key;
    if (!OpenKey(m_hRoot, path, subKey, KEY_ALL_ACCESS, key)) return 0;
    // A value that is not there answers 0, just as a missing key does. An empty or null name
    // addresses the key's default value.
    return RegDeleteValueW(key.Get(), name) == ERROR_SUCCESS ? 1 : 0;
}

int CQuarvRegistry::DelRegistry(LPCWSTR subKey, LPCWSTR name) { return DelRegistry(m_strPath, subKey, name); }

// A key that exists but may not be read by this account also answers 0.
int CQuarvRegistry::KeyExists(LPCWSTR path, LPCWSTR subKey) {
    CRegKey key;
    return OpenKey(m_hRoot, path, subKey, KEY_QUERY_VALUE, key) ? 1 : 0;
}

CString CQuarvRegistry::GetErrorText(DWORD error) {
    wchar_t text[1024 + 1] = {};
    // IGNORE_INSERTS is needed because no arguments are passed for messages that contain %1 and
    // the like. An unknown code gives a length of 0 and so an empty string.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, 1024, nullptr);
    return n == 0 ? CString() : CString(text, static_cast<int>(n));
}
