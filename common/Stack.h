#pragma once
// A stack of texts of fixed capacity (a folder history).
#include "frame/Object.h"
#include "frame/String.h"
#include <memory>

class CStack : public CObject {
public:
    // Capacity 0 means 1000.
    explicit CStack(UINT capacity = 0);
    ~CStack() override;

    // Pushes the text; a full stack keeps what it holds and drops the text.
    void In(const CString& text);
    // Pops the top text; "" when the stack is empty.
    CString Out();
    int GetTop() const { return m_nTop; }
    UINT GetSize() const { return m_nSize; }

private:
    UINT m_nSize;
    int m_nTop = 0;
    std::unique_ptr<CString[]> m_pEntries;
};
