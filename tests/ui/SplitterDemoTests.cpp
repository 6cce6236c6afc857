// A dialog laid out like the explorer: a folder tree beside a column of a title, a report list with
// the gradient header and a status line, in nested splitters; shown for a screenshot on request.
#include "tests/ui/SplitterFixtures.h"
#include "tests/ui/ShellFixtures.h"
#include "tests/ui/SplitterDemoRes.h"
#include "ui/GradientHeaderCtrl.h"
#include "ui/LocalItemData.h"
#include "ui/ShellString.h"
#include "ui/SystemImageList.h"
#include "common/TextUtil.h"
#include <shellapi.h>

using uitest::RectInParent;

namespace {

// WM_APP and above is the range for an application's own messages, so this can't clash with those
// of the system or the common controls.
const UINT WM_DEMO_FILL = WM_APP + 1;

// The outer splitter sets the tree beside the inner one, which stacks title, list and status line.
// Creation builds and arranges the windows, and a posted message fills them later, so a caller has
// to pump messages before it looks at the contents.
class CSplitterDemoDlg : public CDialog {
public:
    // The outer splitter has two panes, a bar of 3 pixels and margins that leave room for the hint
    // above and the button below. The inner one has three panes and no bar width, so its panes
    // touch.
    explicit CSplitterDemoDlg(const std::wstring& folder)
        : CDialog(IDD_SPLITTER_DEMO),
          m_folder(folder),
          m_outer(this, CQuarvSplitter::SIDE_BY_SIDE, 2, 3, CRect(6, 22, 6, 34)),
          m_inner(this, CQuarvSplitter::STACKED | CQuarvSplitter::THIN_BORDER, 3, 0, CRect(0, 0, 0, 0)) {}

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        m_tree.SubclassDlgItem(IDC_DEMO_TREE, this);
        m_list.SubclassDlgItem(IDC_DEMO_LIST, this);
        // The header is a child window that the list makes itself, so it can be subclassed only
        // once the list is attached.
        m_header.SubclassWindow(m_list.GetHeaderCtrl()->GetSafeHwnd());
        // The rectangles given to both splitters are only starting values; Arrange at the end of
        // this method sets the real layout. The inner splitter needs its window before it can
        // become a pane of the outer one.
        m_outer.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 40, 200, 200), this, IDC_DEMO_OUTER);
        m_inner.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 40, 200, 200), this, IDC_DEMO_INNER);
        m_inner.AddPane(0, GetDlgItem(IDC_DEMO_TITLE), 21, CQuarvSplitter::FIXED);
        // The only weighted pane of the three, so it takes the height that the fixed 21 and 20
        // pixels leave over.
        m_inner.AddPane(1, &m_list, 1, CQuarvSplitter::WEIGHTED);
        m_inner.AddPane(2, GetDlgItem(IDC_DEMO_STATUS), 20, CQuarvSplitter::FIXED);
        m_outer.AddPane(0, &m_tree, 30, CQuarvSplitter::WEIGHTED);
        m_outer.AddPane(1, &m_inner, 70, CQuarvSplitter::WEIGHTED_ALT);
        CSystemImageList::Global.SetTreeCtrl(&m_tree);
        CSystemImageList::Global.SetListCtrl(&m_list, TRUE);
        // Filled once the posted image lists are in place, as the explorer fills its controls.
        PostMessage(WM_DEMO_FILL);
        // OnSize does nothing until the outer splitter has a window, so the first layout has to be
        // made here.
        Arrange();
        return TRUE;
    }

    void Arrange() {
        m_outer.FitToParent();
        CRect client;
        GetClientRect(&client);
        CWnd* close = GetDlgItem(IDCANCEL);
        CRect button = RectInParent(close);
        // The button keeps its size and stays 6 pixels from the right and bottom edges. In a
        // client area 600 wide, a button of 80 starts at 600 - 6 - 80 = 514.
        close->MoveWindow(client.right - 6 - button.Width(), client.bottom - 6 - button.Height(), button.Width(),
                          button.Height());
        // Moved while the dialog itself is being sized: the bits it copies afterwards cover the button.
        close->Invalidate();
    }

    CQuarvSplitter& Outer() { return m_outer; }
    CQuarvSplitter& Inner() { return m_inner; }
    CListCtrl& List() { return m_list; }
    CTreeCtrl& Tree() { return m_tree; }
    CGradientHeaderCtrl& Header() { return m_header; }

protected:
    afx_msg void OnSize(UINT type, int cx, int cy) {
        CDialog::OnSize(type, cx, cy);
        // WM_SIZE can arrive while the dialog is still being created, when there is neither a
        // splitter to fit nor a reason to move the button.
        if (m_outer.GetSafeHwnd()) Arrange();
    }
    DECLARE_MESSAGE_MAP()

private:
    LRESULT OnFill(WPARAM, LPARAM) {
        FillTree();
        FillList();
        return 0;
    }

    // Parents go in before their children, because each insertion needs the handle of its parent.
    // The nodes are expanded only afterwards, since an item without children has nothing to
    // expand.
    void FillTree() {
        CItemIDList desktop(CSIDL_DESKTOP, m_hWnd), drives(CSIDL_DRIVES, m_hWnd);
        HTREEITEM root = InsertNode(desktop, L"Desktop", TVI_ROOT);
        HTREEITEM computer = InsertNode(drives, L"My Computer", root);
        HTREEITEM drive = InsertNode(uitest::ParsePath(L"C:\\"), L"Local Disk (C:)", computer);
        CItemIDList folder = uitest::ParsePath(m_folder);
        CString name = GetFileName(CString(m_folder.c_str()), FALSE);
        HTREEITEM scratch = InsertNode(folder, name, drive);
        InsertNode(uitest::ParsePath(m_folder + L"\\sub"), L"sub", scratch);
        InsertNode(uitest::ParsePath(m_folder + L"\\archived"), L"archived", scratch);
        for (HTREEITEM item : {root, computer, drive, scratch}) m_tree.Expand(item, TVE_EXPAND);
        m_tree.SelectItem(scratch);
    }

    // The text comes from the caller and the icons from the item list. The second image is the one
    // the tree shows while the node is selected, here the open form.
    HTREEITEM InsertNode(const CItemIDList& list, LPCWSTR text, HTREEITEM parent) {
        int image = list.GetIconIndex(SHGFI_SMALLICON);
        int open = list.GetIconIndex(SHGFI_SMALLICON | SHGFI_OPENICON);
        return m_tree.InsertItem(text, image, open, parent);
    }

    // The rows as the local list shows them: display name, size of files, the shell's type text.
    void FillList() {
        m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
        m_list.InsertColumn(0, L"Name", LVCFMT_LEFT, 130);
        m_list.InsertColumn(1, L"Size", LVCFMT_RIGHT, 70);
        m_list.InsertColumn(2, L"Type", LVCFMT_LEFT, 110);
        m_list.InsertColumn(3, L"Attributes", LVCFMT_LEFT, 90);
        CDesktopFolder desktop;
        CItemIDList folderList = uitest::ParsePath(m_folder);
        CShellInterface<IShellFolder> folder(desktop, folderList);
        CShellInterface<IEnumIDList> items(folder, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, m_hWnd);
        CPidlHolder child;
        int row = 0;
        // Items are fetched one at a time until Next returns something other than S_OK, which
        // covers both the end and an error. An enumeration that couldn't be made leaves the list
        // empty.
        while (items.IsValid() && items->Next(1, &child, nullptr) == S_OK) {
            LOCALITEMDATA item(folder, CItemIDList(folderList, child), 0);
            CShellString name;
            folder->GetDisplayNameOf(child, SHGDN_INFOLDER, name.GetPointer(child));
            FILEITEMDATA* record = item.Convert();
            // The control returns the index where the row really landed, and the other columns are
            // set through that index rather than the running count.
            int at = m_list.InsertItem(row++, CString(name), item.IDList.GetIconIndex(SHGFI_SMALLICON));
            // Folders don't carry the file flag, so their size column stays blank.
            if (record->Flags & FIF_LOCAL_FILE) m_list.SetItemText(at, 1, GetSizeText(record->Size, SIZE_AUTO));
            m_list.SetItemText(at, 2, record->Alias);
            // The column holds one word, and hidden wins for an item that is read-only as well.
            m_list.SetItemText(at, 3, (record->Info & SFGAO_HIDDEN) ? L"hidden" : (record->Info & SFGAO_READONLY) ? L"read-only" : L"");
        }
        SetDlgItemText(IDC_DEMO_TITLE, CString(L" ") + CString(m_folder.c_str()));
        CString status;
        status.Format(L" %d items", m_list.GetItemCount());
        SetDlgItemText(IDC_DEMO_STATUS, status);
    }

    std::wstring m_folder;
    CQuarvSplitter m_outer, m_inner;
    CTreeCtrl m_tree;
    CListCtrl m_list;
    CGradientHeaderCtrl m_header;
};

BEGIN_MESSAGE_MAP(CSplitterDemoDlg, CDialog)
    ON_WM_SIZE()
    ON_MESSAGE(WM_DEMO_FILL, OnFill)
END_MESSAGE_MAP()

// Keeps the dialog on screen for the milliseconds in QV_SHOW_MS, so that it can be photographed.
void ShowForScreenshot() {
    wchar_t value[32] = {};
    // Without the variable the call returns 0 and the test goes on at once. A value that isn't a
    // number turns into a wait of 0 milliseconds.
    if (!::GetEnvironmentVariableW(L"QV_SHOW_MS", value, 32)) return;
    qvtest::Pump(static_cast<DWORD>(_wtoi(value)));
}

// Rectangles that merely share an edge don't overlap: one ending at x = 190 and one starting there
// have an empty intersection, for which IntersectRect returns FALSE.
bool Overlap(const CRect& a, const CRect& b) {
    CRect both;
    return both.IntersectRect(&a, &b) != FALSE;
}

}

TEST_CASE("The demonstration dialog: a tree beside a titled report list with the gradient header") {
    // Declared before the folder and the dialog so that COM outlives both of them.
    uitest::ComScope com;
    uitest::ExplorerFolder folder;
    CSplitterDemoDlg dialog(folder.Path());
    // A modeless dialog returns at once, so the test can drive it and has to pump its messages
    // itself.
    REQUIRE(dialog.Create(IDD_SPLITTER_DEMO));
    dialog.SetWindowPos(nullptr, 40, 40, 640, 420, SWP_NOZORDER);
    dialog.ShowWindow(SW_SHOW);
    dialog.UpdateWindow();
    // Lets the posted image lists and then the fill message arrive. Without it the list would
    // still be empty when its items are counted.
    qvtest::Pump(100);

    CRect client;
    dialog.GetClientRect(&client);
    const CRect tree = RectInParent(&dialog.Tree()), list = RectInParent(&dialog.List());
    const CRect title = RectInParent(dialog.GetDlgItem(IDC_DEMO_TITLE)), status = RectInParent(dialog.GetDlgItem(IDC_DEMO_STATUS));
    const CRect close = RectInParent(dialog.GetDlgItem(IDCANCEL)), hint = RectInParent(dialog.GetDlgItem(IDC_DEMO_HINT));
    // Side by side 30 : 70 inside the margins, with a bar of 3 between.
    CHECK(tree.left == 6);
    CHECK(tree.top == 22);
    CHECK(tree.bottom == client.bottom - 34);
    CHECK(title.left == tree.right + 3 + 1);  // inside the inner splitter's thin border
    CHECK(title.Height() == 21);
    CHECK(status.Height() == 20);
    CHECK(list.top == title.bottom);
    CHECK(status.top == list.bottom);
    CHECK(status.bottom == client.bottom - 34 - 1);
    // The tree and the bar together take 30 parts in 100 of the width inside the margins. For a
    // client area 624 wide that is 612 * 30 / 100 = 183, so the tree gets 180. One pixel is
    // allowed for rounding.
    CHECK(std::abs(tree.Width() + 3 - (client.Width() - 12) * 30 / 100) <= 1);
    for (const CRect& r : {tree, list, title, status, close, hint}) CHECK(CRect().IntersectRect(&r, &client));
    CHECK_FALSE(Overlap(tree, list));
    CHECK_FALSE(Overlap(list, close));
    CHECK_FALSE(Overlap(hint, tree));
    // Hidden items count too, since the enumeration asks for them.
    CHECK(dialog.List().GetItemCount() == 6);
    CHECK(dialog.List().SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL) != 0);
    CHECK(frametest::ClientPixel(&dialog.Header(), 3, 0) == RGB(248, 248, 248));
    ShowForScreenshot();

    // A drag of the bar between the tree and the list moves both, and the layout keeps it.
    CRect bar;
    REQUIRE(dialog.Outer().GetBarRect(0, bar));
    // One pixel in is the middle of the 3-pixel bar. The bar's rectangle is in the dialog's
    // coordinates, so the point is mapped into the splitter's before the drag.
    CPoint press(bar.left + 1, bar.top + 40);
    dialog.MapWindowPoints(&dialog.Outer(), &press, 1);
    uitest::DragBar(dialog.Outer(), press, CPoint(press.x + 60, press.y));
    CHECK(RectInParent(&dialog.Tree()).right == tree.right + 60);
    CHECK(RectInParent(&dialog.List()).left == list.left + 60);
    dialog.SetWindowPos(nullptr, 0, 0, 700, 440, SWP_NOMOVE | SWP_NOZORDER);
    // The dialog grew by 60 pixels, and the tree has to gain a share on top of the dragged 60.
    // This fails if resizing goes back to the old 30 to 70 split or freezes the tree's width.
    CHECK(RectInParent(&dialog.Tree()).right > tree.right + 60);
    CHECK(RectInParent(dialog.GetDlgItem(IDC_DEMO_STATUS)).Height() == 20);
    ShowForScreenshot();
    // The window has to go while the dialog object and its splitters still exist.
    dialog.DestroyWindow();
}
