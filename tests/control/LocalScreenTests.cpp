// The local side as a person sees it: the local tree beside the local list of a scratch folder in
// one view, laid out without overlaps, then a drag under way from the list onto a tree folder.
// With QV_SHOW_MS set it holds each state on the screen that long, for a screenshot.
#include "tests/control/LocalFixtures.h"
#include "control/explorer/DragDropManager.h"
#include "control/explorer/LocalFile.h"
#include "control/explorer/LocalTree.h"
#include "common/QuarvText.h"

namespace {

// The view with a font of its own, as a form view has its template's.
class CFontView : public qvctl::CStandIn {
public:
    CFontView() : CStandIn(qvctl::Role::ExplorerView, true, 830, 460) {}
    HFONT font = nullptr;

protected:
    LRESULT OnSetFont(WPARAM wParam, LPARAM) {
        font = reinterpret_cast<HFONT>(wParam);
        return 0;
    }
    LRESULT OnGetFont(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(font); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFontView, qvctl::CStandIn)
    ON_MESSAGE(WM_SETFONT, OnSetFont)
    ON_MESSAGE(WM_GETFONT, OnGetFont)
END_MESSAGE_MAP()

CRect RectIn(CWnd& parent, CWnd& child) {
    CRect r;
    child.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
}

}

TEST_CASE("The local tree beside the local list of a scratch folder, and a drag from the list onto a tree folder" * doctest::test_suite("alone")) {
    qvctl::LocalStand s(true);
    CFontView view;
    view.SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    qvctl::KeepInFront(view.m_hWnd);
    // The view's font, which the controls take: one that has Korean, for the Korean name below.
    CFont font;
    REQUIRE(font.CreatePointFont(90, L"WenQuanYi Micro Hei"));
    view.SetFont(&font);
    CLocalTree tree;
    CLocalFile list;
    REQUIRE(tree.CreateTree(&view, CRect(8, 8, 250, 452)));
    REQUIRE(list.CreateList(&view, CRect(256, 8, 822, 452)));
    list.InitColumns();
    // The view's part: the list shows what the tree selects.
    view.Answer(MM_LOCALSELECT, [&](WPARAM, LPARAM item) -> LRESULT {
        if (item) list.FillFolder(reinterpret_cast<LOCALITEMDATA*>(item));
        list.SetParentItem(tree.GetSelectedRecord());
        return 0;
    });

    REQUIRE(::CreateDirectoryW(s.folder.File(L"Projects").c_str(), nullptr));
    REQUIRE(::CreateDirectoryW(s.folder.File(L"Projects\\Alpha").c_str(), nullptr));
    REQUIRE(::CreateDirectoryW(s.folder.File(L"Invoices").c_str(), nullptr));
    REQUIRE(qvctl::MakeFile(s.folder.File(L"report 2024.docx"), 12 * 1024));
    REQUIRE(qvctl::MakeFile(s.folder.File(L"photo.jpg"), 200 * 1024));
    REQUIRE(qvctl::MakeFile(s.folder.File(L"notes.txt"), 734));
    REQUIRE(qvctl::MakeFile(s.folder.File(L"archive.zip"), 3 * 1024 * 1024));
    REQUIRE(qvctl::MakeFile(s.folder.File(L"보고서.txt"), 64));

    tree.Init();
    std::unique_ptr<LOCALITEMDATA> scratch = qvctl::LocalItem(s.folder.Path());
    REQUIRE(scratch);
    HTREEITEM node = tree.InsertByIDList(scratch->IDList.Get());
    REQUIRE(node);
    tree.SelectItem(node);
    tree.Expand(node, TVE_EXPAND);
    REQUIRE(qvtest::PumpUntil([&] { return list.GetItemCount() == 7; }, 3000));
    view.UpdateWindow();

    // Laid out side by side inside the view, nothing over anything.
    CRect client;
    view.GetClientRect(&client);
    const CRect treeRect = RectIn(view, tree), listRect = RectIn(view, list);
    CHECK(CRect().IntersectRect(&treeRect, &listRect) == FALSE);
    CHECK(client.PtInRect(treeRect.TopLeft()));
    CHECK(client.PtInRect(CPoint(listRect.right - 1, listRect.bottom - 1)));
    CHECK(list.GetItemText(0, 0) == L"Invoices");
    CHECK(list.GetItemText(1, 0) == L"Projects");
    int width = 0;
    for (int i = 0; i < 4; ++i) width += list.GetColumnWidth(i);
    CHECK(width <= listRect.Width());  // every column in view
    CHECK(tree.GetChildItem(node) != nullptr);
    CHECK(list.GetFont()->GetSafeHandle() == font.GetSafeHandle());
    CHECK(tree.GetFont()->GetSafeHandle() == font.GetSafeHandle());
    qvctl::HoldForScreenshot();

    // A drag under way: a file of the list over a folder of the tree.
    CDragDropManager::Global.Reset();
    LVFINDINFOW find{};
    find.flags = LVFI_STRING;
    find.psz = L"photo.jpg";
    const int row = list.FindItem(&find);
    REQUIRE(row >= 0);
    HTREEITEM invoices = nullptr;
    for (HTREEITEM child = tree.GetChildItem(node); child; child = tree.GetNextSiblingItem(child))
        if (tree.GetItemText(child) == L"Invoices") invoices = child;
    REQUIRE(invoices);
    CRect rowRect, nodeRect;
    list.GetItemRect(row, &rowRect, LVIR_LABEL);
    tree.GetItemRect(invoices, &nodeRect, TRUE);
    qvctl::MouseMoveTo(qvctl::ScreenPoint(list.m_hWnd, rowRect.CenterPoint().x, rowRect.CenterPoint().y));
    qvctl::MouseDown();
    qvctl::MouseMoveTo(qvctl::ScreenPoint(list.m_hWnd, rowRect.CenterPoint().x - 30, rowRect.CenterPoint().y + 20));
    REQUIRE(CDragDropManager::Global.IsDragging());
    qvctl::MouseMoveTo(qvctl::ScreenPoint(tree.m_hWnd, nodeRect.CenterPoint().x, nodeRect.CenterPoint().y), 8);
    CHECK(tree.GetDropHilightItem() == invoices);
    CHECK(::GetCursor() == ::LoadCursorW(nullptr, IDC_ARROW));  // a local folder is a place, the drop its rule refuses
    view.UpdateWindow();
    qvctl::HoldForScreenshot();
    qvctl::PressKeyOn(list.m_hWnd, VK_ESCAPE);
    CHECK_FALSE(CDragDropManager::Global.IsDragging());
    CHECK(tree.GetDropHilightItem() == nullptr);
    qvctl::MouseUp();
    CHECK(s.boxes.boxes.empty());
}
