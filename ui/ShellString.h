#pragma once
// A display name returned by the shell (STRRET), read as text. It keeps its own copy of the item
// the name belongs to, so an offset name stays readable after the caller's list is freed.
#include "ui/ItemIDList.h"

class CShellString {
public:
    CShellString();
    CShellString(const CShellString& other);
    CShellString& operator=(const CShellString& other);
    virtual ~CShellString();

    // Frees what was held, keeps a copy of the item's list and returns the STRRET of the given type
    // for IShellFolder::GetDisplayNameOf to fill.
    STRRET* GetPointer(LPCITEMIDLIST pidl, UINT type = STRRET_WSTR);
    // The name: wide text, or ANSI text (inline or inside the item) widened with the ANSI code page;
    // empty for any other type.
    operator CString() const;

protected:
    void Destroy();

private:
    void CopyFrom(const CShellString& other);

    CItemIDList m_pidl;
    STRRET m_str;
};
