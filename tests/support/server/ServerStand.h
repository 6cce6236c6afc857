#pragma once
// A devserver of the test's own: scratch registry (user and machine) and application-data folder,
// the server on a loopback address of the test's own (the ports are fixed, so parallel tests each
// need an address), and the settings "system.Server" and "install.UpdateServer" pointing at it.
#include "devserver/DevServer.h"
#include "tests/support/TestSupport.h"
#include <string>

namespace qvtest {

struct ServerStand {
    // start false: the settings point at the address, but nothing listens there until Start.
    explicit ServerStand(bool start = true);
    void Start();
    // Points the main-server and update-server settings elsewhere.
    void PointAt(const std::string& main, const std::string& update);

    ScratchRegistry registry;
    ScratchMachineRegistry machine;
    ScratchAppData appData;
    ScratchFolder folder;
    devserver::Server server;
    devserver::Options options;
};

}
