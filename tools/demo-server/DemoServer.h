#pragma once

#include "kit/NetListener.h"
#include "kit/TlsSession.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace demo {

struct DemoSite;

// The demo server's two listening ports on 127.0.0.1: the control port, whose clients each get
// a DemoSession on a thread of their own, and the transfer port (control port + 1). It runs
// until the process ends; nothing it holds needs saving.
class DemoServer {
public:
    static constexpr const char* kAddress = "127.0.0.1";

    explicit DemoServer(DemoSite& site);

    // Listens on `port` and port + 1, or on a free pair when `port` is 0. False when that
    // cannot be done.
    bool Listen(uint16_t port);
    uint16_t Port() const { return m_control ? m_control->Port() : 0; }
    // Every connection, control and transfer alike, begins with a TLS handshake as this server.
    void UseTls(kit::TlsIdentity identity) { m_tls = std::move(identity); }

    // Serves clients; does not return.
    [[noreturn]] void Run();

private:
    void ServeTransfers();

    DemoSite& m_site;
    std::unique_ptr<kit::NetListener> m_control;
    std::unique_ptr<kit::NetListener> m_transfer;
    std::optional<kit::TlsIdentity> m_tls;
};

}  // namespace demo
