/*
 * Hosts real child buttons for tests and turns their clicks into text. Add creates and subclasses
 * a button and keeps it in a map by id; a click looks its id up there and appends the state to the
 * events inherited from the parent.
 */
#pragma once
// A parent of owner-drawn buttons that records each click with the clicked button's state.
#include "tests/ui/UiFixtures.h"
#include "ui/QuarvButton.h"
#include <map>
#include <memory>

namespace uitest {

class CButtonParent : public CTestParent {
public:
    CButtonParent() : CTestParent(400, 300) {}
    ~CButtonParent() override {
        // The button objects go first, while the parent window and the map that OnClicked searches
        // still exist.
        buttons.clear();
        DestroyWindow();
    }

    // A child button of the style, subclassed by a new CQuarvButton of the type.
    CQuarvButton* Add(int id, const wchar_t* text, CRect rect, CQuarvButton::Type type, DWORD style = BS_PUSHBUTTON) {
        HWND h = ::CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, rect.left, rect.top,
                                   rect.Width(), rect.Height(), m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   ::GetModuleHandleW(nullptr), nullptr);
        REQUIRE(h);
        ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        auto button = std::make_unique<CQuarvButton>();
        REQUIRE(button->SubclassWindow(h));
        button->setType(type);
        CQuarvButton* p = button.get();
        // The map owns the button, so the returned pointer lasts until Remove, a second Add with
        // the same id, or the parent's end.
        buttons[id] = std::move(button);
        return p;
    }
    void Remove(int id) { buttons.erase(id); }

    std::map<int, std::unique_ptr<CQuarvButton>> buttons;

protected:
    afx_msg void OnClicked(UINT id) {
        auto it = buttons.find(static_cast<int>(id));
        std::string state;
        if (it != buttons.end()) {
            state = it->second->isChecked() ? ":checked" : ":unchecked";
            if (it->second->isMultiClicked()) state += ":part";
        }
        // For example "click5:checked:part"; an id not in the map gives just "click5".
        events.push_back("click" + std::to_string(id) + state);
    }
    DECLARE_MESSAGE_MAP()
};

}
