#include "tests/support/TestSupport.h"

TEST_CASE("CString formats with the Windows runtime's rules") {
    CString s;
    s.Format(L"%s|%d|%I64d|%x|%08x", L"abc", -5, static_cast<long long>(1) << 40, 255u, 0x1234u);
    CHECK(s == L"abc|-5|1099511627776|ff|00001234");
    CString name(L"name");
    s.Format(L"[%s]", name);
    CHECK(s == L"[name]");
}
