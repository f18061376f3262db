#pragma once

#include "kit/NetEndpoint.h"
#include "kit/NetListener.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test {

// A SOCKS5 firewall for tests, on loopback. It speaks the client side's exchange (method, user
// name and password, connect), can be told to misbehave at any step, records every byte it
// receives, and otherwise relays the connection to one fixed target. It never connects to the
// destination named in the request: tests name addresses that must never be reached.
class FakeSocks5Proxy {
public:
    using Bytes = std::vector<uint8_t>;

    enum class Stage { Method, Auth, Connect };

    struct Behaviour {
        // The method reply; empty: version 5 and the first method offered.
        Bytes methodReply;
        // Read a user-name/password request even when the reply did not choose method 2.
        bool authAnyway = false;
        // Credentials that pass; any others get status 1.
        std::string user;
        std::string password;
        // The authentication reply; empty: 1, 0 or 1, 1 by the credentials.
        Bytes authReply;
        // Non-zero: the connect reply carries this code, then the proxy stops answering.
        uint8_t connectCode = 0;
        // Bound address in a successful connect reply: 1 (IPv4), 3 (name), 4 (IPv6), or any
        // other value to send that type with nothing after it.
        uint8_t boundType = 1;
        // Read this stage's request, then answer nothing until the client goes.
        std::optional<Stage> silentAt;
        // Send the first part of this stage's reply, then close.
        std::optional<Stage> closeMidReply;
    };

    // What one client connection sent, stage by stage, exactly as received.
    struct Record {
        Bytes method;
        Bytes auth;
        Bytes connect;
        Bytes after;  // whatever came after the proxy stopped answering, until the client left
        bool done = false;
    };

    // Relays successful connections to targetHost:targetPort (a loopback address).
    FakeSocks5Proxy(Behaviour behaviour, std::string targetHost, uint16_t targetPort);
    ~FakeSocks5Proxy();
    FakeSocks5Proxy(const FakeSocks5Proxy&) = delete;
    FakeSocks5Proxy& operator=(const FakeSocks5Proxy&) = delete;

    bool Start();
    // Closes every connection and waits for every thread; also done by the destructor.
    void Stop();
    uint16_t Port() const { return m_listener.Port(); }

    // Copies of the records so far, one per connection in the order accepted.
    std::vector<Record> Records();
    // Waits until `count` connections have been accepted (with `done`: and finished with).
    bool WaitForConnections(size_t count, std::chrono::milliseconds timeout, bool done = false);

private:
    using Endpoint = std::shared_ptr<kit::NetEndpoint>;

    void AcceptLoop();
    void Serve(size_t index, Endpoint client);
    bool Handshake(size_t index, kit::NetEndpoint& client);
    void Relay(kit::NetEndpoint& client, Endpoint target);
    void Drain(size_t index, kit::NetEndpoint& client);
    bool Read(kit::NetEndpoint& client, size_t size, Bytes& into);
    void Append(size_t index, Bytes Record::*field, const Bytes& bytes);
    void Keep(const Endpoint& endpoint);

    const Behaviour m_behaviour;
    const std::string m_targetHost;
    const uint16_t m_targetPort;

    kit::NetListener m_listener;
    std::thread m_acceptThread;
    std::vector<std::thread> m_serveThreads;  // touched by the accept thread, then by Stop

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Record> m_records;
    std::vector<Endpoint> m_open;  // every endpoint, to close on Stop
    bool m_stopping = false;
};

}  // namespace test
