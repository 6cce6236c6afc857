/*
 * Keeps one text in wide, ANSI and UTF-8 form and looks up code pages in a fixed language table.
 * Whichever form comes in is copied, and the others are derived by way of the wide form, so
 * m_pWide must be filled before MakeUtf8FromWide or MakeAnsiFromWide runs. The setters call Free
 * first, then one of the From methods. ANSI conversions take their code page from
 * GetConversionCodePage, not from a language the user picked.
 */
#include "common/TextConvert.h"
#include "frame/ComboBox.h"

namespace {

// The first row is the fallback for an empty name or an unlisted code page, so it must stay first.
// The loops stop at code page -1, so that row must stay last.
const LANGUAGE_ROW kLanguages[] = {
    {0, L"(default)", L"korean.lang"},
    {950, L"Chinese", L"chinese.lang"},
    {3, L"English (US)", L"english.lang"},
    {949, L"Korean", L"korean.lang"},
    {-1, L"", L""},
};

// Wide text to bytes of the code page; always a zero-terminated buffer. size gets the byte count
// with the terminating zero.
std::unique_ptr<char[]> WideToBytes(UINT codePage, const wchar_t* text, int& size) {
    // A length of -1 makes the call include the terminating zero, so a successful count is at
    // least 1, even for an empty text.
    int n = ::WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) {
        std::unique_ptr<char[]> empty(new char[1]);
        empty[0] = 0;
        size = 1;
        return empty;
    }
    std::unique_ptr<char[]> out(new char[static_cast<size_t>(n)]);
    n = ::WideCharToMultiByte(codePage, 0, text, -1, out.get(), n, nullptr, nullptr);
    // If the conversion itself fails, the buffer becomes an empty text instead of showing
    // uninitialised memory.
    if (n <= 0) n = 1;
    out[static_cast<size_t>(n - 1)] = 0;
    size = n;
    return out;
}

// Bytes of the code page to wide text; units gets the count without the terminating zero.
std::unique_ptr<wchar_t[]> BytesToWide(UINT codePage, const char* text, int& units) {
    int n = ::MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (n <= 0) {
        std::unique_ptr<wchar_t[]> empty(new wchar_t[1]);
        empty[0] = 0;
        units = 0;
        return empty;
    }
    std::unique_ptr<wchar_t[]> out(new wchar_t[static_cast<size_t>(n)]);
    n = ::MultiByteToWideChar(codePage, 0, text, -1, out.get(), n);
    if (n <= 0) n = 1;
    out[static_cast<size_t>(n - 1)] = 0;
    units = n - 1;
    return out;
}

// n leaves out the terminating zero, which is added here; the source needs at least n readable
// elements.
template <typename T>
std::unique_ptr<T[]> CopyText(const T* text, size_t n) {
    std::unique_ptr<T[]> out(new T[n + 1]);
    memcpy(out.get(), text, n * sizeof(T));
    out[n] = 0;
    return out;
}

}  // namespace

CTextConvert::CTextConvert() {
    m_szWideFixed[0] = 0;
    FromWide(L"");
}

CTextConvert::CTextConvert(const char* text, int form) {
    m_szWideFixed[0] = 0;
    Set(text, form);
}

CTextConvert::CTextConvert(const CString& text) {
    m_szWideFixed[0] = 0;
    FromWide(text.GetString());
}

CTextConvert::CTextConvert(const wchar_t* text) {
    m_szWideFixed[0] = 0;
    FromWide(text);
}

CTextConvert::CTextConvert(const char* ansi) {
    m_szWideFixed[0] = 0;
    FromAnsi(ansi);
}

CTextConvert::~CTextConvert() = default;

// Has to run before new text is taken in: FromWide and FromAnsi make the UTF-8 form only when
// there is none, so an old one would survive. If the new text is null, the object is left with no
// forms and zero lengths.
void CTextConvert::Free() {
    m_pWide.reset();
    m_pAnsi.reset();
    m_pUtf8.reset();
    m_nWideLength = m_nAnsiLength = m_nUtf8Length = m_nResultLength = 0;
}

void CTextConvert::SetWide(const wchar_t* text) {
    Free();
    FromWide(text);
}

void CTextConvert::SetAnsi(const char* text) {
    Free();
    FromAnsi(text);
}

void CTextConvert::Set(const char* text, int form) {
    Free();
    switch (form) {
    case TEXT_FORM_ANSI:
    case TEXT_FORM_ANSI2:
        FromAnsi(text);
        break;
    case TEXT_FORM_WIDE:
        // The pointer must really be to wide text, ending in a wide zero; only its type was
        // changed for the call.
        FromWide(reinterpret_cast<const wchar_t*>(text));
        break;
    case TEXT_FORM_UTF8:
        FromUtf8(text);
        break;
    default:
        break;
    }
}

int CTextConvert::GetConversionCodePage() {
    // No name means the "(default)" row, whose code page 0 is below 10 and so turns into the
    // result of GetACP.
    return GetCodePage(nullptr, TRUE);
}

void CTextConvert::MakeUtf8FromWide() {
    int size = 0;
    m_pUtf8 = WideToBytes(CP_UTF8, m_pWide.get(), size);
    m_nUtf8Length = size - 1;
}

// "abc" gives m_nAnsiLength 4, with the terminating zero, and m_nResultLength 3, without it.
// EncodeText takes the latter as its number of bytes.
void CTextConvert::MakeAnsiFromWide() {
    int size = 0;
    m_pAnsi = WideToBytes(static_cast<UINT>(GetConversionCodePage()), m_pWide.get(), size);
    m_nAnsiLength = size;
    m_nResultLength = size - 1;
}

void CTextConvert::FromWide(const wchar_t* text) {
    if (!text) return;
    size_t n = wcslen(text);
    m_pWide = CopyText(text, n);
    // The wide length is in bytes, not characters: "abc" gives 6.
    m_nWideLength = static_cast<int>(2 * n);
    if (!m_pUtf8) MakeUtf8FromWide();
    MakeAnsiFromWide();
}

void CTextConvert::FromAnsi(const char* text) {
    if (!text) return;
    size_t n = strlen(text);
    m_pAnsi = CopyText(text, n);
    m_nAnsiLength = static_cast<int>(n);
    int units = 0;
    m_pWide = BytesToWide(static_cast<UINT>(GetConversionCodePage()), text, units);
    m_nWideLength = 2 * units;
    m_nResultLength = units;
    if (!m_pUtf8) MakeUtf8FromWide();
}

// The UTF-8 bytes are kept as given, even where invalid sequences are replaced in the wide form.
// Characters that the ANSI code page lacks become its default character in the ANSI form only.
void CTextConvert::FromUtf8(const char* text) {
    if (!text) return;
    size_t n = strlen(text);
    m_pUtf8 = CopyText(text, n);
    m_nUtf8Length = static_cast<int>(n);
    int units = 0;
    m_pWide = BytesToWide(CP_UTF8, text, units);
    m_nWideLength = 2 * units;
    MakeAnsiFromWide();
}

const void* CTextConvert::GetForm(int form) const {
    switch (form) {
    case TEXT_FORM_ANSI:
    case TEXT_FORM_ANSI2: return m_pAnsi.get();
    case TEXT_FORM_WIDE: return m_pWide.get();
    case TEXT_FORM_UTF8: return m_pUtf8.get();
    default: return nullptr;
    }
}

int CTextConvert::GetFormLength(int form) const {
    switch (form) {
    case TEXT_FORM_ANSI:
    case TEXT_FORM_ANSI2: return m_nAnsiLength;
    case TEXT_FORM_WIDE: return m_nWideLength;
    case TEXT_FORM_UTF8: return m_nUtf8Length;
    default: return 0;
    }
}

const wchar_t* CTextConvert::GetWideFixed() {
    // Clearing the whole area supplies the terminating zero, as at most 4097 of the 4098 units are
    // copied. The pointer returned is the same each time, so the next call overwrites the earlier
    // text.
    memset(m_szWideFixed, 0, sizeof(m_szWideFixed));
    if (m_pWide) {
        size_t n = static_cast<size_t>(m_nWideLength / 2);
        if (n > FIXED_UNITS - 1) n = FIXED_UNITS - 1;
        memcpy(m_szWideFixed, m_pWide.get(), n * sizeof(wchar_t));
    }
    return m_szWideFixed;
}

const LANGUAGE_ROW* CTextConvert::GetLanguageTable() {
    return kLanguages;
}

const LANGUAGE_ROW* CTextConvert::FindLanguage(const wchar_t* language) {
    if (!language) return nullptr;
    // The end row is not compared, so its empty name cannot match an empty language.
    for (const LANGUAGE_ROW* row = kLanguages; row->nCodePage != -1; ++row)
        if (wcscmp(row->szName, language) == 0) return row;
    return nullptr;
}

int CTextConvert::GetCodePage(const wchar_t* language, BOOL useSystem) {
    if (!language || !*language) language = kLanguages[0].szName;
    const LANGUAGE_ROW* row = FindLanguage(language);
    int codePage = row ? row->nCodePage : 0;
    // "English (US)" has 3 and becomes the system's code page, while "Chinese" keeps 950. An
    // unknown name has 0 by now and is treated like "(default)".
    if (useSystem && codePage < 10) codePage = static_cast<int>(::GetACP());
    return codePage;
}

const wchar_t* CTextConvert::GetLanguageName(int codePage) {
    // Replaced before the search, so -1 cannot stand for the end row. On a system with code page
    // 1252 no row matches and the name is "(default)".
    if (codePage < 0) codePage = static_cast<int>(::GetACP());
    for (const LANGUAGE_ROW* row = kLanguages; row->nCodePage != -1; ++row)
        if (row->nCodePage == codePage) return row->szName;
    return kLanguages[0].szName;
}

void CTextConvert::FillLanguageCombo(CComboBox* combo, const wchar_t* language, BOOL reset) {
    if (!combo || !combo->GetSafeHwnd()) return;
    // Asked without the system's code page, because the rows are compared by their own numbers: 0
    // and 3 would otherwise both turn into the same value and match neither row.
    int codePage = GetCodePage(language, FALSE);
    if (reset) combo->ResetContent();
    int position = 0;
    for (const LANGUAGE_ROW* row = kLanguages; row->nCodePage != -1; ++row, ++position) {
        // InsertString keeps the table's order even in a sorted box. Without a reset the rows go
        // in front of the items already there.
        int index = combo->InsertString(position, row->szName);
        if (index < 0) continue;
        // The item data points into the static table, so it stays valid after the call and must
        // not be freed.
        combo->SetItemDataPtr(index, const_cast<LANGUAGE_ROW*>(row));
        if (row->nCodePage == codePage) combo->SetCurSel(index);
    }
}
