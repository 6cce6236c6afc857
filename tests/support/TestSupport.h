#pragma once
// Fixtures shared by the test programs.
#include <doctest/doctest.h>
#include "frame/Frame.h"
#include <functional>
#include <string>
#include <vector>

namespace qvtest {

// Narrow text of a wide string, for failure messages.
std::string Narrow(const wchar_t* text);
inline std::string Narrow(const CString& text) { return Narrow(text.GetString()); }

// A name unique to this process and call, for pipes, keys and folders shared across parallel tests.
std::wstring UniqueName(const wchar_t* prefix);

// Redirects the current user's registry to a scratch key for the fixture's life.
class ScratchRegistry {
public:
    ScratchRegistry();
    ~ScratchRegistry();
    HKEY Root() const { return m_key; }
private:
    HKEY m_key = nullptr;
    std::wstring m_path;
};

// Redirects HKEY_LOCAL_MACHINE (the installation's values) to a scratch key for the fixture's life.
class ScratchMachineRegistry {
public:
    ScratchMachineRegistry();
    ~ScratchMachineRegistry();
    HKEY Root() const { return m_key; }
private:
    HKEY m_parent = nullptr;
    HKEY m_key = nullptr;
    std::wstring m_name;
};

// A folder of its own under the temporary folder, removed with its contents.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::wstring& Path() const { return m_path; }
    std::wstring File(const wchar_t* name) const { return m_path + L"\\" + name; }
private:
    std::wstring m_path;
};

// A registry value as it is stored, read past the code under test.
struct RawValue {
    bool present = false;
    DWORD type = 0;
    std::vector<BYTE> data;
    // The text of a REG_SZ value without its terminator.
    std::string Text() const;
    // A REG_DWORD's number; 0xDEADBEEF when the value does not hold four bytes.
    DWORD Number() const;
};
RawValue ReadRawValue(HKEY root, const wchar_t* key, const wchar_t* name);

// Points the user's application-data folder (logs, list files) at a scratch folder.
// Needs a ScratchRegistry alive for as long as it is.
class ScratchAppData {
public:
    ScratchAppData();
    const std::wstring& Path() const { return m_folder.Path(); }
private:
    ScratchFolder m_folder;
};

// A hidden message-only window, for code under test that posts to or sends to an owner window.
// The derived fixtures add the message map entries they record.
class CMessageWindow : public CWnd {
public:
    explicit CMessageWindow(const wchar_t* name);
    ~CMessageWindow() override;
};

// Records every message box and answers from a script (IDOK when the script is empty).
class MessageBoxRecorder {
public:
    struct Box { std::wstring text, caption; UINT type; };
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    void Answer(int id) { m_answers.push_back(id); }
    std::vector<Box> boxes;
private:
    static int Hook(HWND, LPCWSTR, LPCWSTR, UINT, void*);
    std::vector<int> m_answers;
    frame::MessageBoxHook m_previous = nullptr;
    void* m_previousContext = nullptr;
};

// Records what the framework's exception reporter is told, for the fixture's life (any thread).
class ExceptionRecorder {
public:
    struct Report { std::string where, what; };
    ExceptionRecorder();
    ~ExceptionRecorder();
    std::vector<Report> Reports() const;
    // The reports whose "where" holds the text.
    int Count(const std::string& where) const;
private:
    static void Reporter(LPCWSTR where, LPCWSTR what, void* context);
    mutable CRITICAL_SECTION m_lock;
    std::vector<Report> m_reports;
    frame::ExceptionReporter m_previous = nullptr;
    void* m_previousContext = nullptr;
};

// Handles this thread's messages for a time, or until the condition holds; returns the condition.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
void Pump(DWORD ms);

// A loopback address of this test case's own (127.x.y.z), since the servers' ports are fixed.
std::string TestAddress();

// Types the text into an edit key by key (WM_CHAR), after selecting what it holds.
void TypeText(HWND control, const wchar_t* text);
// How many times the module stands in the framework's module chain.
int ModuleChainCount(HMODULE module);

}
