#include "FakeHotlineServer.h"

#include "kit/NetEndpoint.h"
#include "kit/NetListener.h"

namespace kobtest {

FakeHotlineServer::FakeHotlineServer() = default;

FakeHotlineServer::~FakeHotlineServer()
{
    Stop();
}

bool FakeHotlineServer::Start(bool withTransferPort, uint16_t port)
{
    Stop();
    // A free port whose neighbour is free too: a few tries are plenty on a quiet machine.
    for (int attempt = 0; attempt < 50; ++attempt) {
        auto control = std::make_unique<kit::NetListener>();
        if (!control->Listen(kAddress, port)) return false;
        if (!withTransferPort) {
            m_control = std::move(control);
            return true;
        }
        auto transfer = std::make_unique<kit::NetListener>();
        if (control->Port() != 65535 && transfer->Listen(kAddress, uint16_t(control->Port() + 1))) {
            m_control = std::move(control);
            m_transfer = std::move(transfer);
            return true;
        }
        if (port != 0) return false;
    }
    return false;
}

void FakeHotlineServer::Stop()
{
    if (m_control) m_control->Close();
    if (m_transfer) m_transfer->Close();
    m_control.reset();
    m_transfer.reset();
}

uint16_t FakeHotlineServer::Port() const
{
    return m_control ? m_control->Port() : 0;
}

uint16_t FakeHotlineServer::TransferPort() const
{
    return m_transfer ? m_transfer->Port() : 0;
}

std::unique_ptr<FakeHotlineConnection> FakeHotlineServer::Accept(std::chrono::milliseconds timeout)
{
    if (!m_control) return nullptr;
    auto endpoint = m_control->Accept(timeout);
    if (!endpoint || (m_tls && !endpoint->AcceptTls(*m_tls, kWait))) return nullptr;
    auto connection = std::make_unique<FakeHotlineConnection>(std::move(endpoint));
    connection->SetAllowed(m_allowed);
    return connection;
}

std::unique_ptr<kit::NetEndpoint> FakeHotlineServer::AcceptTransfer(
    std::chrono::milliseconds timeout)
{
    auto endpoint = m_transfer ? m_transfer->Accept(timeout) : nullptr;
    if (endpoint && m_tls && !endpoint->AcceptTls(*m_tls, kWait)) return nullptr;
    return endpoint;
}

void FakeHotlineServer::UseTls(kit::TlsIdentity identity)
{
    m_tls = std::move(identity);
}

}  // namespace kobtest
