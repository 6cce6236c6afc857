// The local folder tree inside a stand-in explorer view: the desktop at its root, nodes listed on
// expansion and dropped on collapse, removable nodes listed again, the drop query, the selection
// the view follows, the menu, drags, and the upload builder's choice of what it uploads.
#include "tests/control/LocalFixtures.h"
#include "tests/control/DropFixtures.h"
#include "tests/control/DialogFixtures.h"
#include "tests/control/ExplorerFixtures.h"
#include "control/explorer/ControlMenu.h"
#include "control/explorer/DragDropManager.h"
#include "control/explorer/LocalFile.h"
#include "control/explorer/LocalTree.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "common/QuarvText.h"

namespace {

// A tree that takes the folders of one path for a removable drive's.
class CRemovableTree : public CLocalTree {
public:
    std::wstring removable;

protected:
    UINT GetDriveKind(const CString& root) const override {
        return !removable.empty() && CString(removable.c_str()).Left(3).CompareNoCase(root) == 0 ? DRIVE_REMOVABLE
                                                                                              : CLocalTree::GetDriveKind(root);
    }
};

// The base is built first, so COM and the scratch folder exist before the view and the tree. The
// tree is the last member and goes first, while its parent window and COM are still there.
struct TreeStand : qvctl::LocalStand {
    explicit TreeStand(bool pointer = false) : LocalStand(pointer), view(qvctl::Role::ExplorerView, true, 660, 440) {
        view.SetWindowPos(nullptr, 30, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        if (pointer) qvctl::KeepInFront(view.m_hWnd);
        else qvctl::KeepBehind(view.m_hWnd);
        REQUIRE(tree.CreateTree(&view, CRect(10, 10, 320, 430)));
        tree.Init();
        // Lets messages queued while the tree was created and filled be handled before the test's
        // own steps.
        qvtest::Pump(30);
    }

    // The scratch folder as a node under the desktop's.
    HTREEITEM ScratchNode() {
        // The item is freed when this returns, yet the node stays in use, so tests must read the
        // node's own item through GetNodeItem and not keep this one.
        std::unique_ptr<LOCALITEMDATA> item = qvctl::LocalItem(folder.Path());
        REQUIRE(item);
        HTREEITEM node = tree.InsertByIDList(item->IDList.Get());
        REQUIRE(node);
        return node;
    }
    // Direct children only, in the order shown. It walks the nodes that exist, not those visible,
    // so an empty result after a collapse means the children were deleted and not merely hidden.
    std::vector<std::wstring> Children(HTREEITEM node) const {
        std::vector<std::wstring> names;
        for (HTREEITEM child = tree.GetChildItem(node); child; child = tree.GetNextSiblingItem(child))
            names.push_back(tree.GetItemText(child).GetString());
        return names;
    }
    // The comparison is exact, case included, and the first match wins. Null means no such child,
    // so callers check it before passing it to the tree.
    HTREEITEM Child(HTREEITEM node, const wchar_t* name) const {
        for (HTREEITEM child = tree.GetChildItem(node); child; child = tree.GetNextSiblingItem(child))
            if (tree.GetItemText(child) == name) return child;
        return nullptr;
    }
    // The control keeps this value apart from the real child nodes: a closed folder can have 1,
    // and so a button, with no child in the tree yet.
    int Button(HTREEITEM node) const {
        TVITEMW item{};
        item.mask = TVIF_CHILDREN;
        item.hItem = node;
        tree.GetItem(&item);
        return item.cChildren;
    }
    // TRUE asks for the rectangle of the text alone, so the point lies on the label and not on the
    // button. The result is in client coordinates, and the node's parents must be expanded for it
    // to have a rectangle.
    CPoint Middle(HTREEITEM node) const {
        CRect r;
        tree.GetItemRect(node, &r, TRUE);
        return r.CenterPoint();
    }

    qvctl::CStandIn view;
    CRemovableTree tree;
};


}

TEST_CASE("The tree starts at the desktop with the shell's own items and tells the view of its selection") {
    TreeStand s;
    HTREEITEM root = s.tree.GetRootItem();
    REQUIRE(root);
    CHECK(s.tree.GetSelectedItem() == root);
    CHECK((s.tree.GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED));
    CHECK(s.tree.GetNodeItem(root)->IDList.IsRoot());
    const HTREEITEM computer = s.Child(root, L"My Computer");
    REQUIRE(computer);
    CHECK(s.Button(computer) == 1);
    int image = 0, selected = 0;
    s.tree.GetItemImage(computer, image, selected);
    // The tree's image numbers are the shell's own small icon indexes, so they fit only the image
    // list those indexes refer to.
    CHECK(image == s.tree.GetNodeItem(computer)->IDList.GetIconIndex(SHGFI_SMALLICON));
    // The view hears of the selection through the message queue, so the test pumps until the
    // message is there; Last is only read once Count has shown there is one.
    REQUIRE(qvtest::PumpUntil([&] { return s.view.Count(MM_LOCALSELECT) >= 1; }, 2000));
    // The message carries the address of the item held by the node, not a copy, so it can be
    // compared directly with GetNodeItem.
    CHECK(s.view.Last(MM_LOCALSELECT)->argument == reinterpret_cast<LPARAM>(s.tree.GetNodeItem(root)));
    qvtest::Pump(50);
    CHECK(s.tree.SendMessage(TVM_GETIMAGELIST, TVSIL_NORMAL) != 0);

    // The computer's node lists the drives; the selection goes to the view with the node's item.
    s.tree.Expand(computer, TVE_EXPAND);
    CHECK_FALSE(s.Children(computer).empty());
    s.tree.SelectItem(computer);
    REQUIRE(qvtest::PumpUntil([&] { return s.view.Last(MM_LOCALSELECT)->argument == reinterpret_cast<LPARAM>(s.tree.GetNodeItem(computer)); }, 2000));
    CHECK(s.tree.GetCurrentNode() == computer);
    CHECK(s.tree.GetSelectedPath().IsEmpty());  // the computer has no path of the disk
    CHECK(s.tree.GetSelectedRecord()->Flags == FIF_LOCAL_OTHER);
    CHECK(s.tree.SendMessage(WM_QUARV_COMMAND, MM_LANGUAGE, MM_REFRESH) == 0);
}

TEST_CASE("Expanding lists sub-folders only in the folder's order, collapsing drops them, and each expansion reads the disk again") {
    TreeStand s;
    // beta is made before Alpha, so a listing in order of creation would fail below. The hidden
    // folder and the file are there to be left out, and the inner folders give beta and Alpha
    // their buttons.
    REQUIRE(::CreateDirectoryW(s.folder.File(L"beta").c_str(), nullptr));
    REQUIRE(::CreateDirectoryW(s.folder.File(L"beta\\gone").c_str(), nullptr));
    REQUIRE(::CreateDirectoryW(s.folder.File(L"Alpha").c_str(), nullptr));
    REQUIRE(::CreateDirectoryW(s.folder.File(L"Alpha\\inner").c_str(), nullptr));
    REQUIRE(::CreateDirectoryW(s.folder.File(L"secret").c_str(), nullptr));
    REQUIRE(::SetFileAttributesW(s.folder.File(L"secret").c_str(), FILE_ATTRIBUTE_HIDDEN));
    REQUIRE(qvctl::MakeFile(s.folder.File(L"file.txt")));
    HTREEITEM node = s.ScratchNode();
    CHECK(s.Button(node) == 1);

    s.tree.Expand(node, TVE_EXPAND);
    CHECK(s.Children(node) == std::vector<std::wstring>{L"Alpha", L"beta"});
    // A folder of a fixed drive found without sub-folders when opened loses its button.
    HTREEITEM beta = s.Child(node, L"beta");
    CHECK(s.Button(beta) == 1);
    // The folder goes behind the tree's back: beta still has the button it got when it was listed,
    // and only opening it finds out that nothing is left.
    REQUIRE(::RemoveDirectoryW(s.folder.File(L"beta\\gone").c_str()));
    s.tree.Expand(beta, TVE_EXPAND);
    CHECK(s.Children(beta).empty());
    CHECK(s.Button(beta) == 0);
    HTREEITEM alpha = s.Child(node, L"Alpha");
    s.tree.Expand(alpha, TVE_EXPAND);
    CHECK(s.Children(alpha) == std::vector<std::wstring>{L"inner"});
    CHECK(s.Button(alpha) == 1);

    // The person closes the node (the key does it as a click on its button would).
    s.tree.SelectItem(node);
    // The left key closes the selected node if it is open, hence the selection just before; with
    // the root still selected it would close the root instead.
    s.tree.SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    CHECK_FALSE((s.tree.GetItemState(node, TVIS_EXPANDED) & TVIS_EXPANDED));
    CHECK(s.Children(node).empty());
    // The button has to survive the deletion of the children, or the person could not open the
    // node again.
    CHECK(s.Button(node) == 1);
    // Made while the node is closed, so gamma can only appear if the expansion reads the disk and
    // does not reuse the earlier listing.
    REQUIRE(::CreateDirectoryW(s.folder.File(L"gamma").c_str(), nullptr));
    s.tree.Expand(node, TVE_EXPAND);
    CHECK(s.Children(node) == std::vector<std::wstring>{L"Alpha", L"beta", L"gamma"});

    // A node can be found by its path among the selected node's children.
    s.tree.SelectItem(node);
    std::unique_ptr<LOCALITEMDATA> gamma = qvctl::LocalItem(s.folder.File(L"gamma"));
    // The search covers the children of the selected node, so that node must be selected and
    // expanded first.
    s.tree.SelectChildByPath(gamma.get());
    CHECK(s.tree.GetItemText(s.tree.GetSelectedItem()) == L"gamma");
    CHECK(s.tree.GetSelectedPath() == s.folder.File(L"gamma").c_str());
    CHECK(std::wstring(s.tree.GetSelectedRecord()->Name) == L"gamma");
    CHECK(s.tree.GetCurrentNode() == s.tree.GetSelectedItem());
    LOCALITEMDATA nothing;
    // An item without a path matches no child and must leave the selection on gamma.
    s.tree.SelectChildByPath(&nothing);
    CHECK(s.tree.GetItemText(s.tree.GetSelectedItem()) == L"gamma");
}

TEST_CASE("A node of a removable drive without sub-folders stays closed and is listed again on the next expansion") {
    TreeStand s;
    // Set before the node is inserted, so that the tree sees a removable drive from its first look
    // at the folder.
    s.tree.removable = s.folder.Path();
    REQUIRE(::CreateDirectoryW(s.folder.File(L"card").c_str(), nullptr));
    REQUIRE(::CreateDirectoryW(s.folder.File(L"card\\old").c_str(), nullptr));
    HTREEITEM node = s.ScratchNode();
    s.tree.Expand(node, TVE_EXPAND);
    HTREEITEM card = s.Child(node, L"card");
    REQUIRE(card);
    CHECK(s.Button(card) == 1);
    // The card is emptied before it is opened: it keeps its button and closes again.
    REQUIRE(::RemoveDirectoryW(s.folder.File(L"card\\old").c_str()));
    s.tree.Expand(card, TVE_EXPAND);
    CHECK(s.Children(card).empty());
    CHECK(s.Button(card) == 1);
    // On a fixed drive the same steps end with the button gone. Here the medium may change, so the
    // node keeps its button and must not stay marked as expanded, or the next expansion would have
    // nothing to do.
    CHECK_FALSE((s.tree.GetItemState(card, TVIS_EXPANDED) & TVIS_EXPANDED));
    // Something arrives on the card: the next expansion shows it.
    qvtest::Pump(20);
    REQUIRE(::CreateDirectoryW(s.folder.File(L"card\\photos").c_str(), nullptr));
    s.tree.Expand(card, TVE_EXPAND);
    CHECK(s.Children(card) == std::vector<std::wstring>{L"photos"});
}

TEST_CASE("The tree's drop query answers for the node at the cursor and highlights a folder" * doctest::test_suite("alone")) {
    TreeStand s(true);
    REQUIRE(::CreateDirectoryW(s.folder.File(L"inbox").c_str(), nullptr));
    HTREEITEM node = s.ScratchNode();
    s.tree.Expand(node, TVE_EXPAND);
    HTREEITEM inbox = s.Child(node, L"inbox");
    REQUIRE(inbox);
    // The question carries no point: the tree takes the place from the last message's position, so
    // PointAt has to come before a question about another place.
    auto ask = [&](LPARAM question) { return s.tree.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, question); };
    const CPoint p = s.Middle(inbox);
    qvctl::PointAt(s.tree.m_hWnd, p.x, p.y);
    // Asking for the flags also highlights the folder, a side effect the following checks follow
    // through each question.
    CHECK(static_cast<DWORD>(ask(HITTEST_FLAGS)) == FIF_LOCAL_FOLDER);
    CHECK(s.tree.GetDropHilightItem() == inbox);
    CHECK(ask(HITTEST_FOLDER) == 0);  // a tree has no current-folder record
    CHECK(s.tree.GetDropHilightItem() == inbox);
    CHECK(ask(HITTEST_UNHIGHLIGHT) == 0);
    CHECK(s.tree.GetDropHilightItem() == nullptr);
    // Asked again only to bring the highlight back, so that the check after the record question
    // shows that this question removed it.
    ask(HITTEST_FLAGS);
    auto* record = reinterpret_cast<FILEITEMDATA*>(ask(HITTEST_RECORD));
    REQUIRE(record);
    CHECK(std::wstring(record->Name) == L"inbox");
    CHECK(s.tree.GetDropHilightItem() == nullptr);
    CHECK(ask(HITTEST_ITEM) == reinterpret_cast<LRESULT>(inbox));
    // The tree is 310 wide and 420 high, so this point is inside it near the lower right corner
    // but on no node; each question then gives 0.
    qvctl::PointAt(s.tree.m_hWnd, 300, 400);
    CHECK(ask(HITTEST_FLAGS) == 0);
    CHECK(ask(HITTEST_RECORD) == 0);
    CHECK(ask(HITTEST_ITEM) == 0);
}

TEST_CASE("The tree uploads the node dropped from it, and from a button its current node, never a leftover drag source" * doctest::test_suite("alone")) {
    TreeStand s(true);
    REQUIRE(::CreateDirectoryW(s.folder.File(L"dragged").c_str(), nullptr));
    REQUIRE(::CreateDirectoryW(s.folder.File(L"current").c_str(), nullptr));
    HTREEITEM node = s.ScratchNode();
    s.tree.Expand(node, TVE_EXPAND);
    HTREEITEM dragged = s.Child(node, L"dragged"), current = s.Child(node, L"current");
    REQUIRE(dragged);
    REQUIRE(current);
    s.tree.SelectItem(current);
    FILEITEMDATA target = qvctl::Record(FIF_AREA_PERSONAL | FIF_SERVER_FOLDER, 255, L"/", L"in");

    // A local list showing another folder, whose folder a stale drag source would name.
    qvtest::ScratchFolder other;
    CLocalFile list;
    REQUIRE(list.CreateList(&s.view, CRect(330, 10, 650, 200)));
    std::unique_ptr<LOCALITEMDATA> otherItem = qvctl::LocalItem(other.Path());
    list.FillFolder(otherItem.get());
    list.SetParentItem(otherItem->Convert());
    CDragDropManager::Global.Reset();
    // Sets the trap: a source left over with no drag under way. The next line makes sure it really
    // yields a record, otherwise the checks below would pass without testing anything.
    CDragDropManager::Global.SetSource(IDC_LOCAL_FILE);
    REQUIRE(CDragDropManager::Global.GetSourceRecord());

    // Without a target the call fails before anything is sent, which is why the successful call
    // after it leaves the count at exactly 1.
    CHECK(s.tree.SetTransferData(nullptr, MM_UPLOAD) == -1);
    REQUIRE(s.tree.SetTransferData(&target, MM_UPLOAD) == 0);
    REQUIRE(s.main.Count(MM_BACKUP) == 1);
    const CQuarvParse& built = *s.main.Last(MM_BACKUP)->record;
    CHECK(built.GetString("name") == L"current");
    CHECK(built.GetString("type") == L"D");
    CHECK(built.GetInt64("size") == 0);
    CHECK(built.GetString("status") == L"client");
    // The path is the parent folder and the name stands apart, while the target is joined from the
    // record's "/" and "in" to "/in".
    CHECK(built.GetString("path") == s.folder.Path().c_str());
    CHECK(built.GetString("target") == L"/in");
    int image = 0, selected = 0;
    s.tree.GetItemImage(current, image, selected);
    CHECK(built.GetInt("num") == image);

    // A drop of another node onto a server folder uploads that node.
    qvctl::UploadDrop drop(s.view, CRect(330, 210, 650, 430), [&](const FILEITEMDATA* target) {
        // This target is the lambda's own parameter, the record the manager found under the drop,
        // and not the "/in" record above. Building the drop also reset the manager, so the stale
        // source is gone.
        return s.tree.SetTransferData(target, MM_UPLOAD);
    });
    qvctl::CItemStandIn& remote = drop.remote;
    const CPoint from = s.Middle(dragged);
    qvctl::MouseMoveTo(qvctl::ScreenPoint(s.tree.m_hWnd, from.x, from.y));
    qvctl::MouseDown();
    // The pointer must move away from the press before the control takes it for a drag and not a
    // click.
    qvctl::MouseMoveTo(qvctl::ScreenPoint(s.tree.m_hWnd, from.x + 30, from.y + 30));
    REQUIRE(CDragDropManager::Global.IsDragging());
    CHECK(s.view.Last(MM_FOCUS)->argument == IDC_LOCAL_TREE);
    CRect r;
    remote.GetClientRect(&r);
    qvctl::MouseMoveTo(qvctl::ScreenPoint(remote.m_hWnd, r.Width() / 2, r.Height() / 2));
    qvctl::MouseUp();
    REQUIRE(s.view.Count(MM_UPLOAD) == 1);
    REQUIRE(s.main.Count(MM_BACKUP) == 2);
    CHECK(s.main.Last(MM_BACKUP)->record->GetString("name") == L"dragged");
    CHECK(s.main.Last(MM_BACKUP)->record->GetString("target") == L"/drop");
    // The dragged node was uploaded without becoming the selected one.
    CHECK(s.tree.GetItemText(s.tree.GetSelectedItem()) == L"current");

    // A full quota is told and nothing is built.
    g_LoginInfo.SetInt("quota", 1);
    // 1048577 is 1024 * 1024 + 1, one more than a quota of 1 allows. The login data is global, so
    // it is reset after the call to keep the values out of later tests.
    g_LoginInfo.SetInt64("size", 1048577);
    CHECK(s.tree.SetTransferData(&target, MM_UPLOAD) == -2);
    g_LoginInfo.Reset();
    REQUIRE(s.boxes.boxes.size() == 1);
    CHECK(s.boxes.boxes[0].text == GetLangText(9933).GetString());
    CHECK(s.main.Count(MM_BACKUP) == 2);
}

TEST_CASE("The tree's menu shows the property sheet of the node clicked and offers no command the tree has not" * doctest::test_suite("alone")) {
    TreeStand s(true);
    qvctl::MainSocket socket;
    HTREEITEM node = s.ScratchNode();
    const CPoint at = s.Middle(node);
    POINT screen = at;
    s.tree.ClientToScreen(&screen);
    {
        qvctl::MenuPicker picker(ID_CONTROLMENU_PROPERTY);
        ::SetCursorPos(screen.x, screen.y);
        // Both messages are posted, so the button's release is already queued when the control
        // handles the press, and the test can go on to pump while the menu is open.
        s.tree.PostMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
        s.tree.PostMessage(WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        REQUIRE(qvtest::PumpUntil([&] { return picker.opened; }, 3000));
        CHECK(qvctl::Enabled(picker, ID_CONTROLMENU_PROPERTY));
        // The tree hands the menu no rights: nothing that would change the disk is offered.
        CHECK_FALSE(qvctl::Enabled(picker, ID_CONTROLMENU_DELETE));
        CHECK_FALSE(qvctl::Enabled(picker, ID_CONTROLMENU_RENAME));
        CHECK_FALSE(qvctl::Enabled(picker, ID_CONTROLMENU_NEWFOLDER));
        CHECK_FALSE(qvctl::Enabled(picker, ID_CONTROLMENU_UPLOAD));
        // Wine has no property sheets: the refusal is logged.
        REQUIRE(qvtest::PumpUntil([&] { return s.Log().find("Cannot Display Property.") != std::string::npos; }, 3000));
        CHECK(s.tree.GetCurrentNode() == node);
    }
    // A click makes the node current and tells the view.
    s.tree.SelectItem(s.tree.GetRootItem());
    ::SetCursorPos(screen.x, screen.y);
    // The root was selected just before, so the node can become current again only through this
    // click.
    s.tree.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    s.tree.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    REQUIRE(qvtest::PumpUntil([&] { return s.view.Count(MM_FOCUS) == 1; }, 2000));
    CHECK(s.view.Last(MM_FOCUS)->argument == IDC_LOCAL_TREE);
    CHECK(s.tree.GetCurrentNode() == node);
}

TEST_CASE("The tree's own helpers give a copy of a node's list and keep the option word to its bits - a node emptied - nothing uploaded without a disk path") {
    TreeStand s;
    REQUIRE(::CreateDirectoryW(s.folder.File(L"one").c_str(), nullptr));
    REQUIRE(::CreateDirectoryW(s.folder.File(L"two").c_str(), nullptr));
    HTREEITEM node = s.ScratchNode();
    s.tree.Expand(node, TVE_EXPAND);
    REQUIRE(s.Children(node).size() == 2);

    // The copy outlives the node it came from.
    CItemIDList copy = s.tree.GetNodeList(node);
    REQUIRE_FALSE(copy.IsEmpty());
    // Different addresses show a real copy; the same path shows that it names the same folder. A
    // null node gives an empty list.
    CHECK(copy.Get() != s.tree.GetNodeItem(node)->IDList.Get());
    CHECK(copy.GetPath() == s.folder.Path().c_str());
    CHECK(s.tree.GetNodeList(nullptr).IsEmpty());

    s.tree.SetOptions(0xFFFFFFFF);
    // 0x63 is binary 0110 0011: of all the bits set, only 0, 1, 5 and 6 are kept.
    CHECK(s.tree.GetOptions() == 0x63);
    s.tree.SetOptions(0);

    // Emptying a node drops its children; the current one among them is never kept.
    HTREEITEM two = s.Child(node, L"two");
    // The current node must be one of those about to be deleted, since its handle would be invalid
    // afterwards.
    s.tree.SelectItem(two);
    REQUIRE(s.tree.GetCurrentNode() == two);
    s.tree.DeleteChildren(node);
    CHECK(s.Children(node).empty());
    CHECK(s.tree.GetCurrentNode() != two);
    // The control may move the selection by itself when the selected node goes, so both no current
    // node and the newly selected one are accepted.
    CHECK((s.tree.GetCurrentNode() == nullptr || s.tree.GetCurrentNode() == s.tree.GetSelectedItem()));
    CHECK(copy.GetPath() == s.folder.Path().c_str());
    s.tree.DeleteItem(node);
    CHECK(copy.GetPath() == s.folder.Path().c_str());

    // The computer has no place on the disk: logged, and only the closing record (not handed on
    // outside the embedded programs).
    HTREEITEM computer = s.Child(s.tree.GetRootItem(), L"My Computer");
    REQUIRE(computer);
    s.tree.SelectItem(computer);
    FILEITEMDATA target = qvctl::Record(FIF_AREA_PERSONAL | FIF_SERVER_FOLDER, 255, L"/", L"in");
    CDragDropManager::Global.Reset();
    // The result is 0 although nothing was uploaded, so success alone does not tell a caller that
    // a record was sent; the count and the log do.
    CHECK(s.tree.SetTransferData(&target, MM_UPLOAD) == 0);
    CHECK(s.main.Count(MM_BACKUP) == 0);
    CHECK(s.Log().find("CLocalTree::SetTransferData This is file") != std::string::npos);
}
