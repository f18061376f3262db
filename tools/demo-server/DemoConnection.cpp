#include "DemoConnection.h"

#include "engine/HLProtocol.h"
#include "kit/NetEndpoint.h"

#include <algorithm>

namespace demo {

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Left(Clock::time_point deadline)
{
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                    std::chrono::milliseconds(0));
}

}  // namespace

DemoConnection::DemoConnection(std::unique_ptr<kit::NetEndpoint> endpoint)
    : m_endpoint(std::move(endpoint))
{
}

DemoConnection::~DemoConnection()
{
    m_endpoint->Close();
}

bool DemoConnection::Fill(size_t size, Clock::time_point deadline)
{
    uint8_t buffer[64 * 1024];
    while (m_pending.size() < size) {
        if (m_ended || !m_endpoint->WaitForData(Left(deadline))) return false;
        const ssize_t n = m_endpoint->Receive(buffer, sizeof buffer);
        if (n <= 0) {
            m_ended = true;
            return false;
        }
        m_pending.insert(m_pending.end(), buffer, buffer + n);
    }
    return true;
}

hl::Bytes DemoConnection::Take(size_t size)
{
    hl::Bytes out(m_pending.begin(), m_pending.begin() + long(size));
    m_pending.erase(m_pending.begin(), m_pending.begin() + long(size));
    return out;
}

bool DemoConnection::Handshake(std::chrono::milliseconds limit)
{
    // "TRTP" "HOTL", then a version and sub-version that servers do not check.
    static constexpr std::string_view kClientMagic("TRTPHOTL");
    static const hl::Bytes kAnswer = {'T', 'R', 'T', 'P', 0, 0, 0, 0};
    if (!Fill(12, Clock::now() + limit)) return false;
    const hl::Bytes opening = Take(12);
    if (!std::equal(kClientMagic.begin(), kClientMagic.end(), opening.begin())) return false;
    std::lock_guard guard(m_sendLock);
    return m_endpoint->Send(kAnswer.data(), kAnswer.size()) == ssize_t(kAnswer.size());
}

std::optional<DemoConnection::Transaction> DemoConnection::Read(std::chrono::milliseconds limit)
{
    // Nothing is taken until the whole transaction is there, so a read that runs out of time
    // is simply tried again.
    const auto deadline = Clock::now() + limit;
    if (!Fill(hl::kHeaderSize, deadline)) return std::nullopt;
    const auto header = hl::TransactionHeader::Parse(m_pending);
    if (!header || header->totalSize > kMaxBody) {
        m_ended = true;
        m_endpoint->Close();
        return std::nullopt;
    }
    if (!Fill(hl::kHeaderSize + header->totalSize, deadline)) return std::nullopt;
    return Transaction{*header, Take(hl::kHeaderSize + header->totalSize)};
}

bool DemoConnection::Send(const hl::TransactionBuilder& transaction)
{
    const auto bytes = transaction.Build();
    if (!bytes) return false;
    std::lock_guard guard(m_sendLock);
    return m_endpoint->Send(bytes->data(), bytes->size()) == ssize_t(bytes->size());
}

std::string DemoConnection::PeerAddress() const
{
    return m_endpoint->PeerAddress();
}

hl::TransactionBuilder DemoConnection::Reply(uint32_t id, uint32_t errorCode)
{
    hl::TransactionBuilder builder(hl::TYPEWORD_REPLY, id);
    builder.SetErrorCode(errorCode);
    return builder;
}

hl::TransactionBuilder DemoConnection::Unsolicited(uint16_t type)
{
    return hl::TransactionBuilder(type, 0);
}

hl::Bytes DemoConnection::UserEntry(uint16_t sock, uint16_t icon, uint16_t flags,
                                    std::string_view nick)
{
    hl::Bytes out;
    hl::PutU16(out, sock);
    hl::PutU16(out, icon);
    hl::PutU16(out, flags);
    hl::PutU16(out, uint16_t(nick.size()));
    hl::PutBytes(out, nick);
    return out;
}

}  // namespace demo
