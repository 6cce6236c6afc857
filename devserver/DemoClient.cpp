#include "devserver/DemoClient.h"
#include "common/QuarvParse.h"

namespace devserver {

void BuildDemoLogin(CQuarvParse& request) {
    request.Reset();
    request.SetCommand("login");
    request.SetString("id", L"kim");
    request.SetScrambled("pw", L"kim1234", L"kim");
    request.SetString("domain", L"demo");
    // As the transfer program logs in: the replies that follow are the requests' own, with no
    // lists of the login view's logins between them.
    request.SetFlag(2);
}

}
