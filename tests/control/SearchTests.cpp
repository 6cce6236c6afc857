// The search form: made by its run-time class, labelled, coloured, and the one request it hands
// to the explorer view.
#include "tests/control/DialogFixtures.h"
#include "control/explorer/Search.h"
#include "control/explorer/SearchRes.h"
#include "tests/control/LiveMain.h"
#include <set>

namespace {

// The form as the explorer view makes it: by class name, a child of the view.
struct SearchStand {
    // Members are built in this order, so the English texts are loaded and the parent window
    // exists before the constructor body makes the form.
    qvctl::EnglishTexts texts;
    qvctl::CStandIn view{qvctl::Role::ExplorerView, true, 400, 300};
    CSearch* form = nullptr;
    SearchStand() {
        // CreateObject finds the class by its name at run time, so CSearch has to support dynamic
        // creation under exactly this name. The downcast gives null if the name yields nothing or
        // an object of another class.
        form = DYNAMIC_DOWNCAST(CSearch, CRuntimeClass::CreateObject("CSearch"));
        REQUIRE(form != nullptr);
        REQUIRE(form->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 240, 220), &view, 213));
        form->UpdateWindow();
    }
    ~SearchStand() {
        // The destructor body runs before the members are destroyed, so the form's window goes
        // while its parent view still exists.
        if (::IsWindow(form->GetSafeHwnd())) form->DestroyWindow();  // the form frees itself
    }
    CQuarvButton* Button() const {
        // FromHandlePermanent returns just the C++ object attached to the window. The result is
        // null if the form did not subclass the button, where FromHandle would hand out a
        // temporary wrapper.
        return DYNAMIC_DOWNCAST(CQuarvButton, CWnd::FromHandlePermanent(::GetDlgItem(*form, IDC_SEARCH_BUTTON)));
    }
};

// What a control's colour message answers, drawn into a scratch DC.
struct ColourAnswer {
    // The handle is kept so that a null answer can be told from a brush. The colour alone would
    // not show it, since it reads as 0, black, when there is no brush.
    HBRUSH brush;
    COLORREF brushColour;
    int bkMode;
};
ColourAnswer AskColour(CWnd* form, UINT message, int id) {
    // A new memory DC has an opaque background mode, so TRANSPARENT in the answer can only have
    // been set by the form's handler.
    HDC dc = ::CreateCompatibleDC(nullptr);
    auto brush = reinterpret_cast<HBRUSH>(
        ::SendMessageW(*form, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(::GetDlgItem(*form, id))));
    LOGBRUSH lb{};
    if (brush) ::GetObjectW(brush, sizeof(lb), &lb);
    // The mode is read from the DC, so this has to come before the DC is deleted.
    ColourAnswer answer{brush, lb.lbColor, ::GetBkMode(dc)};
    ::DeleteDC(dc);
    return answer;
}

COLORREF ErasedColour(CWnd* form) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // The bitmap is made for the screen DC because a new memory DC holds a monochrome one, and a
    // bitmap compatible with that would lose the colour.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 300, 300);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    ::SendMessageW(*form, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    // The point (120, 200) lies inside the 240 by 220 form. It has to be read while the bitmap is
    // still selected into the DC.
    COLORREF colour = ::GetPixel(dc, 120, 200);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return colour;
}

}

TEST_CASE("The search form is made by its class name, runs its own initial update and is labelled and coloured") {
    SearchStand stand;
    CSearch* form = stand.form;
    CHECK(::GetParent(*form) == stand.view.GetSafeHwnd());
    CHECK((form->GetStyle() & WS_CAPTION) == 0);
    REQUIRE(stand.Button() != nullptr);
    CHECK(stand.Button()->getType() == CQuarvButton::TYPE_HOT);
    CHECK(stand.Button()->isGradient());
    const std::pair<int, const wchar_t*> labels[] = {{IDC_SEARCH_LABEL, L"File name"},
                                                     {IDC_SEARCH_OWN, L"Search in Ownbay"},
                                                     {IDC_SEARCH_SHARE, L"Search in shares"},
                                                     {IDC_SEARCH_ALL, L"Search everywhere"},
                                                     {IDC_SEARCH_BUTTON, L"Search"}};
    for (const auto& label : labels) {
        CAPTURE(label.first);
        CHECK(qvctl::TextOf(form, label.first) == label.second);
    }
    CHECK(form->IsDlgButtonChecked(IDC_SEARCH_OWN) == BST_CHECKED);

    CHECK(ErasedColour(form) == RGB(251, 251, 251));
    for (int id : {IDC_SEARCH_LABEL, IDC_SEARCH_OWN, IDC_SEARCH_SHARE, IDC_SEARCH_ALL}) {
        CAPTURE(id);
        // The label is asked with the message for static controls and the three options with the
        // one for buttons, so both ways must lead to the same background brush.
        ColourAnswer answer = AskColour(form, id == IDC_SEARCH_LABEL ? WM_CTLCOLORSTATIC : WM_CTLCOLORBTN, id);
        CHECK(answer.brush != nullptr);
        CHECK(answer.brushColour == RGB(251, 251, 251));
        CHECK(answer.bkMode == TRANSPARENT);
    }
    // The word field is the exception: it keeps an opaque background and a brush other than the
    // form's grey.
    ColourAnswer edit = AskColour(form, WM_CTLCOLOREDIT, IDC_SEARCH_EDIT);
    CHECK(edit.bkMode != TRANSPARENT);
    CHECK(edit.brushColour != RGB(251, 251, 251));
    qvctl::HoldForScreenshot();
}

TEST_CASE("A language change relabels the search form") {
    SearchStand stand;
    qvctl::LoadLanguage(L"Korean", L"취소");
    stand.form->SendMessage(WM_QUARV_COMMAND, MM_LANGUAGE, MM_REFRESH);
    CHECK(qvctl::TextOf(stand.form, IDC_SEARCH_LABEL) == L"파일이름");
    CHECK(qvctl::TextOf(stand.form, IDC_SEARCH_ALL) == L"전체에서 찾기");
    CHECK(qvctl::TextOf(stand.form, IDC_SEARCH_BUTTON) == L"검색");
    // A second change on the same form shows that the labels are fetched anew each time, not just
    // once after creation.
    qvctl::LoadLanguage(L"English (US)", L"Cancel");
    stand.form->SendMessage(WM_QUARV_COMMAND, MM_LANGUAGE, MM_REFRESH);
    CHECK(qvctl::TextOf(stand.form, IDC_SEARCH_BUTTON) == L"Search");
}

TEST_CASE("An empty search word is refused with a message and nothing is sent") {
    SearchStand stand;
    // The recorder has to be in place before the first click, as a real message box would wait for
    // a user and stop the test.
    qvtest::MessageBoxRecorder boxes;
    // The first click finds the field untouched, the second one finds it after an empty text was
    // typed in. Each must bring one box, hence the 2 below.
    qvctl::MouseClick(stand.form, IDC_SEARCH_BUTTON);
    qvctl::Type(stand.form, IDC_SEARCH_EDIT, L"");
    qvctl::Click(stand.form, IDC_SEARCH_BUTTON);
    REQUIRE(boxes.boxes.size() == 2);
    for (const auto& box : boxes.boxes) {
        CHECK(box.text == L"검색어를 입력하셔야 합니다.");
        CHECK(box.caption == L"검색");
        CHECK((box.type & MB_TYPEMASK) == MB_OK);
    }
    CHECK(stand.view.Count(MM_SEARCH) == 0);
}

TEST_CASE("Search hands the view one file search of the word from the top folder whichever option is chosen") {
    SearchStand stand;
    qvtest::MessageBoxRecorder boxes;
    // The spaces and the ampersand must arrive unchanged in the request's value, without escaping.
    qvctl::Type(stand.form, IDC_SEARCH_EDIT, L"Q3 report & plan");
    for (int option : {IDC_SEARCH_OWN, IDC_SEARCH_SHARE, IDC_SEARCH_ALL}) {
        CAPTURE(option);
        stand.form->GetDlgItem(option)->SendMessage(BM_CLICK);
        CHECK(stand.form->IsDlgButtonChecked(option) == BST_CHECKED);
        qvctl::MouseClick(stand.form, IDC_SEARCH_BUTTON);
    }
    // Enter in the word searches too.
    ::SendMessageW(*stand.form, WM_COMMAND, IDOK, 0);
    CHECK(boxes.boxes.empty());
    // Three button clicks, one for each option, and one Enter make 4 requests.
    REQUIRE(stand.view.Count(MM_SEARCH) == 4);
    const std::vector<std::string> lines = stand.view.Lines(MM_SEARCH);
    // Equal lines show that the chosen option leaves no trace in the request, nor does the way the
    // search was started.
    for (const std::string& line : lines) CHECK(line == lines[0]);
    const CQuarvParse* request = stand.view.Last(MM_SEARCH)->record.get();
    CHECK(request->IsCommand("file"));
    CHECK(request->IsSubCommand("search"));
    CHECK(request->GetString("value") == L"Q3 report & plan");
    CHECK(request->GetString("path") == L"/");
    CHECK_FALSE(request->IsKey("option"));
}

TEST_CASE("A search on the stand-in server finds the user's files with their folders whichever option is chosen") {
    qvctl::LiveMain main(L"kim", L"kim1234");
    SearchStand stand;
    // The explorer view posts the form's request to the main control for sending.
    stand.view.Answer(MM_SEARCH, [&](WPARAM, LPARAM argument) -> LRESULT {
        // The argument is passed on as it came, so the main control gets the same record that the
        // form built, while the form is still waiting for its message to return.
        main.window.SendMessage(WM_QUARV_COMMAND, MM_SEND, argument);
        return 0;
    });
    qvtest::MessageBoxRecorder boxes;
    // The word is in capitals while the files end in .txt, so the search has to ignore case.
    qvctl::Type(stand.form, IDC_SEARCH_EDIT, L"TXT");
    std::vector<std::set<std::string>> found;
    for (int option : {IDC_SEARCH_OWN, IDC_SEARCH_SHARE, IDC_SEARCH_ALL}) {
        CAPTURE(option);
        stand.form->GetDlgItem(option)->SendMessage(BM_CLICK);
        qvctl::MouseClick(stand.form, IDC_SEARCH_BUTTON);
        std::set<std::string> rows;
        // The count comes from the closing record. Starting at -1 makes a reply without one fail,
        // even if no row was found.
        int count = -1;
        for (const auto& reply : main.Deliver()) {
            CHECK(reply->IsSubCommand("search"));
            if (reply->Check("status", L"end")) count = reply->GetInt("count");
            else rows.insert(qvtest::Narrow(reply->GetString("path")) + " | " + qvtest::Narrow(reply->GetString("name")));
        }
        // The rows are held in a set, so a file sent twice would count once there and no longer
        // match the server's total.
        CHECK(count == static_cast<int>(rows.size()));
        found.push_back(rows);
    }
    // These rows must be among the results, from the top folder down to nested ones; others may be
    // there as well, as long as they pass the .txt check below.
    for (const char* row : {"/ | readme.txt", "/문서 | 회의록 3월.txt", "/문서 | 빈 파일.txt",
                            "/문서/2024 보고서 | 1분기 실적.txt", "/공유 폴더 | 제안서 초안.txt",
                            "/공유 폴더/참고자료 | links.txt"}) {
        CAPTURE(row);
        CHECK(found[0].count(row) == 1);
    }
    for (const std::string& row : found[0]) CHECK(row.find(".txt") != std::string::npos);
    CHECK(found[1] == found[0]);
    CHECK(found[2] == found[0]);
    CHECK(boxes.boxes.empty());
}
