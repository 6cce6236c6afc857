#include "common/Stack.h"

CStack::CStack(UINT capacity) : m_nSize(capacity ? capacity : 1000), m_pEntries(new CString[m_nSize]) {}

CStack::~CStack() = default;

void CStack::In(const CString& text) {
    if (static_cast<UINT>(m_nTop) >= m_nSize) return;
    m_pEntries[m_nTop++] = text;
}

CString CStack::Out() {
    if (m_nTop <= 0) return CString();
    // Popped entries stay as they are; the next In overwrites them.
    return m_pEntries[--m_nTop];
}
