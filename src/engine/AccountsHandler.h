#pragma once

#include "engine/AccountMessages.h"
#include "engine/ByteOrder.h"
#include "engine/EngineContext.h"

#include <cstdint>
#include <optional>
#include <span>

namespace hl {

// The server's accounts as an administrator sees them (list, read, create, change, delete) and
// the administrator's broadcast to everyone online.
class AccountsHandler {
public:
    // The first server version known to keep a password that a change leaves out.
    static constexpr int32_t kKeepsPasswordsFrom = 150;

    explicit AccountsHandler(EngineContext context) : m_context(context) {}

    void List();
    void Get(const AccountGet& command);
    void New(const AccountNew& command);
    void Set(const AccountSet& command);
    void Delete(const AccountDelete& command);
    void SendBroadcast(const Broadcast& command);

    // Replies: 348 (the list) and 352 (one account).
    void ReceiveList(std::span<const uint8_t> transaction);
    void ReceiveAccount(std::span<const uint8_t> transaction);

private:
    // Sends the request; a reply kind other than TASK_NONE is waited for.
    void Send(std::optional<Bytes> request, TaskType reply);

    EngineContext m_context;
};

}  // namespace hl
