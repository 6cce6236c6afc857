#pragma once
// One text held as wide (UTF-16), ANSI and UTF-8 at once, and the table of languages the user can choose.
#include "frame/String.h"
#include <memory>

class CComboBox;

// Form codes; the same numbers serve as bits when copies are freed.
#define TEXT_FORM_ANSI 1
#define TEXT_FORM_ANSI2 2
#define TEXT_FORM_WIDE 4
#define TEXT_FORM_UTF8 8

// One row of the language table. A code page below 10 stands for the system's ANSI code page.
struct LANGUAGE_ROW {
    int nCodePage;
    wchar_t szName[25];
    wchar_t szFile[25];
};

class CTextConvert {
public:
    enum { FIXED_UNITS = 4098 };

    CTextConvert();                              // the empty wide text
    CTextConvert(const char* text, int form);    // ANSI (1, 2), wide passed as bytes (4) or UTF-8 (8)
    explicit CTextConvert(const CString& text);
    explicit CTextConvert(const wchar_t* text);
    explicit CTextConvert(const char* ansi);
    virtual ~CTextConvert();

    CTextConvert(const CTextConvert&) = delete;
    CTextConvert& operator=(const CTextConvert&) = delete;

    void SetWide(const wchar_t* text);
    void SetAnsi(const char* text);
    void Set(const char* text, int form);

    const char* GetAnsi() const { return m_pAnsi.get(); }
    const wchar_t* GetWide() const { return m_pWide.get(); }
    const char* GetUtf8() const { return m_pUtf8.get(); }
    // The form chosen by its code; none for an unknown code or a form not made.
    const void* GetForm(int form) const;

    int GetAnsiLength() const { return m_nAnsiLength; }
    int GetWideLength() const { return m_nWideLength; }
    int GetUtf8Length() const { return m_nUtf8Length; }
    int GetFormLength(int form) const;
    int GetResultLength() const { return m_nResultLength; }
    bool IsEmpty() const { return m_nResultLength == 0; }

    // A copy of the wide form in the object's own fixed area; a longer text is cut to 4097 units.
    const wchar_t* GetWideFixed();

    // The code page of a language name (none or empty: "(default)"); with useSystem set, a code
    // page below 10 is replaced by the system's ANSI code page.
    static int GetCodePage(const wchar_t* language = nullptr, BOOL useSystem = FALSE);
    // The code page of every ANSI conversion here: the system's ANSI code page.
    static int GetConversionCodePage();
    // Empties the box when reset is set, adds every row (item data: the row) and selects the row
    // of the language; an unknown name selects "(default)".
    static void FillLanguageCombo(CComboBox* combo, const wchar_t* language, BOOL reset);
    // The row whose name equals the language exactly; none when no row does.
    static const LANGUAGE_ROW* FindLanguage(const wchar_t* language);
    // The name of the first row with the code page ("(default)" when none); a negative code page
    // stands for the system's ANSI code page.
    static const wchar_t* GetLanguageName(int codePage);
    // The rows, ended by a row with code page -1.
    static const LANGUAGE_ROW* GetLanguageTable();

private:
    void Free();
    void FromWide(const wchar_t* text);
    void FromAnsi(const char* text);
    void FromUtf8(const char* text);
    void MakeUtf8FromWide();
    void MakeAnsiFromWide();

    wchar_t m_szWideFixed[FIXED_UNITS];
    std::unique_ptr<wchar_t[]> m_pWide;
    std::unique_ptr<char[]> m_pAnsi;
    std::unique_ptr<char[]> m_pUtf8;
    int m_nWideLength = 0;
    int m_nAnsiLength = 0;
    int m_nUtf8Length = 0;
    int m_nResultLength = 0;
};
