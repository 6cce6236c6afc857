/*
 * Maps named calls to string keys of the inherited parse record; it adds no data, so what a getter
 * returns depends wholly on the base class.
 */
#pragma once
// Named accessors over a file-information reply.
#include "common/QuarvParse.h"

class CFileInfo : public CQuarvParse {
public:
    CFileInfo() = default;
    ~CFileInfo() override;

    CString GetComment() const { return GetString("message"); }
    void SetComment(const wchar_t* text) { SetString("message", text); }
    BOOL IsShare() const { return Check("spath", L"yes"); }
    int GetFolderCount() const { return GetInt("countD"); }
    int GetFileCount() const { return GetInt("countF"); }
    __int64 GetFolderSize() const { return GetInt64("size"); }
};
