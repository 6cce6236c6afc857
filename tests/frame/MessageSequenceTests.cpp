// The message-sequence recorder of the window tests, and the one path of reflected owner-draw
// messages checked with it.
#include "tests/frame/ControlFixtures.h"
#include "tests/support/MessageSequence.h"

using frametest::CTestParent;

namespace {
const UINT WM_TEST_ONE = WM_APP + 1;
const UINT WM_TEST_TWO = WM_APP + 2;
const UINT IDC_TEST_DRAWN = 120;
}

TEST_CASE("The message recorder keeps what the watched windows receive and compares it with optional entries") {
    CTestParent parent;
    CButton button;
    REQUIRE(button.Create(L"b", WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 5, 60, 30), &parent, 1));
    qvtest::MessageSequence seq;
    seq.Watch(parent.m_hWnd, "parent");
    seq.Watch(button.m_hWnd, "button");
    parent.SendMessage(WM_TEST_ONE);
    seq.Note("test", "step");
    button.SendMessage(WM_TEST_TWO);

    CHECK_SEQUENCE(seq, {"parent:WM_APP+1", "test:step", "button:WM_APP+2"});
    CHECK_SEQUENCE(seq, {"parent:WM_APP+1", "?parent:WM_APP+9", "test:step", "?button:WM_APP+2"});
    const struct {
        const char* why;
        std::initializer_list<const char*> expected;
    } mismatches[] = {
        {"out of order", {"test:step", "parent:WM_APP+1", "button:WM_APP+2"}},
        {"a required entry missing", {"parent:WM_APP+1", "parent:WM_APP+9", "test:step", "button:WM_APP+2"}},
        {"on the wrong window", {"button:WM_APP+1", "test:step", "button:WM_APP+2"}},
        {"counted once but came twice", {"parent:WM_APP+1"}},
    };
    parent.SendMessage(WM_TEST_ONE);
    for (const auto& row : mismatches) {
        CAPTURE(std::string(row.why));
        CHECK_FALSE(seq.Matches(row.expected));
    }
    // The report shows what was recorded of the expected entries, and everything else.
    std::string report = seq.Report({"parent:WM_APP+1"});
    CHECK(report.find("actual:   parent:WM_APP+1 parent:WM_APP+1") != std::string::npos);
    CHECK(report.find("test:step button:WM_APP+2") != std::string::npos);

    seq.Clear();
    CHECK(seq.Actual().empty());
    CHECK_SEQUENCE(seq, {"?parent:WM_APP+1"});
    button.DestroyWindow();  // recording of a window ends with it
    CHECK(seq.Actual().back() == "button:WM_NCDESTROY");
    CHECK(qvtest::MessageSequence::MessageName(WM_USER + 3) == "WM_USER+3");
    CHECK(qvtest::MessageSequence::MessageName(0xC123) == "0xc123");
    CHECK(qvtest::MessageSequence::MessageName(WM_DRAWITEM) == "WM_DRAWITEM");
}

namespace {

// Notes each time it draws; one class relies on the base's reflection, the other repeats the entry.
class CNotingButton : public CButton {
public:
    qvtest::MessageSequence* seq = nullptr;
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        if (seq) seq->Note("button", "DrawItem");
        CDC::FromHandle(dis->hDC)->FillSolidRect(&dis->rcItem, RGB(0, 128, 255));
    }
};

class CMappedButton : public CNotingButton {
protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMappedButton, CNotingButton)
    ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

template <class Button>
void CheckOneDrawPerMessage(const char* name) {
    CAPTURE(std::string(name));
    CTestParent parent;
    Button button;
    REQUIRE(button.Create(L"drawn", WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 90, 40), &parent, IDC_TEST_DRAWN));
    qvtest::MessageSequence seq;
    button.seq = &seq;
    seq.Watch(parent.m_hWnd, "parent");
    button.Invalidate();
    button.UpdateWindow();
    // The parent gets the draw request; the button's object draws once, through its map.
    CHECK_SEQUENCE(seq, {"parent:WM_DRAWITEM", "button:DrawItem"});
    CHECK(frametest::ClientPixel(&button, 40, 15) == RGB(0, 128, 255));
}

}

TEST_CASE("An owner-drawn control draws once for each draw request its parent gets") {
    CheckOneDrawPerMessage<CNotingButton>("reflection from the base's map");
    CheckOneDrawPerMessage<CMappedButton>("reflection repeated in the subclass's map");
}
