/*
 * Fills and reads a map from four-digit keys to fixed English texts. FillBuiltinTexts has to run
 * before GetText can find anything; until then GetText returns just the formatted number.
 */
#include "common/BuiltinText.h"

void CBuiltinText::FillBuiltinTexts() {
    static const struct {
        int number;
        const wchar_t* text;
    } kTexts[] = {
        {9000, L"Lumbrel"},
        {9104, L"Cancel"},
        {9112, L"Close"},
        {9909, L"Download Successfully."},
        {BUILTIN_CHECKING, L"Asking the update server."},
        {BUILTIN_NO_FOLDER, L"No installation folder is set."},
        {BUILTIN_NO_SERVER, L"The update server cannot be reached."},
        {BUILTIN_NO_DOWNLOAD, L"The update could not be downloaded."},
        {BUILTIN_REFUSED, L"The update package was refused."},
        {BUILTIN_NOT_INSTALLED, L"The update could not be installed."},
    };
    m_texts.clear();
    for (const auto& entry : kTexts) {
        CString key;
        key.Format(L"%04d", entry.number);
        m_texts[key.GetString()] = entry.text;
    }
}

CString CBuiltinText::GetText(int number) const {
    CString key;
    // The format has to match the one in FillBuiltinTexts, or no key is found; 7 becomes "0007",
    // which is also what the caller gets back for an unknown number.
    key.Format(L"%04d", number);
    auto found = m_texts.find(key.GetString());
    return found != m_texts.end() ? CString(found->second.c_str()) : key;
}
