/*
 * Drives real Windows controls through the framework's wrappers and checks both what they answer
 * and which handlers run, in what order. A case makes a visible parent, creates or subclasses a
 * control in it, sends input or calls the wrapper, then reads back state, pixels or logged events.
 * Handlers of parent and child append to the parent's events list, the child through a borrowed
 * pointer, so one joined text shows the order across both. The parent is declared before the
 * control, so the list outlives the child that writes to it.
 */
#include "tests/frame/ControlFixtures.h"
#include <algorithm>

using frametest::CTestParent;
using frametest::Join;

namespace {

const UINT IDC_TEST_BUTTON = 101;
const UINT IDC_TEST_LIST = 102;
const UINT IDC_TEST_COMBO = 103;

// Paints itself red, or blue while pressed.
class CPaintedButton : public CButton {
public:
    // Borrowed from the parent; with null the button still paints but records nothing.
    std::vector<std::string>* log = nullptr;
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        bool pressed = (dis->itemState & ODS_SELECTED) != 0;
        if (log) log->push_back(pressed ? "draw-pressed" : "draw");
        CDC* dc = CDC::FromHandle(dis->hDC);
        dc->FillSolidRect(&dis->rcItem, pressed ? RGB(0, 0, 255) : RGB(255, 0, 0));
    }
};

// Handles the click alone. WM_DRAWITEM also arrives at the parent, but no entry here takes it, so
// it is left to the base map to pass back to the button.
class CButtonParent : public CTestParent {
protected:
    afx_msg void OnClicked() { events.push_back("clicked"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CButtonParent, CTestParent)
    ON_BN_CLICKED(IDC_TEST_BUTTON, OnClicked)
END_MESSAGE_MAP()

}

TEST_CASE("A subclassed owner-drawn button paints through its reflected WM_DRAWITEM") {
    CButtonParent parent;
    REQUIRE(parent.m_hWnd);
    // Made with the plain API so that the wrapper meets a window that already exists. For a child
    // window the menu argument carries the control id, which the parent's click entry matches.
    HWND h = ::CreateWindowExW(0, L"BUTTON", L"Paint", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 80, 30,
                               parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_TEST_BUTTON)),
                               ::GetModuleHandleW(nullptr), nullptr);
    REQUIRE(h);
    CPaintedButton button;
    // Set before the subclassing, so that no drawing through the wrapper goes unrecorded.
    button.log = &parent.events;
    REQUIRE(button.SubclassWindow(h));
    button.Invalidate();
    // Sends WM_PAINT at once, so the result can be checked without running a message loop.
    button.UpdateWindow();
    CHECK(Join(parent.events) == "draw");
    // The middle of the 80 by 30 button, away from its edges.
    CHECK(frametest::ClientPixel(&button, 40, 15) == RGB(255, 0, 0));

    // Space down draws the pressed face; space up draws the normal face and clicks.
    parent.events.clear();
    button.SendMessage(WM_KEYDOWN, VK_SPACE, 0x00390001);
    button.UpdateWindow();
    CHECK(frametest::ClientPixel(&button, 40, 15) == RGB(0, 0, 255));
    button.SendMessage(WM_KEYUP, VK_SPACE, 0xC0390001);
    button.UpdateWindow();
    // Version 6 of the control clicks before it draws the released face, version 5 after.
    REQUIRE(parent.events.size() == 3);
    CHECK(parent.events[0] == "draw-pressed");
    // The first entry is fixed and only the two after it are sorted. "clicked" sorts before
    // "draw", so both orders end in the same text.
    std::sort(parent.events.begin() + 1, parent.events.end());
    CHECK(Join(parent.events) == "draw-pressed,clicked,draw");
    CHECK(frametest::ClientPixel(&button, 40, 15) == RGB(255, 0, 0));
}

TEST_CASE("A button created by its wrapper reports its check state and style") {
    CTestParent parent;
    CButton check;
    REQUIRE(check.Create(L"Remember", WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 10, 150, 30), &parent, 1));
    // The permanent map knows only windows attached to a lasting object, so this shows that Create
    // tied the handle to check itself and not to a temporary wrapper.
    CHECK(CWnd::FromHandlePermanent(check.m_hWnd) == &check);
    // Equality needs the button type alone, without WS_VISIBLE or the other window bits in the
    // same style word.
    CHECK(check.GetButtonStyle() == BS_AUTOCHECKBOX);
    CHECK(check.GetCheck() == BST_UNCHECKED);
    // The auto style makes the control toggle its own mark on a click, so the parent needs no
    // handler.
    frametest::PressSpace(check.m_hWnd);
    CHECK(check.GetCheck() == BST_CHECKED);
    check.SetCheck(BST_UNCHECKED);
    CHECK(check.GetCheck() == BST_UNCHECKED);
    // Changes only the pushed look: no click follows and the check mark is not touched.
    check.SetState(TRUE);
    CHECK((check.GetState() & BST_PUSHED) != 0);
    check.SetButtonStyle(BS_AUTORADIOBUTTON);
    CHECK(check.GetButtonStyle() == BS_AUTORADIOBUTTON);
}

namespace {

// Every notification it sees goes to the log first; `consume` decides whether the parent sees it too.
class CReflectingList : public CListCtrl {
public:
    // Has to be set before the first notification arrives, because the handlers use it without a
    // null test.
    std::vector<std::string>* log = nullptr;
    BOOL consume = FALSE;
protected:
    // The result goes back to the message map as a verdict: TRUE ends the routing here, FALSE lets
    // the parent's entry run as well.
    afx_msg BOOL OnClickReflect(NMHDR*, LRESULT* result) {
        log->push_back("list:click");
        *result = 0;
        return consume;
    }
    afx_msg BOOL OnChangedReflect(NMHDR* header, LRESULT*) {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
        // The notice also comes for other changes, such as a row losing its selection or gaining
        // the focus, so only a new state with the selected bit is logged.
        if (nm->uNewState & LVIS_SELECTED) log->push_back("list:selected" + std::to_string(nm->iItem));
        return consume;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingList, CListCtrl)
    ON_NOTIFY_REFLECT_EX(NM_CLICK, OnClickReflect)
    ON_NOTIFY_REFLECT_EX(LVN_ITEMCHANGED, OnChangedReflect)
END_MESSAGE_MAP()

class CListParent : public CTestParent {
protected:
    afx_msg void OnClick(NMHDR*, LRESULT*) { events.push_back("parent:click"); }
    afx_msg void OnChanged(NMHDR* header, LRESULT*) {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
        // Filters as the list does, so that one selection gives one entry on each side.
        if (nm->uNewState & LVIS_SELECTED) events.push_back("parent:selected" + std::to_string(nm->iItem));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListParent, CTestParent)
    ON_NOTIFY(NM_CLICK, IDC_TEST_LIST, OnClick)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_TEST_LIST, OnChanged)
END_MESSAGE_MAP()

}

TEST_CASE("A list notification reaches the list's reflected entry first and then the parent's entry") {
    struct Row {
        BOOL consume;
        const char* expected;
    };
    // The row is selected on the press and the click is reported after the release, so "selected1"
    // comes before "click". Consuming removes the parent's half of both pairs.
    const Row rows[] = {
        {FALSE, "list:selected1,parent:selected1,list:click,parent:click"},
        {TRUE, "list:selected1,list:click"},
    };
    for (const Row& row : rows) {
        CAPTURE(row.consume);
        CListParent parent;
        CReflectingList list;
        list.log = &parent.events;
        list.consume = row.consume;
        REQUIRE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(0, 0, 280, 180), &parent, IDC_TEST_LIST));
        list.InsertColumn(0, L"Name", LVCFMT_LEFT, 200);
        list.InsertItem(0, L"first");
        list.InsertItem(1, L"second");
        list.InsertItem(2, L"third");
        // Drops whatever filling the list may have logged, so that only the click counts.
        parent.events.clear();

        CRect r;
        // Asks for the label's rectangle because, without the full-row style, a report list
        // selects a row by a click on its label and not beside it.
        REQUIRE(list.GetItemRect(1, &r, LVIR_LABEL));
        frametest::Click(list.m_hWnd, r.left + 5, r.CenterPoint().y);
        CHECK(Join(parent.events) == row.expected);
        CHECK(list.GetNextItem(-1, LVNI_SELECTED) == 1);
    }
}

namespace {
// A positive result puts b first: 100 against 103 gives 3, so 103 goes ahead. The narrowing to int
// is harmless for data this small.
int CALLBACK Descending(LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }
// Throws from inside the control's own sorting, so the wrapper has to stop the exception before it
// reaches the system's frames. Serves both the list and the tree.
int CALLBACK ThrowingCompare(LPARAM, LPARAM, LPARAM) { throw 1; }
}

TEST_CASE("A list control keeps rows, columns, data and selection") {
    CTestParent parent;
    CListCtrl list;
    REQUIRE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 280, 180), &parent, IDC_TEST_LIST));
    CHECK(list.InsertColumn(0, L"Name", LVCFMT_LEFT, 120) == 0);
    CHECK(list.InsertColumn(1, L"Size", LVCFMT_RIGHT, 60) == 1);
    CHECK(list.GetHeaderCtrl() != nullptr);
    CHECK(list.GetHeaderCtrl()->GetItemCount() == 2);
    CHECK(list.GetColumnWidth(1) == 60);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    CHECK((list.GetExtendedStyle() & LVS_EX_FULLROWSELECT) != 0);

    const std::wstring longName(700, L'n');  // longer than the first read buffer
    // The last name points into longName, which has to live until the rows are inserted.
    const wchar_t* names[] = {L"delta", L"alpha", L"charlie", longName.c_str()};
    for (int i = 0; i < 4; ++i) {
        CHECK(list.InsertItem(i, names[i]) == i);
        // Data of 100 to 103 tell the rows apart after sorting has changed their indexes.
        CHECK(list.SetItemData(i, static_cast<DWORD_PTR>(100 + i)));
    }
    CHECK(list.SetItemText(0, 1, L"12 KB"));
    CHECK(list.GetItemCount() == 4);
    CHECK(list.GetItemText(0, 1) == L"12 KB");
    CHECK(list.GetItemText(3, 0).GetLength() == 700);
    CHECK(list.GetItemData(2) == 102);
    // There is no row 99, and the wrapper answers 0 for it.
    CHECK(list.GetItemData(99) == 0);

    // Without check boxes no row counts as checked; with them the state image tells.
    CHECK_FALSE(list.GetCheck(0));
    // The full-row flag is given again because setting extended styles without a mask replaces
    // them all.
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    CHECK(list.SetCheck(0));
    CHECK(list.GetCheck(0));
    CHECK_FALSE(list.GetCheck(1));
    list.SetCheck(0, FALSE);
    CHECK_FALSE(list.GetCheck(0));

    // The selected rows are walked in order.
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    CHECK(list.GetSelectedCount() == 2);
    std::vector<std::string> rows;
    // GetNextSelectedItem returns the row at pos and moves pos to the next one, or to null after
    // the last, which ends the loop.
    for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;) rows.push_back(std::to_string(list.GetNextSelectedItem(pos)));
    CHECK(Join(rows) == "1,3");
    // Index -1 addresses all rows, so one call clears the whole selection.
    list.SetItemState(-1, 0, LVIS_SELECTED);
    CHECK(list.GetFirstSelectedItemPosition() == nullptr);

    // Sorting by item data, and a compare that throws leaves the list whole.
    CHECK(list.SortItems(&Descending, 0));
    // In descending order the data run 103, 102, 101, 100: the long name comes first, and "delta",
    // inserted first, ends in row 3.
    CHECK(list.GetItemData(0) == 103);
    CHECK(list.GetItemText(3, 0) == L"delta");
    list.SortItems(&ThrowingCompare, 0);
    // Only the count is checked, since a compare that fails midway promises nothing about the
    // order.
    CHECK(list.GetItemCount() == 4);

    CRect r;
    REQUIRE(list.GetItemRect(2, &r, LVIR_BOUNDS));
    UINT flags = 0;
    CHECK(list.HitTest(r.CenterPoint(), &flags) == 2);
    // LVHT_ONITEM is a mask over the icon, label and state image bits, so a hit on one of them is
    // enough.
    CHECK((flags & LVHT_ONITEM) != 0);

    // The caller owns the returned image list, hence the delete below.
    CImageList* drag = list.CreateDragImage(2, nullptr);
    REQUIRE(drag);
    CHECK(drag->GetImageCount() == 1);
    delete drag;
    CHECK(list.DeleteItem(0));
    CHECK(list.DeleteAllItems());
    CHECK(list.GetItemCount() == 0);
}

TEST_CASE("A tree control keeps nodes, their relations, data and selection") {
    CTestParent parent;
    CImageList images;  // a tree makes drag images only with a normal image list
    REQUIRE(images.Create(16, 16, ILC_COLOR24, 2, 1));
    CTreeCtrl tree;
    REQUIRE(tree.Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, CRect(0, 0, 280, 180), &parent, 1));
    // The result is the list set before, here none. The tree does not take ownership, so images
    // must outlive it, which its earlier declaration ensures.
    CHECK(tree.SetImageList(&images, TVSIL_NORMAL) == nullptr);
    // Compares handles, because the wrapper returned need not be the same object as images.
    CHECK(tree.GetImageList(TVSIL_NORMAL)->m_hImageList == images.m_hImageList);
    HTREEITEM root = tree.InsertItem(L"root");
    // 1 is the normal and 2 the selected image. b goes in before a, so the sort further down has
    // something to change.
    HTREEITEM b = tree.InsertItem(L"b", 1, 2, root);
    HTREEITEM a = tree.InsertItem(L"a", root);
    HTREEITEM leaf = tree.InsertItem(L"leaf", b);
    REQUIRE((root && a && b && leaf));
    CHECK(tree.GetCount() == 4);
    CHECK(tree.GetRootItem() == root);
    CHECK(tree.GetChildItem(root) == b);
    CHECK(tree.GetNextSiblingItem(b) == a);
    CHECK(tree.GetPrevSiblingItem(a) == b);
    CHECK(tree.GetParentItem(leaf) == b);
    CHECK(tree.ItemHasChildren(b));
    CHECK_FALSE(tree.ItemHasChildren(a));
    CHECK(tree.GetItemText(leaf) == L"leaf");
    CHECK(tree.SetItemText(leaf, L"renamed"));
    CHECK(tree.GetItemText(leaf) == L"renamed");
    int image = -1, selected = -1;
    CHECK(tree.GetItemImage(b, image, selected));
    CHECK((image == 1 && selected == 2));
    CHECK(tree.SetItemData(a, 42));
    CHECK(tree.GetItemData(a) == 42);

    CHECK(tree.Expand(root, TVE_EXPAND));
    CHECK((tree.GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED) != 0);
    CHECK(tree.SelectItem(a));
    CHECK(tree.GetSelectedItem() == a);
    // The drop highlight is a mark apart from the selection, which was set to a just before; null
    // takes it off again.
    CHECK(tree.SelectDropTarget(b));
    CHECK(tree.GetDropHilightItem() == b);
    CHECK(tree.SelectDropTarget(nullptr));

    CRect r;
    // Fails for a node that is not showing, so it relies on root having been expanded above. TRUE
    // limits the rectangle to the text, which puts its centre on the label.
    REQUIRE(tree.GetItemRect(a, &r, TRUE));
    CHECK(tree.HitTest(r.CenterPoint()) == a);

    CHECK(tree.SortChildren(root));
    // b was the first child until now; sorting by text brings a to the front.
    CHECK(tree.GetChildItem(root) == a);
    TVSORTCB sort{root, &ThrowingCompare, 0};
    tree.SortChildrenCB(&sort);  // a throwing compare does not unwind through the control
    CHECK(tree.GetCount() == 4);

    CImageList* drag = tree.CreateDragImage(a);
    REQUIRE(drag);
    delete drag;
    // b takes its child leaf along, so four nodes become two: root and a.
    CHECK(tree.DeleteItem(b));
    CHECK(tree.GetCount() == 2);
    CHECK(tree.DeleteAllItems());
    CHECK(tree.GetCount() == 0);
}

namespace {

class CComboParent : public CTestParent {
protected:
    afx_msg void OnSelChange() { events.push_back("selchange"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CComboParent, CTestParent)
    ON_CBN_SELCHANGE(IDC_TEST_COMBO, OnSelChange)
END_MESSAGE_MAP()

}

TEST_CASE("A combo box keeps its strings and data and reports a selection made with the keyboard") {
    CComboParent parent;
    CComboBox combo;
    // For a drop-down list the height includes the opened list, so it is far larger than the
    // closed field.
    REQUIRE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 200, 150), &parent, IDC_TEST_COMBO));
    // The result is the new row's index. Without CBS_SORT the rows stay where they are put: the
    // insertion at 0 moves "Korean" from 1 to 2, and "Chinese" lands at 3.
    CHECK(combo.AddString(L"English (US)") == 0);
    CHECK(combo.AddString(L"Korean") == 1);
    CHECK(combo.InsertString(0, L"(default)") == 0);
    CHECK(combo.AddString(L"Chinese") == 3);
    CHECK(combo.GetCount() == 4);
    int rowData[4] = {};
    for (int i = 0; i < 4; ++i) CHECK(combo.SetItemDataPtr(i, &rowData[i]) != CB_ERR);
    CHECK(combo.GetItemDataPtr(2) == &rowData[2]);
    // The control answers a missing row with CB_ERR, which is -1; the wrapper has to turn that
    // into null instead of passing it on as an address.
    CHECK(combo.GetItemDataPtr(9) == nullptr);

    // Starts with a text so that the failed read of row 9 further down must clear something.
    CString text = L"stale";
    combo.GetLBText(1, text);
    CHECK(text == L"English (US)");
    combo.GetLBText(9, text);  // no such row: empty, not garbage
    CHECK(text.IsEmpty());
    CHECK(combo.FindStringExact(-1, L"korean") == 2);  // case does not count
    // The exact search wants the whole string, so a prefix that FindString accepts is not found
    // here.
    CHECK(combo.FindStringExact(-1, L"Kor") == CB_ERR);
    CHECK(combo.FindString(-1, L"Kor") == 2);

    CHECK(combo.SetCurSel(1) == 1);
    CHECK(parent.events.empty());  // a selection by program is not notified
    // The down key on the closed box moves the selection from row 1 to row 2. It counts as the
    // user's choice, so the parent is told, unlike with SetCurSel above.
    combo.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    CHECK(combo.GetCurSel() == 2);
    CHECK(Join(parent.events) == "selchange");

    combo.ShowDropDown(TRUE);
    CHECK(combo.GetDroppedState());
    combo.ShowDropDown(FALSE);
    CHECK_FALSE(combo.GetDroppedState());
    // The result is the number of rows left, not an index.
    CHECK(combo.DeleteString(0) == 3);
    combo.ResetContent();
    CHECK(combo.GetCount() == 0);
}

namespace {

class CDrawnCombo : public CComboBox {
public:
    std::vector<std::string> calls;
    // Runs per item because of CBS_OWNERDRAWVARIABLE. The selection field is measured under item
    // -1, which the cast to int makes readable in the log.
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
        calls.push_back("measure" + std::to_string(static_cast<int>(mis->itemID)));
        mis->itemHeight = 20;
    }
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        // An id of -1 means that there is no item to draw, so there is no text to fetch either.
        if (static_cast<int>(dis->itemID) < 0) return;
        CString text;
        GetLBText(static_cast<int>(dis->itemID), text);
        calls.push_back("draw:" + qvtest::Narrow(text));
        CDC::FromHandle(dis->hDC)->FillSolidRect(&dis->rcItem, RGB(0, 128, 0));
    }
};

}

TEST_CASE("An owner-drawn combo box measures each item and draws its selection field") {
    CTestParent parent;
    CDrawnCombo combo;
    // CBS_HASSTRINGS makes an owner-drawn box keep the texts, which DrawItem reads back through
    // GetLBText.
    REQUIRE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS, CRect(10, 10, 200, 150),
                         &parent, IDC_TEST_COMBO));
    combo.calls.clear();  // the selection field is measured while the box is created
    combo.AddString(L"one");
    combo.AddString(L"two");
    CHECK(Join(combo.calls) == "measure0,measure1");
    CHECK(combo.GetItemHeight(1) == 20);

    combo.calls.clear();
    combo.SetCurSel(1);
    combo.Invalidate();
    combo.UpdateWindow();
    REQUIRE_FALSE(combo.calls.empty());
    // Only the last call is compared, as SetCurSel may draw the field once by itself before the
    // forced paint.
    CHECK(combo.calls.back() == "draw:two");
}

namespace {

// Items are numbers in the item data, ordered by the list's CompareItem.
class CNumberList : public CListBox {
public:
    std::vector<std::string> deleted;
    // A negative result puts the first item ahead: 10 against 30 gives -20.
    int CompareItem(LPCOMPAREITEMSTRUCT cis) override {
        return static_cast<int>(cis->itemData1) - static_cast<int>(cis->itemData2);
    }
    // Logs the item's data, not its index, since indexes shift as rows go.
    void DeleteItem(LPDELETEITEMSTRUCT dis) override { deleted.push_back(std::to_string(dis->itemData)); }
};


}

TEST_CASE("An owner-drawn sorted list box orders by CompareItem and reports deleted items") {
    CTestParent parent;  // the base map hands compare and delete requests to the control's object
    CNumberList list;
    // Without LBS_HASSTRINGS the list stores the pointer passed to AddString as the item's data,
    // and LBS_SORT makes it ask the owner to compare items.
    REQUIRE(list.Create(WS_VISIBLE | LBS_SORT | LBS_OWNERDRAWFIXED, CRect(10, 10, 200, 150), &parent, 1));
    // The numbers travel as pointers and are not read as text.
    for (int n : {30, 10, 20}) list.AddString(reinterpret_cast<LPCTSTR>(static_cast<INT_PTR>(n)));
    REQUIRE(list.GetCount() == 3);
    std::vector<std::string> order;
    for (int i = 0; i < 3; ++i) order.push_back(std::to_string(list.GetItemData(i)));
    CHECK(Join(order) == "10,20,30");
    // After sorting, index 1 holds 20.
    list.DeleteString(1);
    CHECK(Join(list.deleted) == "20");
    list.ResetContent();  // in no particular order
    REQUIRE(list.deleted.size() == 3);
    // The first entry is the 20 deleted by itself; 10 and 30 from the reset follow in either
    // order, so only they are sorted.
    std::sort(list.deleted.begin() + 1, list.deleted.end());
    CHECK(Join(list.deleted) == "20,10,30");
}

TEST_CASE("Edit, list box, progress, spin and date controls read back what they were given") {
    CTestParent parent;
    CEdit edit;
    REQUIRE(edit.Create(WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, CRect(0, 0, 200, 60), &parent, 1));
    edit.SetWindowText(L"first line\r\nsecond");
    CHECK(edit.GetLineCount() == 2);
    CString line;
    // Lines count from 0, and the result is the length of "second" without a line break.
    CHECK(edit.GetLine(1, line) == 6);
    CHECK(line == L"second");
    // Selects characters 6 up to but not including 10, the word "line", which ReplaceSel then
    // overwrites.
    edit.SetSel(6, 10);
    int start = -1, end = -1;
    edit.GetSel(start, end);
    CHECK((start == 6 && end == 10));
    edit.ReplaceSel(L"LINE");
    CString all;
    edit.GetWindowText(all);
    CHECK(all == L"first LINE\r\nsecond");
    // The limit applies to what a user types, so the longer text already there stays.
    edit.SetLimitText(5);
    CHECK(edit.GetLimitText() == 5);

    CListBox box;
    REQUIRE(box.Create(WS_VISIBLE | LBS_NOTIFY, CRect(0, 60, 200, 120), &parent, 2));
    box.AddString(L"x");
    box.AddString(L"y");
    CString text;
    box.GetText(1, text);
    CHECK(text == L"y");
    // There is no row 5; the "y" read before must not be left in the variable.
    box.GetText(5, text);
    CHECK(text.IsEmpty());
    CHECK(box.SetCurSel(1) == 1);
    CHECK(box.GetCurSel() == 1);

    CProgressCtrl progress;
    REQUIRE(progress.Create(WS_VISIBLE, CRect(0, 120, 200, 140), &parent, 3));
    progress.SetRange32(0, 100);
    int low = -1, high = -1;
    progress.GetRange(low, high);
    CHECK((low == 0 && high == 100));
    // SetPos and StepIt both return the position before the change: 0 here, then 40, while the bar
    // moves on to 50.
    CHECK(progress.SetPos(40) == 0);
    progress.SetStep(10);
    CHECK(progress.StepIt() == 40);
    CHECK(progress.GetPos() == 50);

    CSpinButtonCtrl spin;
    // UDS_SETBUDDYINT makes the spin control write its position into its buddy, which is how "70"
    // replaces the edit's text below.
    REQUIRE(spin.Create(WS_VISIBLE | UDS_SETBUDDYINT, CRect(200, 0, 220, 30), &parent, 4));
    spin.SetBuddy(&edit);
    CHECK(spin.GetBuddy()->m_hWnd == edit.m_hWnd);
    spin.SetRange32(0, 1000);
    spin.GetRange32(low, high);
    CHECK((low == 0 && high == 1000));
    spin.SetPos32(70);
    // Starts as TRUE so that the call has to clear it for the check to pass.
    BOOL error = TRUE;
    CHECK(spin.GetPos32(&error) == 70);
    CHECK_FALSE(error);
    edit.GetWindowText(all);
    CHECK(all == L"70");

    CStatic label;
    REQUIRE(label.Create(L"caption", WS_VISIBLE | SS_LEFT, CRect(0, 140, 200, 160), &parent));
    label.GetWindowText(text);
    CHECK(text == L"caption");

    CDateTimeCtrl date;
    // DTS_SHOWNONE is what allows the control to hold no date; the null time and the GDT_NONE
    // answer at the end depend on it.
    REQUIRE(date.Create(WS_VISIBLE | DTS_SHORTDATEFORMAT | DTS_SHOWNONE, CRect(0, 160, 200, 185), &parent, 5));
    // The third field is the day of the week, with Sunday as 0, so this is Thursday, 29 February,
    // a date that exists only in a leap year.
    SYSTEMTIME set{2024, 2, 4, 29, 0, 0, 0, 0};
    CHECK(date.SetTime(&set));
    SYSTEMTIME got{};
    CHECK(date.GetTime(&got) == GDT_VALID);
    CHECK((got.wYear == 2024 && got.wMonth == 2 && got.wDay == 29));
    CHECK(date.SetTime(nullptr));
    CHECK(date.GetTime(&got) == GDT_NONE);
}

namespace {

const UINT IDC_TEST_REFLECT = 104;

// Takes its own WM_COMMAND notifications through reflected entries; `consume` decides
// whether the parent sees an edit's change too. A plain reflected entry always consumes.
class CReflectingChild : public CWnd {
public:
    // Used without a null test, so it has to be set before the window is subclassed.
    std::vector<std::string>* log = nullptr;
    BOOL consume = FALSE;
protected:
    afx_msg BOOL OnChangeReflect() {
        log->push_back("child:change");
        return consume;
    }
    afx_msg void OnClickedReflect() { log->push_back("child:clicked"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingChild, CWnd)
    ON_CONTROL_REFLECT_EX(EN_CHANGE, OnChangeReflect)
    ON_CONTROL_REFLECT(BN_CLICKED, OnClickedReflect)
END_MESSAGE_MAP()

class CReflectParent : public CTestParent {
protected:
    afx_msg void OnChange() { events.push_back("parent:change"); }
    // No expected text contains this event; if it were logged, the button's plain reflected entry
    // would have let the click through.
    afx_msg void OnClicked() { events.push_back("parent:clicked"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectParent, CTestParent)
    ON_EN_CHANGE(IDC_TEST_REFLECT, OnChange)
    ON_BN_CLICKED(IDC_TEST_REFLECT, OnClicked)
END_MESSAGE_MAP()

// Colours its own background through the reflected WM_CTLCOLORSTATIC; a null brush leaves it to the parent.
class CColoredLabel : public CStatic {
public:
    HBRUSH brush = nullptr;
    // Starts at a value other than CTLCOLOR_STATIC, so the test can tell that the handler ran.
    UINT seenCode = 99;
    // Sets the text colour on the DC of the message, so whoever sent the message finds it there
    // afterwards.
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) {
        seenCode = ctlColor;
        if (brush) dc->SetTextColor(RGB(255, 255, 255));
        return brush;
    }
protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColoredLabel, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

}

TEST_CASE("A control's WM_COMMAND notification reaches its reflected entry and the parent only when not consumed") {
    struct Row {
        const wchar_t* cls;
        DWORD style;
        BOOL consume;
        const char* expected;
    };
    // In the last row consume is FALSE and the parent still hears nothing, because the button's
    // handler returns void and has no say in the routing.
    const Row rows[] = {
        {L"EDIT", ES_AUTOHSCROLL, FALSE, "child:change,parent:change"},
        {L"EDIT", ES_AUTOHSCROLL, TRUE, "child:change"},
        {L"BUTTON", BS_PUSHBUTTON, FALSE, "child:clicked"},
    };
    for (const Row& row : rows) {
        CAPTURE(qvtest::Narrow(row.cls));
        CAPTURE(row.consume);
        CReflectParent parent;
        HWND h = ::CreateWindowExW(0, row.cls, L"", WS_CHILD | WS_VISIBLE | row.style, 10, 10, 120, 24, parent.m_hWnd,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_TEST_REFLECT)),
                                   ::GetModuleHandleW(nullptr), nullptr);
        REQUIRE(h);
        CReflectingChild child;
        child.log = &parent.events;
        child.consume = row.consume;
        REQUIRE(child.SubclassWindow(h));
        // Each class needs its own input: the button is clicked with the space bar, while one
        // typed character makes the edit report a change.
        if (wcscmp(row.cls, L"BUTTON") == 0) frametest::PressSpace(h);
        else child.SendMessage(WM_CHAR, L'x', 1);
        CHECK(Join(parent.events) == row.expected);
    }
}

TEST_CASE("A static's reflected WM_CTLCOLORSTATIC brush paints it, and the parent's default hands it back") {
    // The rows keep only its handle, so the brush has to live until the loop ends.
    CBrush red(RGB(255, 0, 0));
    const struct { HBRUSH brush; bool painted; } rows[] = {{red, true}, {nullptr, false}};
    for (const auto& row : rows) {
        CAPTURE(row.painted);
        CTestParent parent;
        CColoredLabel label;
        label.brush = row.brush;
        REQUIRE(label.Create(L"", WS_VISIBLE | SS_LEFT, CRect(10, 10, 110, 40), &parent, IDC_TEST_REFLECT));
        label.Invalidate();
        label.UpdateWindow();
        CHECK(label.seenCode == CTLCOLOR_STATIC);
        // Compares the match itself with painted, so the row without a brush passes only if the
        // pixel is not red.
        CHECK((frametest::ClientPixel(&label, 50, 15) == RGB(255, 0, 0)) == row.painted);

        HDC dc = ::GetDC(label.m_hWnd);
        // Sends the message by hand to see the parent's own answer: the child's brush, or the
        // system default if the child gave none.
        LRESULT answer = parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label.m_hWnd));
        if (row.brush) CHECK(::GetTextColor(dc) == RGB(255, 255, 255));  // set by the child on the message's DC
        // Asked last because the default handling sets colours on the same DC and would overwrite
        // the text colour checked just above.
        LRESULT plain = ::DefWindowProcW(parent.m_hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                         reinterpret_cast<LPARAM>(label.m_hWnd));
        ::ReleaseDC(label.m_hWnd, dc);
        CHECK(answer == (row.brush ? reinterpret_cast<LRESULT>(row.brush) : plain));
    }
}
