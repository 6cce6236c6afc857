#pragma once
// The few texts of a program that reads no language file (the updater): a table from the text's
// number to its English text.
#include "frame/String.h"
#include <map>
#include <string>

// Numbers of the updater's texts of its own: what it waits for, and why it cannot finish.
enum {
    BUILTIN_CHECKING = 9919,    // the update server is asked
    BUILTIN_NO_FOLDER = 9920,   // no installation folder is set
    BUILTIN_NO_SERVER = 9921,   // the update server cannot be reached
    BUILTIN_NO_DOWNLOAD = 9922, // the package could not be downloaded whole
    BUILTIN_REFUSED = 9923,     // the package failed its check and was not run
    BUILTIN_NOT_INSTALLED = 9924,  // the setup failed; the installation is as it was
};

class CBuiltinText {
public:
    // Enters every text of the table (again, replacing what is there).
    void FillBuiltinTexts();
    // The text of the number, looked up as "%04d"; the digits themselves when the table has none.
    CString GetText(int number) const;

private:
    std::map<std::wstring, std::wstring> m_texts;
};
