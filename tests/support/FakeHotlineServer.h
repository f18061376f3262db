#pragma once

#include "FakeHotlineConnection.h"
#include "kit/TlsSession.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>

namespace kit {
class NetEndpoint;
class NetListener;
}  // namespace kit

namespace kobtest {

// A Hotline server on loopback that tests drive step by step: it accepts clients, and each
// accepted FakeHotlineConnection reads what the client sent and answers as the test says.
//
//   FakeHotlineServer server;
//   ASSERT_TRUE(server.Start());
//   ... tell the client to connect to 127.0.0.1:server.Port() ...
//   auto client = server.Accept();
//   ASSERT_TRUE(client && client->AcceptHandshake());
//   auto login = client->ServeLogin({});
//
// Transfers connect to the server's port plus one; Start(true) listens there as well. After
// UseTls every accepted connection, control and transfer alike, goes through a TLS handshake
// with that certificate first.
class FakeHotlineServer {
public:
    static constexpr std::chrono::milliseconds kWait = FakeHotlineConnection::kWait;
    static constexpr const char* kAddress = "127.0.0.1";

    FakeHotlineServer();
    ~FakeHotlineServer();
    FakeHotlineServer(const FakeHotlineServer&) = delete;
    FakeHotlineServer& operator=(const FakeHotlineServer&) = delete;

    // Listens on a free loopback port, or on `port` when one is given. withTransferPort also
    // takes port + 1, trying other ports until both are free.
    bool Start(bool withTransferPort = false, uint16_t port = 0);
    void Stop();

    uint16_t Port() const;
    uint16_t TransferPort() const;

    void UseTls(kit::TlsIdentity identity);
    bool UsesTls() const { return m_tls.has_value(); }

    // The next client of the control port; nullptr if none comes in time.
    std::unique_ptr<FakeHotlineConnection> Accept(std::chrono::milliseconds timeout = kWait);
    // Requests every later accepted client may send at any time (see
    // FakeHotlineConnection::Allow).
    void Allow(uint16_t type) { m_allowed.insert(type); }
    // The next connection on the transfer port (port + 1).
    std::unique_ptr<kit::NetEndpoint> AcceptTransfer(std::chrono::milliseconds timeout = kWait);

private:
    std::unique_ptr<kit::NetListener> m_control;
    std::unique_ptr<kit::NetListener> m_transfer;
    std::set<uint16_t> m_allowed;
    std::optional<kit::TlsIdentity> m_tls;
};

}  // namespace kobtest
