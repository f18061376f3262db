#include "DemoServer.h"

#include "DemoSession.h"
#include "DemoSite.h"

#include "kit/NetEndpoint.h"

#include <memory>
#include <thread>

namespace demo {

namespace {

constexpr std::chrono::milliseconds kForever{-1};
constexpr std::chrono::milliseconds kRetryPause{100};

}  // namespace

DemoServer::DemoServer(DemoSite& site) : m_site(site) {}

bool DemoServer::Listen(uint16_t port)
{
    return m_ports.Start(true, port);
}

void DemoServer::Run()
{
    std::thread([this] { ServeTransfers(); }).detach();
    for (;;) {
        auto connection = m_ports.Accept(kForever);
        if (!connection) {
            // Out of descriptors or a similar passing trouble: try again shortly.
            std::this_thread::sleep_for(kRetryPause);
            continue;
        }
        auto session = std::make_shared<DemoSession>(std::move(connection), m_site);
        std::thread([session] { session->Run(); }).detach();
    }
}

void DemoServer::ServeTransfers()
{
    for (;;) {
        std::shared_ptr<kit::NetEndpoint> peer = m_ports.AcceptTransfer(kForever);
        if (!peer) {
            std::this_thread::sleep_for(kRetryPause);
            continue;
        }
        std::thread([this, peer] {
            m_site.transfers.Serve(*peer);
            peer->Close();
        }).detach();
    }
}

}  // namespace demo
