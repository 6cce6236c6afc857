// The stand-ins that later window tests talk to: registered for their role, recording what they
// are sent and posted (records copied as they arrived), answering what they are told to.
#include "tests/control/ControlFixtures.h"
#include "control/main/WindowRegistry.h"
#include "common/QuarvSettings.h"

TEST_CASE("A stand-in takes its role in the registry while it lives") {
    {
        qvctl::CStandIn main(qvctl::Role::MainControl);
        qvctl::CStandIn view(qvctl::Role::ExplorerView);
        qvctl::CStandIn host(qvctl::Role::HostWindow);
        qvctl::CStandIn form(qvctl::Role::ActiveForm);
        CHECK(GetMainControl() == &main);
        CHECK(GetViewDisk() == &view);
        CHECK(GetHostWnd() == &host);
        CHECK(GetActiveForm() == &form);
        // No visible argument was given here, so the window starts hidden. The parent test further
        // down passes true and gets a visible one.
        CHECK_FALSE(main.IsWindowVisible());
    }
    CHECK(GetMainControl() == nullptr);
    CHECK(GetViewDisk() == nullptr);
    CHECK(GetHostWnd() == nullptr);
    CHECK(GetActiveForm() == nullptr);
}

TEST_CASE("A stand-in keeps each record as it arrived, sent or posted, and answers from its table") {
    qvctl::CStandIn main(qvctl::Role::MainControl);
    // The table takes either a fixed result, as here, or a callable that works the result out from
    // the argument, as for MM_HITTEST below.
    main.Answer(MM_STATUS, 0x62);
    int hits = 0;
    main.Answer(MM_HITTEST, [&](WPARAM, LPARAM argument) -> LRESULT {
        ++hits;
        return argument == 3 ? 0x1234 : 0;
    });

    CQuarvParse record;
    record.SetCommand("file");
    record.SetSubCommand("list");
    record.SetString("path", L"/문서");
    record.Build();
    CHECK(GetMainControl()->SendMessage(WM_QUARV_COMMAND, MM_SEND, reinterpret_cast<LPARAM>(&record)) == 0);
    record.SetString("path", L"/changed");  // the sender reuses its record: the copy stays as it was

    CQuarvParse posted;
    posted.SetCommand("file");
    posted.SetSubCommand("make");
    posted.SetString("name", L"new");
    // A posted message carries just the pointer, so the record must outlive the wait on the next
    // line, where the message is handled.
    REQUIRE(GetMainControl()->PostMessage(WM_QUARV_COMMAND, MM_BACKUP, reinterpret_cast<LPARAM>(&posted)));
    REQUIRE(qvtest::PumpUntil([&] { return main.Count(MM_BACKUP) == 1; }, 2000));

    const wchar_t* status = L"전송 완료";
    GetMainControl()->SendMessage(WM_QUARV_COMMAND, MM_STATUSTEXT, reinterpret_cast<LPARAM>(status));
    CHECK(GetMainControl()->SendMessage(WM_QUARV_COMMAND, MM_REFRESH, 15) == 0);
    CHECK(GetMainControl()->SendMessage(WM_QUARV_COMMAND, MM_STATUS, 0) == 0x62);
    CHECK(GetMainControl()->SendMessage(WM_QUARV_COMMAND, MM_HITTEST, 3) == 0x1234);
    CHECK(GetMainControl()->SendMessage(WM_QUARV_COMMAND, MM_SEND, 0) == 0);  // no record: only counted
    CHECK(hits == 1);

    // The seven are MM_SEND, MM_BACKUP, MM_STATUSTEXT, MM_REFRESH, MM_STATUS, MM_HITTEST and the
    // second MM_SEND. Messages answered from the table are recorded like the rest.
    REQUIRE(main.commands.size() == 7);
    // This points into the vector, so no further command may arrive while it is in use: growth
    // could move the elements.
    const auto* sent = &main.commands[0];
    CHECK(sent->code == MM_SEND);
    REQUIRE(sent->record);
    CHECK(sent->record->GetString("path") == L"/문서");
    CHECK(sent->line.find("file.list?") != std::string::npos);
    CHECK(main.Last(MM_BACKUP)->record->GetString("name") == L"new");
    CHECK(main.Last(MM_STATUSTEXT)->text == L"전송 완료");
    CHECK(main.Last(MM_REFRESH)->argument == 15);
    CHECK_FALSE(main.Last(MM_REFRESH)->record);
    CHECK(main.Count(MM_SEND) == 2);
    CHECK(main.Lines(MM_SEND).size() == 1);  // the second one had no record
    CHECK(main.Last(MM_SEND)->argument == 0);
    // A code that did not arrive gives a null pointer, so a test must check Last before reading
    // through it when the command may be absent.
    CHECK(main.Last(MM_PICK) == nullptr);
}

TEST_CASE("A stand-in can be the parent of a control under test") {
    qvctl::CStandIn view(qvctl::Role::ExplorerView, true, 300, 200);
    CEdit edit;
    REQUIRE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 34), &view, 210));
    // The parent finds the edit by its id 210, which shows that it is a real window with real
    // children.
    CHECK(view.GetDlgItem(210)->GetSafeHwnd() == edit.m_hWnd);
    CHECK(view.IsWindowVisible());
}

TEST_CASE("The server stand points the settings at a devserver of the test's own") {
    qvtest::ServerStand stand;
    CHECK(qvtest::Narrow(CQuarvSettings::ReadServer()) == stand.options.address);
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test for a loopback address.
    CHECK(stand.options.address.rfind("127.", 0) == 0);
    CHECK(stand.server.ConnectionCount(9901) == 0);
}
