#pragma once

#include "engine/ByteOrder.h"
#include "engine/FieldList.h"
#include "engine/TransactionBuilder.h"
#include "engine/TransactionHeader.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kit {
class NetEndpoint;
}

namespace demo {

// The server's side of one control connection: the opening handshake, then whole
// transactions read from the client and written to it. One thread reads; any thread may send.
class DemoConnection {
public:
    // Bodies above this are not read: nothing a client sends needs as much.
    static constexpr uint32_t kMaxBody = 16u * 1024 * 1024;

    struct Transaction {
        hl::TransactionHeader header;
        hl::Bytes bytes;  // all of it, header included

        uint16_t Type() const { return header.Type(); }
        uint32_t Id() const { return header.id; }
        // Views into `bytes`: keep the transaction while using them.
        hl::FieldList Fields() const { return hl::FieldList::FromTransaction(bytes); }
    };

    explicit DemoConnection(std::unique_ptr<kit::NetEndpoint> endpoint);
    ~DemoConnection();
    DemoConnection(const DemoConnection&) = delete;
    DemoConnection& operator=(const DemoConnection&) = delete;

    // Reads the client's "TRTP" "HOTL" opening and answers it; false for anything else.
    bool Handshake(std::chrono::milliseconds limit);
    // The next whole transaction; nullopt when none is complete within `limit` or the
    // connection has ended (IsOpen tells which).
    std::optional<Transaction> Read(std::chrono::milliseconds limit);
    bool Send(const hl::TransactionBuilder& transaction);
    bool IsOpen() const { return !m_ended; }
    std::string PeerAddress() const;

    static hl::TransactionBuilder Reply(uint32_t id, uint32_t errorCode = 0);
    // A transaction the server sends on its own.
    static hl::TransactionBuilder Unsolicited(uint16_t type);
    // A field-300 record of a user list: id, icon, flags, nick length, nick.
    static hl::Bytes UserEntry(uint16_t sock, uint16_t icon, uint16_t flags, std::string_view nick);

private:
    bool Fill(size_t size, std::chrono::steady_clock::time_point deadline);
    hl::Bytes Take(size_t size);

    std::unique_ptr<kit::NetEndpoint> m_endpoint;
    hl::Bytes m_pending;  // read ahead of what was asked for
    std::atomic<bool> m_ended{false};
    std::mutex m_sendLock;
};

}  // namespace demo
