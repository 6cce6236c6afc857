#pragma once
// The language text table: every text a user sees is looked up by its four-digit number.
#include "frame/Object.h"
#include "frame/String.h"

class CQuarvText : public CObject {
public:
    ~CQuarvText() override;

    // Fills the process-wide table from the language's file in the "language" folder of the
    // program folder ("default.lang" for a name the language table does not know, and when the
    // language's own file is missing). 1 when a file was read, 0 when none could be read.
    static int Load(LPCWSTR language);
    // The same for "(default)".
    static int Load();

    // Nonzero when the file begins with a byte-order mark: 1 UTF-16 little-endian (FF FE),
    // 2 UTF-16 big-endian (FE FF), 3 UTF-8 (EF BB); 0 for the ANSI form and when unreadable.
    static int IsUnicode(LPCWSTR path);

private:
    CQuarvText() = default;
};

// The text stored under the key; the key itself when the table has none.
CString GetLangText(LPCWSTR key);
// The text stored under the number written "%04d"; those digits when the table has none.
CString GetLangText(int number);
// The name of a user grade: text 9880 + grade.
CString GetGradeText(int grade);
