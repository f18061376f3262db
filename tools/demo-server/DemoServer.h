#pragma once

#include "FakeHotlineServer.h"

#include <cstdint>

namespace demo {

struct DemoSite;

// The demo server's two listening ports on loopback: the control port, whose clients each get
// a DemoSession on a thread of their own, and the transfer port (control port + 1). It runs
// until the process ends; nothing it holds needs saving.
class DemoServer {
public:
    explicit DemoServer(DemoSite& site);

    // Listens on `port` and port + 1, or on a free pair when `port` is 0. False when that
    // cannot be done.
    bool Listen(uint16_t port);
    uint16_t Port() const { return m_ports.Port(); }

    // Serves clients; does not return.
    [[noreturn]] void Run();

private:
    void ServeTransfers();

    DemoSite& m_site;
    kobtest::FakeHotlineServer m_ports;
};

}  // namespace demo
