#pragma once
// What a client of the demo seed sends, for the tests and the benchmark that drive the stand-in.
class CQuarvParse;

namespace devserver {

// The login request of the seed's user "kim" of the domain "demo", as the client builds it.
void BuildDemoLogin(CQuarvParse& request);

}
