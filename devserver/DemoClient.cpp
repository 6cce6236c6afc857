#include "devserver/DemoClient.h"
#include "common/QuarvParse.h"

namespace devserver {

void BuildDemoLogin(CQuarvParse& request) {
    request.Reset();
    request.SetCommand("login");
    request.SetString("id", L"kim");
    request.SetScrambled("pw", L"kim1234", L"kim");
    request.SetString("domain", L"demo");
    request.SetFlag(2);  // as the transfer program logs in: no lists follow the reply
}

}
