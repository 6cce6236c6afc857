#pragma once
// Records the messages that windows receive, in the order their procedures get them, and compares
// them with an expected list:
//
//     qvtest::MessageSequence seq;
//     seq.Watch(parent.m_hWnd, "parent");
//     seq.Watch(button.m_hWnd, "button");
//     ... click, type ...
//     CHECK_SEQUENCE(seq, {"button:WM_LBUTTONDOWN", "?button:WM_CAPTURECHANGED", "parent:WM_COMMAND"});
//
// An entry is "window:MESSAGE" (the name given to Watch, then the message's name, WM_USER+n,
// WM_APP+n or 0xNNNN) or "window:note" for a Note; a leading '?' makes it optional. Only the
// recorded entries that the expected list names count, so the many other messages a window gets
// (and that differ between systems) do not; among those, order and count must match. On a mismatch
// CHECK_SEQUENCE prints both sequences.
#include <doctest/doctest.h>
#include <windows.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace qvtest {

class MessageSequence {
public:
    MessageSequence() = default;
    ~MessageSequence();
    MessageSequence(const MessageSequence&) = delete;
    MessageSequence& operator=(const MessageSequence&) = delete;

    // Records every message that reaches the window from now on (until the window or the recorder
    // goes), in front of whatever procedure the window has, so that its object still gets them.
    void Watch(HWND window, const char* name);
    // Records an event of the test's own, as "window:label" (a handler that ran, a step taken).
    void Note(const char* window, const char* label);
    void Clear() { m_entries.clear(); }

    // Every entry recorded so far, in order.
    const std::vector<std::string>& Actual() const { return m_entries; }
    bool Matches(std::initializer_list<const char*> expected) const;
    // Both sequences, for a failure message: the expected list and what was recorded of it, then
    // everything recorded.
    std::string Report(std::initializer_list<const char*> expected) const;

    // The name of a window message as the entries write it.
    static std::string MessageName(UINT message);

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    std::vector<std::string> Relevant(std::initializer_list<const char*> expected) const;

    struct Watched {
        HWND window;
        std::string name;
    };
    std::vector<Watched> m_watched;
    std::vector<std::string> m_entries;
};

}

#define CHECK_SEQUENCE(sequence, ...) CHECK_MESSAGE((sequence).Matches(__VA_ARGS__), (sequence).Report(__VA_ARGS__))
