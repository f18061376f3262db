#pragma once

#include "WireCodec.h"
#include "engine/ByteOrder.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace kit {
class NetEndpoint;
}

namespace kobtest {

// One client connection accepted by the fake server: the server's side of the control
// connection. A test reads what the client wrote, checks its bytes, and writes back replies and
// transactions of its own. Every read is bounded by a time limit.
class FakeHotlineConnection {
public:
    static constexpr std::chrono::milliseconds kWait{5000};
    // What a server answers to the handshake: "TRTP" and error code 0.
    static const hl::Bytes kHandshakeReply;
    // What a client sends: "TRTP" "HOTL", version 1, sub-version 2.
    static const hl::Bytes kHandshakeRequest;

    // One transaction as it came from the client: its exact bytes and, for convenience, its
    // header and fields, read by the fake server's own codec.
    struct Transaction {
        WireHeader header;
        hl::Bytes bytes;

        uint16_t Type() const { return header.Type(); }
        uint32_t Id() const { return header.id; }
        WireFields Fields() const { return WireFields(bytes); }
    };

    // How ServeLogin answers. Defaults: a plain server that accepts the login.
    struct LoginScript {
        uint32_t loginError = 0;                 // nonzero refuses the login
        std::string errorText;                   // field 100 of a refusal
        uint16_t version = 190;                  // field 160 of the reply
        std::string serverName = "Fake Server";  // field 162; empty leaves it out
        std::vector<hl::Bytes> users;            // field 300 records of the user list reply
        bool kobaltrineMode = false;             // answer the mode request as the extended kind
    };

    // What ServeLogin saw.
    struct LoginSeen {
        Transaction login;
        std::optional<Transaction> userList;
        std::optional<Transaction> modeRequest;
        // Every request after the login reply up to the mode request, in order (304 of later
        // servers, 300, the mode request).
        std::vector<Transaction> afterLogin;
    };

    explicit FakeHotlineConnection(std::unique_ptr<kit::NetEndpoint> endpoint);
    ~FakeHotlineConnection();
    FakeHotlineConnection(const FakeHotlineConnection&) = delete;
    FakeHotlineConnection& operator=(const FakeHotlineConnection&) = delete;

    // --- Handshake ---
    // The 12 bytes the client opens with; nullopt if they do not come in time.
    std::optional<hl::Bytes> ReadHandshake(std::chrono::milliseconds timeout = kWait);
    // Any bytes may be given, to answer wrongly (short, or other than "TRTP").
    bool AnswerHandshake(std::span<const uint8_t> reply = kHandshakeReply);
    // Reads the handshake, checks it is exactly the client's 12 bytes, and answers it.
    bool AcceptHandshake();

    // --- Transactions ---
    // The next whole transaction from the client. A body above 16 MiB is refused (nullopt).
    std::optional<Transaction> ReadTransaction(std::chrono::milliseconds timeout = kWait);
    // The next transaction of this type; nullopt if none comes in time. Allowed types that
    // come first are dropped; any other type fails the test, naming what came and what was
    // awaited, so a stray or missing request never goes unseen.
    std::optional<Transaction> ReadTransactionOfType(uint16_t type,
                                                     std::chrono::milliseconds timeout = kWait);
    // Requests a client may send at any time, such as the keep-alive where a test turned it
    // on. None are allowed unless a test or its fixture says so.
    void Allow(uint16_t type) { m_allowed.insert(type); }
    void Disallow(uint16_t type) { m_allowed.erase(type); }
    void SetAllowed(std::set<uint16_t> types) { m_allowed = std::move(types); }
    // What was dropped as allowed, in order.
    const std::vector<Transaction>& Dropped() const { return m_dropped; }
    // For a loop that serves what comes: a transaction it has no answer for is dropped when
    // allowed (true); otherwise the test fails, naming it and what was awaited.
    bool DropOrFail(const Transaction& t, std::string_view awaited);
    bool Send(std::span<const uint8_t> bytes);
    bool Send(const WireBuilder& builder);
    // Writes every later transaction in two pieces, cut `at` bytes in, with a pause between,
    // so that the client has to put a transaction together from several reads. 0 stops it.
    void SplitSends(size_t at) { m_splitAt = at; }
    // A reply to the transaction with this id; add fields before sending.
    static WireBuilder Reply(uint32_t id, uint32_t errorCode = 0);
    // A transaction the server sends on its own.
    static WireBuilder Unsolicited(uint16_t type, uint32_t id = 0);
    // A user entry for a user list: sock, icon, flags, nick length, nick.
    static hl::Bytes UserEntry(uint16_t sock, uint16_t icon, uint16_t color, std::string_view nick);

    // Answers the login, the user list request and the mode request as the script says. Stops
    // after the login reply when it refuses.
    std::optional<LoginSeen> ServeLogin(const LoginScript& script);

    // --- Raw reads ---
    std::optional<hl::Bytes> ReadExactly(size_t size, std::chrono::milliseconds timeout = kWait);
    // True when no byte arrives for `quiet`.
    bool ExpectSilence(std::chrono::milliseconds quiet);
    // True when the client closes its end (or the connection fails, or this side ended it)
    // within the time limit; bytes that come first are dropped.
    bool WaitForClientClose(std::chrono::milliseconds timeout = kWait);

    // --- Ending ---
    // An orderly end (the client reads end of stream).
    void Close();
    // An abortive end: the client's next read fails with "connection reset".
    void Break();

    // False once the client has closed or the connection failed.
    bool IsOpen() const { return !m_ended; }
    kit::NetEndpoint& Endpoint() { return *m_endpoint; }

private:
    // Reads until `size` bytes are pending; false at the deadline or the end of the stream.
    bool Fill(size_t size, std::chrono::steady_clock::time_point deadline);
    hl::Bytes Take(size_t size);

    std::unique_ptr<kit::NetEndpoint> m_endpoint;
    hl::Bytes m_pending;  // bytes read ahead of what a caller asked for
    bool m_ended = false;
    size_t m_splitAt = 0;
    std::set<uint16_t> m_allowed;
    std::vector<Transaction> m_dropped;
};

}  // namespace kobtest
