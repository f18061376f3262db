#include "FakeSocks5Proxy.h"

#include <algorithm>

namespace test {

namespace {

using namespace std::chrono_literals;

// How long the proxy waits for the next bytes of a request before it gives the client up.
constexpr auto kPatience = 5s;

void Put(FakeSocks5Proxy::Bytes& out, std::initializer_list<uint8_t> bytes)
{
    out.insert(out.end(), bytes);
}

bool Send(kit::NetEndpoint& endpoint, const FakeSocks5Proxy::Bytes& bytes)
{
    return endpoint.Send(bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

// The first part of a reply, for a proxy that dies in the middle of it.
bool SendHalf(kit::NetEndpoint& endpoint, const FakeSocks5Proxy::Bytes& bytes)
{
    FakeSocks5Proxy::Bytes half(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
    return Send(endpoint, half);
}

}  // namespace

FakeSocks5Proxy::FakeSocks5Proxy(Behaviour behaviour, std::string targetHost, uint16_t targetPort)
    : m_behaviour(std::move(behaviour)),
      m_targetHost(std::move(targetHost)),
      m_targetPort(targetPort)
{
}

FakeSocks5Proxy::~FakeSocks5Proxy()
{
    Stop();
}

bool FakeSocks5Proxy::Start()
{
    if (!m_listener.Listen("127.0.0.1", 0)) return false;
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void FakeSocks5Proxy::Stop()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
        for (auto& endpoint : m_open) endpoint->Close();
    }
    m_listener.Close();
    if (m_acceptThread.joinable()) m_acceptThread.join();
    for (auto& thread : m_serveThreads) {
        if (thread.joinable()) thread.join();
    }
    m_serveThreads.clear();
}

std::vector<FakeSocks5Proxy::Record> FakeSocks5Proxy::Records()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_records;
}

bool FakeSocks5Proxy::WaitForConnections(size_t count, std::chrono::milliseconds timeout, bool done)
{
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, timeout, [&] {
        if (m_records.size() < count) return false;
        return !done || std::all_of(m_records.begin(), m_records.end(),
                                    [](const Record& r) { return r.done; });
    });
}

void FakeSocks5Proxy::Keep(const Endpoint& endpoint)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_open.push_back(endpoint);
    if (m_stopping) endpoint->Close();
}

void FakeSocks5Proxy::AcceptLoop()
{
    for (;;) {
        std::unique_ptr<kit::NetEndpoint> accepted = m_listener.Accept(-1ms);
        if (!accepted) return;
        Endpoint client(std::move(accepted));
        Keep(client);
        size_t index;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            index = m_records.size();
            m_records.emplace_back();
        }
        m_changed.notify_all();
        m_serveThreads.emplace_back([this, index, client] { Serve(index, client); });
    }
}

bool FakeSocks5Proxy::Read(kit::NetEndpoint& client, size_t size, Bytes& into)
{
    uint8_t buffer[512];
    while (size > 0) {
        if (!client.WaitForData(kPatience)) return false;
        ssize_t n = client.Receive(buffer, std::min(size, sizeof buffer));
        if (n <= 0) return false;
        into.insert(into.end(), buffer, buffer + n);
        size -= size_t(n);
    }
    return true;
}

void FakeSocks5Proxy::Append(size_t index, Bytes Record::*field, const Bytes& bytes)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Bytes& to = m_records[index].*field;
        to.insert(to.end(), bytes.begin(), bytes.end());
    }
    m_changed.notify_all();
}

void FakeSocks5Proxy::Serve(size_t index, Endpoint client)
{
    // A handshake that ends early leaves the client to hang up; what it still sends is kept.
    if (Handshake(index, *client)) {
        client->Close();
    } else {
        Drain(index, *client);
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_records[index].done = true;
    }
    m_changed.notify_all();
}

void FakeSocks5Proxy::Drain(size_t index, kit::NetEndpoint& client)
{
    uint8_t buffer[512];
    while (client.WaitForData(kPatience)) {
        ssize_t n = client.Receive(buffer, sizeof buffer);
        if (n <= 0) return;
        Append(index, &Record::after, Bytes(buffer, buffer + n));
    }
}

// True when the proxy has finished with the client (relayed, or closed on purpose); false
// when it stopped answering and the client should go first.
bool FakeSocks5Proxy::Handshake(size_t index, kit::NetEndpoint& client)
{
    const Behaviour& b = m_behaviour;

    Bytes method;
    if (!Read(client, 2, method) || !Read(client, method[1], method)) {
        Append(index, &Record::method, method);
        return false;
    }
    Append(index, &Record::method, method);
    if (b.silentAt == Stage::Method) return false;
    Bytes reply = b.methodReply;
    if (reply.empty()) Put(reply, {5, method.size() > 2 ? method[2] : uint8_t(0xFF)});
    if (b.closeMidReply == Stage::Method) {
        SendHalf(client, reply);
        return true;
    }
    if (!Send(client, reply) || reply.size() < 2 || reply[0] != 5 || reply[1] == 0xFF) {
        return false;
    }

    if (reply[1] == 2 || b.authAnyway) {
        Bytes auth;
        bool whole = Read(client, 2, auth) && Read(client, auth[1], auth) &&
                     Read(client, 1, auth) && Read(client, auth.back(), auth);
        Append(index, &Record::auth, auth);
        if (!whole || b.silentAt == Stage::Auth) return false;
        const size_t userLength = auth[1];
        const std::string user(auth.begin() + 2, auth.begin() + 2 + long(userLength));
        const std::string password(auth.begin() + 3 + long(userLength), auth.end());
        Bytes answer = b.authReply;
        if (answer.empty()) {
            Put(answer, {1, uint8_t(user == b.user && password == b.password ? 0 : 1)});
        }
        if (b.closeMidReply == Stage::Auth) {
            SendHalf(client, answer);
            return true;
        }
        if (!Send(client, answer) || answer != Bytes{1, 0}) return false;
    }

    Bytes request;
    bool whole = Read(client, 4, request);
    if (whole) {
        switch (request[3]) {
            case 1:
                whole = Read(client, 4 + 2, request);
                break;
            case 4:
                whole = Read(client, 16 + 2, request);
                break;
            case 3:
                whole = Read(client, 1, request) && Read(client, size_t(request[4]) + 2, request);
                break;
            default:
                whole = false;
        }
    }
    Append(index, &Record::connect, request);
    if (!whole || b.silentAt == Stage::Connect) return false;

    Endpoint target;
    uint8_t code = b.connectCode;
    if (code == 0) {
        target = std::make_shared<kit::NetEndpoint>();
        Keep(target);
        if (!target->Connect(m_targetHost, m_targetPort, kPatience)) code = 5;  // refused
    }
    Bytes answer{5, code, 0};
    if (code != 0 || b.boundType == 1) {
        Put(answer, {1, 127, 0, 0, 1, 0x04, 0x38});
    } else if (b.boundType == 3) {
        Put(answer, {3, 10, 'p', 'r', 'o', 'x', 'y', '.', 't', 'e', 's', 't', 0x04, 0x38});
    } else if (b.boundType == 4) {
        Put(answer, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x04, 0x38});
    } else {
        Put(answer, {b.boundType});
    }
    if (b.closeMidReply == Stage::Connect) {
        SendHalf(client, answer);
        return true;
    }
    if (!Send(client, answer) || code != 0) return false;

    Relay(client, target);
    return true;
}

void FakeSocks5Proxy::Relay(kit::NetEndpoint& client, Endpoint target)
{
    auto pump = [](kit::NetEndpoint& from, kit::NetEndpoint& to) {
        uint8_t buffer[4096];
        for (;;) {
            ssize_t n = from.Receive(buffer, sizeof buffer);
            if (n <= 0 || to.Send(buffer, size_t(n)) != n) break;
        }
        from.Close();
        to.Close();
    };
    std::thread back([&] { pump(*target, client); });
    pump(client, *target);
    back.join();
}

}  // namespace test
