#include "DemoServer.h"

#include "DemoConnection.h"
#include "DemoSession.h"
#include "DemoSite.h"

#include "kit/NetEndpoint.h"

#include <memory>
#include <thread>

namespace demo {

namespace {

constexpr std::chrono::milliseconds kForever{-1};
constexpr std::chrono::milliseconds kRetryPause{100};
// A client that opens a connection and says nothing is not waited for long.
constexpr std::chrono::milliseconds kHandshakeLimit{10000};
// Free ports whose neighbour is free too are common; a few tries find a pair.
constexpr int kPairTries = 50;

}  // namespace

DemoServer::DemoServer(DemoSite& site) : m_site(site) {}

bool DemoServer::Listen(uint16_t port)
{
    for (int attempt = 0; attempt < kPairTries; ++attempt) {
        auto control = std::make_unique<kit::NetListener>();
        auto transfer = std::make_unique<kit::NetListener>();
        if (!control->Listen(kAddress, port)) return false;
        const uint16_t taken = control->Port();
        if (taken != 65535 && transfer->Listen(kAddress, uint16_t(taken + 1))) {
            m_control = std::move(control);
            m_transfer = std::move(transfer);
            return true;
        }
        if (port != 0) return false;
    }
    return false;
}

void DemoServer::Run()
{
    std::thread([this] { ServeTransfers(); }).detach();
    for (;;) {
        auto endpoint = m_control->Accept(kForever);
        if (!endpoint) {
            // Out of descriptors or a similar passing trouble: try again shortly.
            std::this_thread::sleep_for(kRetryPause);
            continue;
        }
        // The handshake on the session's own thread: a slow client holds up no other.
        std::thread([this, peer = std::move(endpoint)]() mutable {
            if (m_tls && !peer->AcceptTls(*m_tls, kHandshakeLimit)) return;
            auto session = std::make_shared<DemoSession>(
                std::make_unique<DemoConnection>(std::move(peer)), m_site);
            session->Run();
        }).detach();
    }
}

void DemoServer::ServeTransfers()
{
    for (;;) {
        std::shared_ptr<kit::NetEndpoint> peer = m_transfer->Accept(kForever);
        if (!peer) {
            std::this_thread::sleep_for(kRetryPause);
            continue;
        }
        std::thread([this, peer] {
            if (m_tls && !peer->AcceptTls(*m_tls, kHandshakeLimit)) return peer->Close();
            m_site.transfers.Serve(*peer);
            peer->Close();
        }).detach();
    }
}

}  // namespace demo
