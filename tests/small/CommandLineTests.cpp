// qvsmall's command line: which arguments count, each switch's value, and the upload list's path.
#include <winsock2.h>
#include <doctest/doctest.h>
#include "programs/qvsmall/SmallApp.h"
#include "common/PathUtil.h"
#include "tests/support/TestSupport.h"
#include <string>

TEST_CASE("qvsmall's switches: letter in either case, / or -, the value from the fourth character") {
    qvtest::ScratchRegistry registry;
    qvtest::ScratchAppData appData;
    const struct {
        const wchar_t* line;
        int mode, starter, list, number, handle, session;
    } rows[] = {
        {L"qvsmall.exe", 0, 0, 0, 0, 0, 0},
        {L"qvsmall.exe /t=small /h=1234 /s=0 /p=11", 3, 11, 0, 0, 1234, 0},
        {L"qvsmall.exe -T=MAIL -P=15", 12, 15, 0, 0, 0, 0},
        {L"qvsmall.exe /t=Small /t=other", 0, 0, 0, 0, 0, 0},
        {L"qvsmall.exe /F=1 /N=7 /S=3", 0, 0, 1, 7, 0, 3},
        {L"qvsmall.exe /N= /P=x", 0, 0, 0, 0, 0, 0},
        // Arguments that do not have the form count for nothing.
        {L"qvsmall.exe p=11 /p11 /pp=11 //=3 /x=4 \"/p=16\"", 0, 16, 0, 0, 0, 0},
    };
    for (const auto& row : rows) {
        CAPTURE(qvtest::Narrow(row.line));
        CSmallApp app;
        app.ParseCommandLine(row.line);
        CHECK(app.m_nMode == row.mode);
        CHECK(app.m_nStarterType == row.starter);
        CHECK(app.m_nUploadList == row.list);
        CHECK(app.m_nNumber == row.number);
        CHECK(app.m_nHandle == row.handle);
        CHECK(app.m_nSession == row.session);
        CHECK(app.m_strUploadList.IsEmpty() == (row.list == 0 && std::wstring(row.line).find(L"/F=") == std::wstring::npos));
    }
    // /F= names upload.txt in the folder lumbrel of the application-data folder, made when missing.
    CSmallApp app;
    app.ParseCommandLine(L"qvsmall.exe /F=1");
    CHECK(qvtest::Narrow(app.m_strUploadList) == qvtest::Narrow(appData.Path().c_str()) + "\\lumbrel\\upload.txt");
    CHECK((GetFileAttributesW((appData.Path() + L"\\lumbrel").c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0);
}
