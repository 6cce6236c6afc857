#pragma once
// Installs a set of files into the installation folder all or not at all. Each new file is
// written and flushed beside its target ("<target>.qvnew"), read back and compared, then swapped
// in by one replacing rename; the old file stays as a backup ("<target>.qvold") until every file
// is in. A journal in the folder ("qvinstall.journal") lists the set for as long as the swap
// lasts, so an install that fails or is killed half-way is undone: now, or by UndoLeftJournal
// before the next install and before a program loads anything from the folder. No framework:
// the setup package links it alone.
#include <windows.h>
#include <string>
#include <vector>

enum {
    INSTALL_OK = 0,
    INSTALL_E_FOLDER = -2101,     // the installation folder is missing or not a folder
    INSTALL_E_TARGET = -2102,     // a target is not a plain relative path inside the folder, or twice in the set
    INSTALL_E_SOURCE = -2103,     // a source cannot be read
    INSTALL_E_WRITE = -2104,      // a new file cannot be written beside its target (disk full, no right)
    INSTALL_E_VERIFY = -2105,     // a new file does not read back as written
    INSTALL_E_JOURNAL = -2106,    // the journal cannot be written or committed
    INSTALL_E_SWAP = -2107,       // a target cannot be backed up or replaced (in use)
    INSTALL_E_LEFT = -2108,       // a journal left by an earlier install cannot be undone
    INSTALL_E_ABANDONED = -2109,  // stopped by the step hook, everything left as it stood
};

// The journal's file names in the installation folder.
extern const wchar_t kInstallJournalName[];  // "qvinstall.journal": undone when found
extern const wchar_t kInstallCommitName[];   // "qvinstall.done": all files are in; only backups to remove

class CInstallJournal {
public:
    // Called after each file has been swapped in, with their count so far; returning false stops
    // the install on the spot, leaving journal, backups and new files as a killed process would.
    using StepHook = bool (*)(int swapped, void* context);

    // The installation folder: a full path ("install.ProgramFolder").
    explicit CInstallJournal(const std::wstring& folder);

    // A file of the set: the target's path relative to the folder ("language\english.lang",
    // sub-folders are created), its content read from a file or taken from memory (which must
    // stay valid until Install returns).
    void AddFile(const std::wstring& target, const std::wstring& sourcePath);
    void AddData(const std::wstring& target, const void* data, size_t size);

    // Undoes a left journal, then installs the whole set. INSTALL_OK when every file is in and
    // no backup, staged file or journal is left; else a negative code with every target as it
    // was before (or, when even that failed, the journal left for UndoLeftJournal).
    int Install();

    // What failed, for the log (empty after a success).
    const std::wstring& GetLogText() const { return m_log; }
    void SetStepHook(StepHook hook, void* context) {
        m_hook = hook;
        m_hookContext = context;
    }

private:
    struct Entry {
        std::wstring target;  // relative
        std::wstring source;  // a file, or empty for data
        const BYTE* data = nullptr;
        size_t size = 0;
        bool existed = false;
    };
    int Fail(int code, const std::wstring& what, DWORD error);
    int Rollback(int code);

    std::wstring m_folder;
    std::vector<Entry> m_entries;
    std::wstring m_log;
    StepHook m_hook = nullptr;
    void* m_hookContext = nullptr;
};

// Finishes what an install left in the folder: a journal is undone (every backup put back, new
// files removed), a commit has its backups removed. 0 when nothing was left, 1 when something was
// undone or finished, INSTALL_E_LEFT when something could not be put back (the journal is kept
// for the next try). The log names what was done or failed.
int UndoLeftJournal(const std::wstring& folder, std::wstring* log = nullptr);
