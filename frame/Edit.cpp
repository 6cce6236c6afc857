/*
 * Wraps the system edit control by turning calls into its messages, with the unpacking, clamping
 * and buffer sizing that some of them need.
 */
#include "frame/Edit.h"

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(L"EDIT", nullptr, style, rect, parent, id);
}

void CEdit::GetSel(int& start, int& end) const {
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
}

// 0x00050002 selects from 2 to 5. Each end has 16 bits, so positions past 65535 need the int
// overload.
void CEdit::SetSel(DWORD selection, BOOL noScroll) {
    SetSel(static_cast<int>(LOWORD(selection)), static_cast<int>(HIWORD(selection)), noScroll);
}

void CEdit::SetSel(int start, int end, BOOL noScroll) {
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    if (!noScroll) SendMessage(EM_SCROLLCARET);
}

int CEdit::GetLine(int line, LPTSTR buffer, int max) const {
    if (!buffer || max <= 0) return 0;
    // EM_GETLINE reads the buffer size from the buffer's first word.
    if (max > 0xFFFF) max = 0xFFFF;
    *reinterpret_cast<WORD*>(buffer) = static_cast<WORD>(max);
    return static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer)));
}

int CEdit::GetLine(int line, CString& text) const {
    // EM_LINELENGTH takes a character index, not a line number, hence LineIndex first; it gives -1
    // for a line past the end.
    int start = LineIndex(line);
    frame::ReadText(text, start < 0 ? 0 : LineLength(start),
                    [&](wchar_t* p, int capacity) { return GetLine(line, p, capacity); });
    return text.GetLength();
}

CPoint CEdit::PosFromChar(UINT index) const {
    LRESULT r = SendMessage(EM_POSFROMCHAR, index);
    // Signed, because a character scrolled out above or to the left has negative coordinates:
    // 0xFFFB is -5.
    return CPoint(static_cast<short>(LOWORD(r)), static_cast<short>(HIWORD(r)));
}
