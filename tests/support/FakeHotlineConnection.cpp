#include "FakeHotlineConnection.h"

#include "engine/HLProtocol.h"
#include "kit/NetEndpoint.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace kobtest {

namespace {

constexpr uint32_t kMaxBody = 16u * 1024 * 1024;

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Left(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

uint16_t PortOf(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    }
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    }
    return 0;
}

// The descriptor of the socket with these ports, found among this process's descriptors: the
// endpoint keeps its own to itself, and an abortive close needs it.
int FindSocket(uint16_t localPort, uint16_t peerPort)
{
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    int found = -1;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0') continue;
        sockaddr_storage local{}, peer{};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        if (getsockname(int(fd), reinterpret_cast<sockaddr*>(&local), &localLength) != 0) continue;
        if (getpeername(int(fd), reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) continue;
        if (PortOf(local) == localPort && PortOf(peer) == peerPort) {
            found = int(fd);
            break;
        }
    }
    closedir(dir);
    return found;
}

}  // namespace

const hl::Bytes FakeHotlineConnection::kHandshakeReply = {'T', 'R', 'T', 'P', 0, 0, 0, 0};
const hl::Bytes FakeHotlineConnection::kHandshakeRequest = {'T', 'R', 'T', 'P', 'H', 'O',
                                                            'T', 'L', 0,   1,   0,   2};

FakeHotlineConnection::FakeHotlineConnection(std::unique_ptr<kit::NetEndpoint> endpoint)
    : m_endpoint(std::move(endpoint))
{
    // A server writes many small transactions; without this each one after the first waits
    // for the client's delayed acknowledgement.
    const int fd = FindSocket(m_endpoint->LocalPort(), m_endpoint->PeerPort());
    if (fd >= 0) {
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
}

FakeHotlineConnection::~FakeHotlineConnection()
{
    if (m_endpoint) m_endpoint->Close();
}

bool FakeHotlineConnection::Fill(size_t size, std::chrono::steady_clock::time_point deadline)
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

hl::Bytes FakeHotlineConnection::Take(size_t size)
{
    hl::Bytes out(m_pending.begin(), m_pending.begin() + long(size));
    m_pending.erase(m_pending.begin(), m_pending.begin() + long(size));
    return out;
}

std::optional<hl::Bytes> FakeHotlineConnection::ReadExactly(size_t size,
                                                            std::chrono::milliseconds timeout)
{
    if (!Fill(size, Clock::now() + timeout)) return std::nullopt;
    return Take(size);
}

bool FakeHotlineConnection::ExpectSilence(std::chrono::milliseconds quiet)
{
    if (!m_pending.empty()) return false;
    // Only bytes break the silence, not the client's close.
    return !Fill(1, Clock::now() + quiet);
}

bool FakeHotlineConnection::WaitForClientClose(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (Fill(m_pending.size() + 1, deadline)) m_pending.clear();
    return m_ended;
}

std::optional<hl::Bytes> FakeHotlineConnection::ReadHandshake(std::chrono::milliseconds timeout)
{
    return ReadExactly(kHandshakeRequest.size(), timeout);
}

bool FakeHotlineConnection::AnswerHandshake(std::span<const uint8_t> reply)
{
    return Send(reply);
}

bool FakeHotlineConnection::AcceptHandshake()
{
    const auto handshake = ReadHandshake();
    return handshake && *handshake == kHandshakeRequest && AnswerHandshake();
}

std::optional<FakeHotlineConnection::Transaction> FakeHotlineConnection::ReadTransaction(
    std::chrono::milliseconds timeout)
{
    // Nothing is taken until the whole transaction is there, so a read that runs out of time
    // can simply be tried again.
    const auto deadline = Clock::now() + timeout;
    if (!Fill(WireHeader::kSize, deadline)) return std::nullopt;
    const auto header = WireHeader::Read(m_pending);
    if (!header) return std::nullopt;
    if (header->totalSize > kMaxBody) {
        // Nothing sensible follows a header like that.
        m_ended = true;
        m_endpoint->Close();
        return std::nullopt;
    }
    if (!Fill(WireHeader::kSize + header->totalSize, deadline)) return std::nullopt;
    return Transaction{*header, Take(WireHeader::kSize + header->totalSize)};
}

bool FakeHotlineConnection::DropOrFail(const Transaction& t, std::string_view awaited)
{
    if (t.header.isReply == 0 && t.header.flags == 0 && m_allowed.count(t.Type()) != 0) {
        m_dropped.push_back(t);
        return true;
    }
    ADD_FAILURE() << "the fake server waited for " << awaited << " and got a transaction of type "
                  << t.Type() << " (flags " << int(t.header.flags) << ", reply "
                  << int(t.header.isReply) << ", id " << t.Id() << ", " << t.bytes.size()
                  << " bytes)";
    return false;
}

std::optional<FakeHotlineConnection::Transaction> FakeHotlineConnection::ReadTransactionOfType(
    uint16_t type, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    const std::string awaited = "a " + std::to_string(type);
    while (auto t = ReadTransaction(Left(deadline))) {
        if (t->header.typeWord == type) return t;
        // The test has failed already when this is false; reading on keeps its later steps
        // from piling up time-outs.
        DropOrFail(*t, awaited);
    }
    return std::nullopt;
}

bool FakeHotlineConnection::Send(std::span<const uint8_t> bytes)
{
    if (m_splitAt > 0 && m_splitAt < bytes.size()) {
        if (m_endpoint->Send(bytes.data(), m_splitAt) != ssize_t(m_splitAt)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        bytes = bytes.subspan(m_splitAt);
    }
    return m_endpoint->Send(bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

bool FakeHotlineConnection::Send(const WireBuilder& builder)
{
    const auto bytes = builder.Build();
    return bytes && Send(*bytes);
}

WireBuilder FakeHotlineConnection::Reply(uint32_t id, uint32_t errorCode)
{
    WireBuilder builder(hl::TYPEWORD_REPLY, id);
    builder.SetErrorCode(errorCode);
    return builder;
}

WireBuilder FakeHotlineConnection::Unsolicited(uint16_t type, uint32_t id)
{
    return WireBuilder(type, id);
}

hl::Bytes FakeHotlineConnection::UserEntry(uint16_t sock, uint16_t icon, uint16_t color,
                                           std::string_view nick)
{
    hl::Bytes out;
    for (uint16_t value : {sock, icon, color, uint16_t(nick.size())}) {
        out.push_back(uint8_t(value >> 8));
        out.push_back(uint8_t(value));
    }
    out.insert(out.end(), nick.begin(), nick.end());
    return out;
}

std::optional<FakeHotlineConnection::LoginSeen> FakeHotlineConnection::ServeLogin(
    const LoginScript& script)
{
    auto login = ReadTransactionOfType(hl::TRAN_LOGIN);
    if (!login) return std::nullopt;
    LoginSeen seen{*login, std::nullopt, std::nullopt, {}};

    if (script.loginError != 0) {
        auto reply = Reply(login->Id(), script.loginError);
        if (!script.errorText.empty()) reply.AddText(hl::FIELD_ERROR_TEXT, script.errorText);
        if (!Send(reply)) return std::nullopt;
        return seen;
    }
    auto reply = Reply(login->Id());
    reply.AddInt16(hl::FIELD_VERSION, script.version);
    if (!script.serverName.empty()) reply.AddText(hl::FIELD_SERVER_NAME, script.serverName);
    if (!Send(reply)) return std::nullopt;

    // Later servers are told the user's nick and options (304, never answered) first.
    while (!seen.userList) {
        auto next = ReadTransaction();
        if (!next) return std::nullopt;
        const uint32_t type = next->header.typeWord;
        // Only a server of 1.5 or later is told the user's options before the list.
        const bool optionsFirst = script.version >= 150 && seen.afterLogin.empty();
        if (type != hl::TRAN_USER_LIST && !(type == hl::TRAN_USER_CHANGE && optionsFirst)) {
            DropOrFail(*next, "the user list request");
            continue;
        }
        if (type == hl::TRAN_USER_LIST) seen.userList = next;
        seen.afterLogin.push_back(*next);
    }
    auto users = Reply(seen.userList->Id());
    for (const hl::Bytes& entry : script.users) users.AddBytes(hl::FIELD_USER_ENTRY, entry);
    if (!Send(users)) return std::nullopt;

    while (!seen.modeRequest) {
        auto next = ReadTransaction();
        if (!next) return std::nullopt;
        if (next->header.typeWord != hl::TYPEWORD_KOBALTRINE_MODE) {
            DropOrFail(*next, "the mode request");
            continue;
        }
        seen.modeRequest = next;
        seen.afterLogin.push_back(*next);
    }
    if (script.kobaltrineMode) {
        if (!Send(WireBuilder(hl::TYPEWORD_KOBALTRINE_MODE, seen.modeRequest->Id()))) {
            return std::nullopt;
        }
    } else if (!Send(Reply(seen.modeRequest->Id(), 1))) {
        return std::nullopt;
    }
    return seen;
}

void FakeHotlineConnection::Close()
{
    m_ended = true;
    m_endpoint->Close();
}

void FakeHotlineConnection::Break()
{
    const int fd = FindSocket(m_endpoint->LocalPort(), m_endpoint->PeerPort());
    if (fd >= 0) {
        // No lingering, then a disconnect: the kernel answers with a reset, and the descriptor
        // stays the endpoint's to release.
        linger off{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
        sockaddr unspecified{};
        unspecified.sa_family = AF_UNSPEC;
        connect(fd, &unspecified, sizeof unspecified);
    }
    m_ended = true;
    m_endpoint->Close();
}

}  // namespace kobtest
