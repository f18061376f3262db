#include "FakeTransferServer.h"

#include <algorithm>

using namespace std::chrono_literals;

namespace test {

FakeTransferServer::FakeTransferServer() = default;

FakeTransferServer::~FakeTransferServer()
{
    Stop();
}

FakeTransferServer& FakeTransferServer::Receive(size_t size)
{
    m_steps.push_back({Step::Kind::Receive, size, {}});
    return *this;
}

FakeTransferServer& FakeTransferServer::ReceiveAnnounced()
{
    m_steps.push_back({Step::Kind::ReceiveAnnounced, 0, {}});
    return *this;
}

FakeTransferServer& FakeTransferServer::Send(std::string bytes)
{
    m_steps.push_back({Step::Kind::Send, 0, std::move(bytes)});
    return *this;
}

FakeTransferServer& FakeTransferServer::Gate()
{
    m_steps.push_back({Step::Kind::Gate, 0, {}});
    return *this;
}

FakeTransferServer& FakeTransferServer::Hold()
{
    m_steps.push_back({Step::Kind::Hold, 0, {}});
    return *this;
}

FakeTransferServer& FakeTransferServer::Stall()
{
    m_steps.push_back({Step::Kind::Stall, 0, {}});
    return *this;
}

FakeTransferServer& FakeTransferServer::Tls(kit::TlsIdentity identity)
{
    m_steps.push_back({Step::Kind::Tls, 0, {}, std::move(identity)});
    return *this;
}

bool FakeTransferServer::Start()
{
    if (!m_listener.Listen("127.0.0.1", 0)) return false;
    m_thread = std::thread(&FakeTransferServer::Run, this);
    return true;
}

void FakeTransferServer::OpenGate()
{
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_gatesOpened;
    m_changed.notify_all();
}

bool FakeTransferServer::WaitUntilDone(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, limit, [this] { return m_done; });
}

void FakeTransferServer::Stop()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
        m_changed.notify_all();
        if (m_peer) m_peer->Close();
    }
    m_listener.Close();
    if (m_thread.joinable()) m_thread.join();
}

bool FakeTransferServer::Accepted() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_accepted;
}

std::string FakeTransferServer::Received() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_received;
}

bool FakeTransferServer::PeerClosed() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_peerClosed;
}

void FakeTransferServer::ReceiveInto(size_t size)
{
    std::vector<char> buffer(64 * 1024);
    size_t got = 0;
    while (got < size) {
        if (!m_peer->WaitForData(kStepLimit)) return;
        const ssize_t n = m_peer->Receive(buffer.data(), std::min(buffer.size(), size - got));
        std::lock_guard<std::mutex> guard(m_lock);
        if (n <= 0) {
            m_peerClosed = true;
            return;
        }
        m_received.append(buffer.data(), size_t(n));
        got += size_t(n);
    }
}

void FakeTransferServer::Run()
{
    std::unique_ptr<kit::NetEndpoint> peer = m_listener.Accept(kStepLimit);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_accepted = peer != nullptr;
        m_peer = std::move(peer);
        if (!m_peer || m_stopping) {
            m_done = true;
            m_changed.notify_all();
            return;
        }
    }
    int gatesPassed = 0;
    for (const Step& step : m_steps) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_stopping || m_peerClosed) break;
        }
        switch (step.kind) {
            case Step::Kind::Receive:
                ReceiveInto(step.size);
                break;
            case Step::Kind::ReceiveAnnounced: {
                const std::string request = Received().substr(0, 16);
                if (request.size() < 16) break;
                const auto byte = [&](size_t i) { return uint32_t(uint8_t(request[i])); };
                ReceiveInto(size_t(byte(8) << 24 | byte(9) << 16 | byte(10) << 8 | byte(11)));
                break;
            }
            case Step::Kind::Send:
                if (m_peer->Send(step.bytes.data(), step.bytes.size()) < 0) {
                    std::lock_guard<std::mutex> guard(m_lock);
                    m_peerClosed = true;
                }
                break;
            case Step::Kind::Gate: {
                std::unique_lock<std::mutex> lock(m_lock);
                ++gatesPassed;
                m_changed.wait_for(lock, kStepLimit,
                                   [&] { return m_stopping || m_gatesOpened >= gatesPassed; });
                break;
            }
            case Step::Kind::Tls:
                if (!m_peer->AcceptTls(step.identity, kStepLimit)) {
                    std::lock_guard<std::mutex> guard(m_lock);
                    m_peerClosed = true;
                }
                break;
            case Step::Kind::Stall: {
                std::unique_lock<std::mutex> lock(m_lock);
                m_changed.wait_for(lock, 3 * kStepLimit, [&] { return m_stopping; });
                break;
            }
            case Step::Kind::Hold: {
                // Wake now and then to notice Stop; the peer's close reads as data.
                const auto until = std::chrono::steady_clock::now() + 3 * kStepLimit;
                while (std::chrono::steady_clock::now() < until) {
                    {
                        std::lock_guard<std::mutex> guard(m_lock);
                        if (m_stopping) break;
                    }
                    if (m_peer->WaitForData(20ms)) {
                        char byte;
                        if (m_peer->Receive(&byte, 1) <= 0) {
                            std::lock_guard<std::mutex> guard(m_lock);
                            m_peerClosed = true;
                            break;
                        }
                        std::lock_guard<std::mutex> guard(m_lock);
                        m_received.push_back(byte);
                    }
                }
                break;
            }
        }
    }
    // Closing the descriptor, not just shutting it down, makes the kernel reset a peer that
    // is still sending; a shut-down socket would keep taking its data until the test ends.
    std::unique_ptr<kit::NetEndpoint> gone;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        gone = std::move(m_peer);
        m_done = true;
        m_changed.notify_all();
    }
}

std::string FakeTransferServer::U32(uint32_t value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string FakeTransferServer::U16(uint16_t value)
{
    return {char(value >> 8), char(value)};
}

std::string FakeTransferServer::ForkHeader(std::string_view type, uint32_t length)
{
    return std::string(type) + U32(0) + U32(0) + U32(length);
}

std::string FakeTransferServer::ObjectStart(const ObjectSpec& spec)
{
    return spec.magic + U16(1) + std::string(16, '\0') + U16(spec.forkCount) +
           ForkHeader(spec.firstFork, spec.infoLength);
}

std::string FakeTransferServer::DownloadObjectHead(uint32_t dataLength, const ObjectSpec& spec)
{
    return ObjectStart(spec) + std::string(spec.infoLength, 'i') +
           ForkHeader(spec.secondFork, dataLength);
}

std::string FakeTransferServer::DownloadObject(std::string_view data, const ObjectSpec& spec)
{
    return DownloadObjectHead(uint32_t(data.size()), spec) + std::string(data);
}

}  // namespace test
